// Time of one log row (comma format, granularity 1 s, with its raw-sensor companion row) with 0, 100
// and 1000 continuation files of the log in its directory. Prints the mean and median per row.
// Usage: log_bench [rows]
#include "Defines.h"
#include "Language.h"
#include "MeasurementLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3000;
    Language &language = Language::instance();
    for (int n : {0, 100, 1000})
        measure(language, n, rows);
    return 0;
}
