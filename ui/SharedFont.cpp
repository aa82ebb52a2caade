#include "SharedFont.h"

#include "Defines.h"

QFont shared_font()
{
    return QFont(Defines::font);
}

void install_font_fallbacks()
{
    QFont::insertSubstitutions(Defines::font, {"URW Gothic", "WenQuanYi Micro Hei", "DejaVu Sans"});
}
