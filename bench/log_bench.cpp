// Time of one log row (comma format, granularity 1 s, with its raw-sensor companion row) with 0, 100
// and 1000 continuation files of the log in its directory. Prints the mean and median per row.
// Then the pending-row bound: a log in a folder that does not exist takes no row, so rows wait until
// the queue reaches its bound; prints how many wait there and the heap and resident memory they hold.
// Usage: log_bench [rows]
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/MeasurementLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

Records sampleRecords()
{
    RecordBuilder data;
    for (const QString &key : Defines::outputValues)
        data.add(key, 12.699999809265137);
    RecordBuilder params;
    for (const QString &key : Defines::outputParams)
        params.add(key, QStringLiteral("0b0000000000000001 - 0x0001"));
    params.add("Unit", qint64(1));
    RecordBuilder raw;
    for (const QString &key : Defines::velRawValues)
        raw.add(key, 1.5);
    Records r;
    r.DataDict = data.build();
    r.ParamDict = params.build();
    r.VELRawDict = raw.build();
    return r;
}

QString timeText(int i)
{
    return QString("%1:%2:%3")
        .arg(i / 3600 % 24, 2, 10, QChar('0'))
        .arg(i / 60 % 60, 2, 10, QChar('0'))
        .arg(i % 60, 2, 10, QChar('0'));
}

void measure(Language &language, int continuations, int rows)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("data.csv");
    QFile(name).open(QIODevice::WriteOnly);
    for (int k = 1; k <= continuations; ++k)
        QFile(dir.filePath(QString("data_%1.csv").arg(k))).open(QIODevice::WriteOnly);
    MeasurementLogger logger(language);
    LogSettings s;
    s.fileName = name;
    s.logging = true;
    s.identityOk = true;
    const Records records = sampleRecords();
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        logger.step(records, true, "2024:03:07", timeText(i), s);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("%4d continuation files: %d rows, mean %.1f us, median %.1f us, p99 %.1f us per row  (goal "
                "<= 500 us)\n",
                continuations, rows, std::accumulate(us.begin(), us.end(), 0.0) / rows, us[us.size() / 2],
                us[us.size() * 99 / 100]);
}

qint64 heapInUse()
{
#if defined(__GLIBC__)
    return qint64(mallinfo2().uordblks);
#else
    return -1;
#endif
}

qint64 residentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

void measurePending(Language &language)
{
    QTemporaryDir dir;
    LogLimits limits;
    limits.fallbackFolder = dir.filePath("fallback");
    const QString name = dir.filePath("missing/data.csv");
    const Records records = sampleRecords();
    LogSettings s;
    s.fileName = name;
    s.logging = true;
    s.identityOk = true;
    const qint64 heap0 = heapInUse();
    const qint64 rss0 = residentBytes();
    {
        MeasurementLogger logger(language, limits);
        const QString fallback = QDir(limits.fallbackFolder).filePath("data.fallback.csv");
        int passes = 0;
        int held = 0;
        qint64 heap = 0;
        qint64 rss = 0;
        qint64 estimate = 0;
        // Up to the last pass before the first row goes to the fallback file.
        for (; !QFileInfo::exists(fallback) && passes < 1000000; ++passes) {
            held = logger.pendingCount() + logger.pendingRawCount(); // a main row carries its companion row
            estimate = logger.pendingBytes();
            heap = heapInUse();
            rss = residentBytes();
            logger.step(records, true, "2024:03:07", timeText(passes), s);
        }
        std::printf("pending rows at the bound (%lld bytes): %d passes, %d rows waiting, "
                    "counted %.1f MiB, heap %.1f MiB, resident +%.1f MiB (goal <= 50 MB)\n",
                    static_cast<long long>(limits.pendingBytes), passes - 1, held, estimate / 1048576.0,
                    (heap - heap0) / 1048576.0, (rss - rss0) / 1048576.0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3000;
    Language &language = Language::instance();
    for (int n : {0, 100, 1000})
        measure(language, n, rows);
    measurePending(language);
    return 0;
}
