// onx-config: configuration files from the command line (see ConfigTool.h and README.md).
#include "ConfigTool.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Console messages of the device layer go to standard error; standard output carries the results.
    install_stdout_writer([](const QString &text) { std::cerr << text.toStdString() << '\n'; });
    try {
        Language &language = Language::instance();
        QTextStream out(stdout);
        QTextStream err(stderr);
        QTextStream in(stdin);
        ConfigTool tool(language, out, err, in);
        const int code = tool.run(QCoreApplication::arguments());
        install_stdout_writer({});
        return code;
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return ConfigTool::DeviceError;
    }
}
