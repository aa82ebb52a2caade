// The GUI thread's work per second while the program logs at 1 s with the Settings tab shown and the
// console filling: the whole window logged in to onx-sim over TCP at level 5, logging every second to
// a temporary file, and a thread printing console lines at a steady rate onto a console that already
// holds a long session's text. Every event the GUI thread handles (records for the output page, boost
// button texts, console lines, repaints) is timed at the top of QApplication::notify and summed per
// wall-clock second. Prints the median and the 99th percentile of those sums.
// Usage: settings_bench [seconds=120] [console lines a second=2] [console lines before=5000]
#include "app/OnxGUI.h"
#include "app/Palette.h"
#include "catalogue/custom_print.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "device/Client.h"
#include "pages/settings/Logging.h"
#include "pages/settings/Menu.h"
#include "ui/LineLabel.h"
#include "ui/SharedFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The calling thread's CPU time; the elapsed time where the platform has no such clock.
Clock::duration threadCpuTime()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
#else
    return Clock::now().time_since_epoch();
#endif
}

// Sums the time spent in the GUI thread's outermost event deliveries.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Busy
    {
        Clock::duration elapsed{};
        Clock::duration cpu{};
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth;
            return handled;
        }
        const Clock::time_point start = Clock::now();
        const Clock::duration cpuStart = threadCpuTime();
        const bool handled = QApplication::notify(receiver, event);
        busy.cpu += threadCpuTime() - cpuStart;
        busy.elapsed += Clock::now() - start;
        --depth;
        return handled;
    }

    Busy takeBusy() { return std::exchange(busy, Busy{}); }

private:
    int depth = 0;
    Busy busy;
};

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// onx-sim on a loopback port the login accepts (below 8000, so not one the system picks: the system's
// own ports lie above it), tried again on another port while the one chosen is taken. Ready once it
// prints its ready line; the port, or -1.
int startSim(QProcess &sim)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = 2000 + QRandomGenerator::global()->bounded(6000);
        sim.start(QCoreApplication::applicationDirPath() + "/onx-sim",
                  {"--tcp", QString("127.0.0.1:%1").arg(port), "--write-log", "/dev/null"});
        while (sim.waitForReadyRead(30000) || sim.canReadLine()) {
            if (!sim.canReadLine())
                continue;
            if (sim.readLine().startsWith("ready"))
                return port;
        }
        sim.kill();
        sim.waitForFinished();
    }
    return -1;
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; whether it holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

double percentile(std::vector<double> v, int p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * p / 100)];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir; // the log file and a settings store of its own
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    TimedApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    const int linesPerSecond = argc > 2 ? std::atoi(argv[2]) : 2;
    const int linesBefore = argc > 3 ? std::atoi(argv[3]) : 5000;
    QApplication::setStyle("Fusion");
    QApplication::setPalette(setup_color(0));
    install_font_fallbacks();

    QProcess sim;
    const int port = startSim(sim);
    if (port < 0) {
        std::fprintf(stderr, "onx-sim did not start\n");
        return 1;
    }
    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    window.resize(1450, 900);
    window.show();
    ConnectionFrame &frame = *window.connection();
    frame.ipAddressTextBox->lineEdit->setText("127.0.0.1");
    frame.tcpPortTextBox->lineEdit->setText(QString::number(port));
    frame.GUIPasswordBox->lineEdit->setText("ONXGUI");
    frame.levelPasswordBox->lineEdit->setText("LEVEL5");
    bool loggedIn = false;
    QObject::connect(&frame, &ConnectionFrame::loginInfoSignalTabs, &frame,
                     [&](int, bool granted) { loggedIn = granted; });
    frame.on_loginButton_clicked();
    waitUntil([&] { return loggedIn; }, 60000);
    QCoreApplication::processEvents(); // the window shows the tab of the granted level
    if (!loggedIn || window.tabWidget()->currentWidget() != window.settingsPage()) {
        std::fprintf(stderr, "the login did not reach the Settings tab\n");
        return 1;
    }

    const QString logPath = dir.filePath("bench.csv");
    Logging &logging = *window.settingsPage()->logging;
    logging.set_save_dialog([&](QWidget *, const QString &, const QString &) { return logPath; });
    logging.on_startLoggingButton_clicked();
    for (int i = 0; i < linesBefore; ++i)
        custom_print(QString("earlier session line %1: Modbus read failed (time-out)").arg(i));
    // The earlier lines are on the console once the event loop has turned; the log has its header and
    // a first row.
    const auto rowsWritten = [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) && log.readAll().count('\n') >= 2;
    };
    if (!waitUntil(rowsWritten, 30000)) {
        std::fprintf(stderr, "no log row was written\n");
        return 1;
    }

    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const auto gap = std::chrono::microseconds(1'000'000 / std::max(1, linesPerSecond));
        for (int n = 0; feeding && linesPerSecond > 0; ++n) {
            custom_print(QString("line %1 from a worker thread: Modbus read failed (time-out)").arg(n));
            std::this_thread::sleep_for(gap);
        }
    });

    std::vector<double> elapsedMs;
    std::vector<double> cpuMs;
    app.takeBusy();
    for (int s = 0; s < seconds; ++s) {
        waitMs(1000);
        const TimedApplication::Busy busy = app.takeBusy();
        elapsedMs.push_back(std::chrono::duration<double, std::milli>(busy.elapsed).count());
        cpuMs.push_back(std::chrono::duration<double, std::milli>(busy.cpu).count());
    }
    feeding = false;
    feeder.join();

    logging.on_startLoggingButton_clicked();
    QFile log(logPath);
    const int rows = log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') - 1 : -1;
    std::printf("over %d s, %d console lines/s after %d, %d log rows\n", seconds, linesPerSecond, linesBefore,
                rows);
    std::printf("gui_thread_elapsed_per_second median_ms %.3f p99_ms %.3f max_ms %.3f\n",
                percentile(elapsedMs, 50), percentile(elapsedMs, 99), percentile(elapsedMs, 100));
    std::printf("gui_thread_cpu_per_second median_ms %.3f p99_ms %.3f max_ms %.3f\n", percentile(cpuMs, 50),
                percentile(cpuMs, 99), percentile(cpuMs, 100));
    window.close();
    sim.terminate();
    sim.waitForFinished();
    return 0;
}
