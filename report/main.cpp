// onx-report: certificates of report and log files from the command line (see ReportTool.h).
#include "ReportTool.h"
#include "catalogue/Language.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // The PDF needs the Gui module's fonts, not a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    ReportTool tool(Language::instance(), out, err);
    return tool.run(QCoreApplication::arguments());
}
