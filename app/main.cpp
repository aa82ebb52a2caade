#include "DpiAwareness.h"
#include "Language.h"
#include "OnxGUI.h"
#include "Palette.h"
#include "UI_helper.h"

#include <QApplication>
#include <cstdio>

#ifndef ONX_PROFILE
#define ONX_PROFILE 0
#endif

int main(int, char *argv[])
{
    make_dpi_aware();
    // The tool takes no command-line arguments: Qt sees only the program name.
    int argc = 1;
    char *args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QApplication::setStyle("Fusion");
    const int profile = ONX_PROFILE;
    QApplication::setPalette(setup_color(profile));
    install_font_fallbacks();

    try {
        OnxGUI window(profile);
        window.show();
        return app.exec();
    } catch (const CatalogueError &error) {
        std::fprintf(stderr, "onx-gui: cannot start: %s\n", error.what());
        return 1;
    }
}
