/*
 * Starts the program: `--version` prints and returns before anything else is set up; otherwise the
 * Qt message relay, GL and DPI settings are installed first, the application is built, and style,
 * palette and fonts are set. It then runs either the log viewer alone or the device window. A
 * CatalogueError thrown while starting prints a message and gives exit code 1.
 */
#include "DpiAwareness.h"
#include "GlIntegration.h"
#include "LibraryVersions.h"
#include "OnxGUI.h"
#include "Palette.h"
#include "catalogue/Language.h"
#include "catalogue/QtMessageRelay.h"
#include "pages/viewer/LogViewer.h"
#include "ui/UI_helper.h"
#include "version/BuildVersion.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#ifndef ONX_PROFILE
// Profile 0 unless the build defines another.
#define ONX_PROFILE 0
#endif

namespace {

int printVersion()
{
    std::printf("%s\n%s\n", qPrintable(BuildVersion::programLine(QStringLiteral("onx-gui"))),
                qPrintable(library_versions().join(QStringLiteral(", "))));
    return 0;
}

// `onx-gui --view FILE`: the log viewer alone, without the device window.
int viewOnly(int profile, const QString &file)
{
    Language &langua = Language::instance(profile);
    // Only a stored language replaces the catalogue's current one.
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
    // `--version` and `--view FILE` are the options; any other argument is ignored, as before.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0)
        return printVersion();
    install_qt_message_relay();
    skip_unused_gl_integration();
    make_dpi_aware();
    // Qt sees only the program name.
    int args_count = 1;
    // QApplication keeps argc and argv for its whole life, so both live in main's scope, with a
    // null after the last argument as in a real argv.
    char *args[] = {argv[0], nullptr};
    QApplication app(args_count, args);
    QApplication::setStyle("Fusion");
    const int profile = ONX_PROFILE;
    QApplication::setPalette(setup_color(profile));
    install_font_fallbacks();

    try {
        // Exactly `--view FILE`: `--view` without a file, or with more arguments, opens the device
        // window instead.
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
