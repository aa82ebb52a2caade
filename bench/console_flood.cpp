// A flood on the debug console: a worker thread prints 1,000,000 distinct lines through custom_print while
// the console is shown (offscreen). A 5 ms timer in the GUI thread measures how long the window goes
// without serving its event loop. Prints the longest and the 99th-percentile gap, the time until the last
// line is shown, the lines kept, and the peak resident memory.
#include "catalogue/custom_print.h"
#include "threading/InMain.h"
#include "ui/ConsoleLog.h"
#include "ui/TextRedirecor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int floodLines = 1000000;

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextEdit area;
    area.setReadOnly(true);
    area.resize(1200, 300);
    area.show();
    InMain inMain;
    TextRedirecor redirector(&area, &inMain);
    redirector.install();

    std::vector<double> gaps;
    QElapsedTimer sinceTick;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        gaps.push_back(sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });

    const QString last = QStringLiteral("flood line %1").arg(floodLines - 1);
    std::atomic<bool> printed{false};
    QElapsedTimer wall;
    double shownAfterMs = -1;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (printed && area.document()->lastBlock().text().endsWith(last)) {
            shownAfterMs = wall.nsecsElapsed() / 1e6;
            app.quit();
        }
    });

    std::thread worker;
    QTimer::singleShot(0, [&] {
        wall.start();
        sinceTick.start();
        heartbeat.start();
        watch.start();
        worker = std::thread([&] {
            for (int n = 0; n < floodLines; ++n)
                custom_print(QStringLiteral("flood line %1").arg(n));
            printed = true;
        });
    });
    app.exec();
    worker.join();
    install_stdout_writer({});

    std::sort(gaps.begin(), gaps.end());
    std::printf("console_flood lines %d shown_after_ms %.0f kept %d longest_gap_ms %.1f p99_gap_ms %.1f "
                "ticks %zu peak_rss_mb %.0f\n",
                floodLines, shownAfterMs, area.document()->blockCount(), gaps.empty() ? 0.0 : gaps.back(),
                gaps.empty() ? 0.0 : gaps[gaps.size() * 99 / 100], gaps.size(), peakRssKb() / 1024.0);
    return area.document()->blockCount() == ConsoleLog::maxLines ? 0 : 1;
}
