// onx-logger: logs many sensors without a display and publishes their records to an MQTT broker.
// See README.md in this folder.
#include "FleetLogger.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "version/BuildVersion.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum ExitCode
{
    Ok = 0,
    Failure = 1,
    BadConfiguration = 2
};

int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the sessions stop and flush their rows.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

const char *const Usage =
    "usage: onx-logger --config FILE [--check]\n"
    "       onx-logger --help | --version\n"
    "Passwords come from the environment or the password file named in the configuration.\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains("--help") || args.contains("-h")) {
        std::cout << Usage;
        return Ok;
    }
    if (args.contains("--version")) {
        std::cout << qPrintable(BuildVersion::programLine(QStringLiteral("onx-logger"))) << "\n";
        return Ok;
    }
    const int at = args.indexOf("--config");
    const bool check = args.contains("--check");
    if (at < 0 || at + 1 >= args.size() || args.size() != (check ? 3 : 2)) {
        std::cerr << Usage;
        return BadConfiguration;
    }
    QStringList problems;
    FleetLogger logger(args[at + 1], QProcessEnvironment::systemEnvironment(), problems);
    for (const QString &p : problems)
        std::cerr << "onx-logger: " << p.toStdString() << '\n';
    if (!problems.isEmpty())
        return BadConfiguration;
    if (check) {
        std::cout << "configuration ok: " << logger.summary().toStdString() << '\n';
        return Ok;
    }
    // The device layer's console lines go to standard error, one per line (the journal under systemd).
    install_stdout_writer([](const QString &text) { std::cerr << text.toStdString() << '\n'; });
    quitOnSignals(app);
    mosquitto_lib_init();
    int code = Ok;
    try {
        logger.start(Language::instance());
        code = app.exec();
    } catch (const std::exception &e) {
        std::cerr << "onx-logger: " << e.what() << '\n';
        code = Failure;
    }
    logger.stop();
    mosquitto_lib_cleanup();
    install_stdout_writer({});
    return code;
}
