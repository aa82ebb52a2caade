// Opening a log in the viewer: a one-second log of 1 hour, 1 day and 30 days (2.6 million rows, in
// 10 MB continuation files as the logger writes them), each opened in a fresh process, offscreen at
// 1450 x 900. Per size: the time from open() to the loaded index, to the first paint of the plot with
// two series, the repaint of the whole view, the index's size, the process's peak resident memory and
// its CPU time (user and system, both threads: on a shared machine the wall-clock figures wait for it).
// The files are generated once into DIR (default /tmp/onx-viewer-bench) and kept for later runs.
// Usage: viewer_bench [DIR] [runs]
//        viewer_bench --screenshot PNG  (the README's picture: a 3-hour log with an outage, Hs and Hi,
//                                        a recording window and the cursor; run it under Xvfb)
#include "catalogue/Language.h"
#include "pages/viewer/LogPlot.h"
#include "pages/viewer/LogViewer.h"
#include "tests/support/GeneratedLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QDateTime Start(QDate(2026, 11, 1), QTime(0, 0, 0), Qt::UTC);

// A day's swing, some noise and, once a day, a half-hour outage; values as the device's single
// precision gives them.
void generate(const QString &path, int rows, bool outages)
{
    GeneratedLog log(path, GeneratedLog::Kind::Ordinary, true);
    for (int i = 0; i < rows; ++i) {
        if (outages && i % 86400 >= 50000 && i % 86400 < 51800)
            continue;
        const double v = 38.0 + 2.0 * std::sin(i * 2 * M_PI / 86400.0) + 0.05 * std::sin(i * 0.7);
        log.row(Start.addSecs(i), double(float(v)), 1);
    }
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// One file in this process: prints "load paint repaint indexMiB peakMiB".
int measureOne(const QString &path)
{
    Language::instance(0);
    LogViewer viewer;
    viewer.resize(1450, 900);
    viewer.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    QEventLoop loop;
    QObject::connect(&viewer, &LogViewer::loadFinished, &loop, &QEventLoop::quit);
    timer.start();
    viewer.open(path);
    loop.exec();
    const double load = msSince(timer);
    viewer.showKeys({QStringLiteral("Hs"), QStringLiteral("Temperature")});
    viewer.plot->repaint();
    const double paint = msSince(timer);
    std::vector<double> repaints;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer r;
        r.start();
        const QPixmap drawn = viewer.plot->grab(); // the whole plot drawn again, axes and legend too
        repaints.push_back(msSince(r));
    }
    std::sort(repaints.begin(), repaints.end());
    double indexBytes = 0;
    for (const LogSeries &s : viewer.index()->series)
        indexBytes += double(s.min.capacity() + s.max.capacity()) * sizeof(float);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.1f %.1f %.2f %.1f %.1f %lld %.2f\n", load, paint, repaints[repaints.size() / 2],
                indexBytes / (1 << 20), double(usage.ru_maxrss) / 1024.0, viewer.index()->rows, cpu);
    return 0;
}

int screenshot(const QString &png)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Veldrin_On-X_log.csv"));
    {
        GeneratedLog log(path, GeneratedLog::Kind::Ordinary, true);
        for (int i = 0; i < 3 * 3600; ++i) {
            if (i >= 4000 && i < 5200) // a 20-minute outage: the device silent, no rows
                continue;
            const double hs = 38.0 + std::sin(i / 1500.0) + 0.03 * std::sin(i * 0.7);
            log.row(Start.addSecs(i), double(float(hs)), 1);
        }
    }
    Language::instance(0);
    LogViewer viewer;
    viewer.resize(1400, 760);
    viewer.show();
    QEventLoop loop;
    QObject::connect(&viewer, &LogViewer::loadFinished, &loop, &QEventLoop::quit);
    const QDateTime local(Start.date(), Start.time(), Qt::LocalTime);
    viewer.open(path, LogViewer::Window{local.addSecs(6000), local.addSecs(7800)});
    loop.exec();
    viewer.showKeys({QStringLiteral("Hs"), QStringLiteral("Hi")});
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    viewer.plot->setCursorAt(double(Start.toSecsSinceEpoch() + 7000));
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    return viewer.grab().save(png) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--one"))
        return measureOne(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--screenshot"))
        return screenshot(args[2]);
    const QString dir = args.value(1, QStringLiteral("/tmp/onx-viewer-bench"));
    const int runs = args.value(2, QStringLiteral("3")).toInt();
    const struct
    {
        const char *name;
        int rows;
    } sizes[] = {{"1h", 3600}, {"1d", 86400}, {"30d", 30 * 86400}};
    std::printf("%-4s %9s %6s %10s %12s %10s %10s %9s %14s\n", "size", "rows", "files", "open ms",
                "1st paint ms", "repaint ms", "index MiB", "peak MiB", "process CPU s");
    for (const auto &size : sizes) {
        const QString folder = dir + QLatin1Char('/') + QLatin1String(size.name);
        const QString path = folder + QStringLiteral("/log.csv");
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(folder);
            std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
            generate(path, size.rows, size.rows > 86400);
        }
        const int files = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files).size();
        std::vector<std::vector<double>> figures;
        long long rows = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), path});
            child.waitForFinished(-1);
            const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
            if (f.size() < 7)
                return 1;
            figures.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
                               f[4].toDouble(), f[6].toDouble()});
            rows = f[5].trimmed().toLongLong();
        }
        std::sort(figures.begin(), figures.end()); // by open time; the median run is reported
        const auto &m = figures[figures.size() / 2];
        std::printf("%-4s %9lld %6d %10.0f %12.0f %10.2f %10.1f %9.0f %14.2f\n", size.name, rows, files, m[0],
                    m[1], m[2], m[3], m[4], m[5]);
    }
    return 0;
}
