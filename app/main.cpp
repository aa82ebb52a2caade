#include "DpiAwareness.h"
#include "Language.h"
#include "LogViewer.h"
#include "OnxGUI.h"
#include "Palette.h"
#include "UI_helper.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#ifndef ONX_PROFILE
#define ONX_PROFILE 0
#endif

namespace {

// `onx-gui --view FILE`: the log viewer alone, without the device window.
int viewOnly(int profile, const QString &file)
{
    Language &langua = Language::instance(profile);
    if (const auto language = OnxGUI::storedLanguage(profile))
        langua.current_language = *language;
    LogViewer viewer;
    viewer.open(file);
    viewer.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    make_dpi_aware();
    // The only option is --view FILE: Qt sees only the program name.
    int qtArgc = 1;
    char *args[] = {argv[0], nullptr};
    QApplication app(qtArgc, args);
    QApplication::setStyle("Fusion");
    const int profile = ONX_PROFILE;
    QApplication::setPalette(setup_color(profile));
    install_font_fallbacks();

    try {
        if (argc == 3 && std::strcmp(argv[1], "--view") == 0)
            return viewOnly(profile, QString::fromLocal8Bit(argv[2]));
        OnxGUI window(profile);
        window.show();
        return app.exec();
    } catch (const CatalogueError &error) {
        std::fprintf(stderr, "onx-gui: cannot start: %s\n", error.what());
        return 1;
    }
}
