#include "SharedFont.h"

#include "catalogue/Defines.h"

#include <QApplication>

QFont shared_font()
{
    return QFont(Defines::font);
}

void install_font_fallbacks()
{
    QFont::insertSubstitutions(Defines::font, {"URW Gothic", "WenQuanYi Micro Hei", "DejaVu Sans"});
    // The application font, so every widget has the shared family, also those under a style sheet (which
    // stops the font of their parents from reaching them) and the plot title.
    QApplication::setFont(shared_font());
}
