// CPU time of the GUI thread while the tool idles as a field engineer leaves it: logged in to onx-sim over
// TCP, the Output tab shown, one record a second. Prints the GUI thread's CPU milliseconds per wall-clock
// second over 30 s, and the whole process's for comparison. Offscreen unless QT_QPA_PLATFORM says
// otherwise. Linux only (thread CPU clock).
#include "app/OnxGUI.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WindowLogin.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int measuredSeconds = 30;

double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs the event loop until `done` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    auto sim = SimProcess::onLowTcpPort();
    if (!sim) {
        std::fprintf(stderr, "idle_cpu: onx-sim did not start\n");
        return 1;
    }
    OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
    window.show();
    ConnectionFrame &frame = *window.connection();
    startTcpLogin(frame, sim->port(), QStringLiteral("LEVEL3"));
    if (!waitFor([&] { return window.tabWidget()->isTabEnabled(2); }, 20000)) {
        std::fprintf(stderr, "idle_cpu: the login did not succeed\n");
        return 1;
    }
    window.tabWidget()->setCurrentIndex(2);
    waitFor([] { return false; }, 3000); // the first records and the full repaint settle

    QElapsedTimer wall;
    const double threadStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    QTimer::singleShot(measuredSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double thread = cpuMs(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    std::printf("idle_cpu seconds %.1f gui_thread_ms_per_s %.2f process_ms_per_s %.2f\n", seconds,
                thread / seconds, process / seconds);
    return 0;
}
