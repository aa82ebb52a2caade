// Analysis of a validation report of N rows (default 300,000, about 53 MB) as the certificate reads it:
// wall and CPU time, throughput, and the peak resident memory of the process.
// Usage: report_bench [rows]
#include "report/ReportAnalyzer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace {

// Written once at the top of the file, before any data row.
const char *const Header = "Date (YYYY:MM:DD),Time (hh:mm:ss), CO2,Normalized viscosity,Normalized thermal "
                           "conductivity,Temperature,Pressure,Time constant,Transfer, Reference conditions,"
                           "Serial number, ..., \n";

// Writes the header and then `rows` lines, one second apart from a fixed UTC start. The CO2 field
// takes i % 100 padded to two digits, so row 7 gives "1.207" and row 123 gives "1.223". Returns
// false only when the file cannot be opened.
bool writeReport(const QString &path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(Header);
    const QDateTime start(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < rows; ++i) {
        const QDateTime t = start.addSecs(i);
        f.write(QStringLiteral("%1,%2,1.2%3,0.951,1.021,21.37,101325.12,3.512,0.251,[15:15],0001234,"
                               "0b0000000000000001 - 0x0001,0b0000000000000000 - 0x0000,Enabled,10,1,Bexa,"
                               "v4.0.4b7,Arvo,MNISO\n")
                    .arg(t.toString("yyyy:MM:dd"), t.toString("HH:mm:ss"))
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .toLatin1());
    }
    return true;
}

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for an argument that is not a number, so such a run writes a report that holds
    // only the header.
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 300000;
    // The temporary directory and the report inside it are removed when main returns.
    QTemporaryDir dir;
    const QString path = dir.filePath("report.csv");
    if (!writeReport(path, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // The size is taken before the clocks start, so writing the file is not part of the timing.
    const double megabytes = QFile(path).size() / 1e6;
    // std::clock counts the process's CPU time across all its threads, so the CPU figure can
    // exceed the wall time.
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const ReportSummary s = ReportAnalyzer({}).analyse(path);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes, and it is the peak over the whole process, including the
    // report's writing.
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%d rows, %.1f MB: wall %.2f s, CPU %.2f s (%.0f MB/s of CPU), peak RSS %ld MB, %d rows read\n", rows,
        megabytes, wall, cpu, megabytes / cpu, usage.ru_maxrss / 1024, s.rows);
    // Fails when the analyser reads a different number of rows than were written; the header is
    // not counted as a row.
    return s.rows == rows ? 0 : 1;
}
