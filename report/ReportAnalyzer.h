#pragma once
// Reads a report or log file with its continuation files (either separator format, header lines in any
// catalogue language) and sums up each value column: count, mean, spread, extremes, drift and, where a
// reference gas was entered, the deviation from it. A run that cannot be trusted (NaN cells, gaps in the
// time column over 10 % of its rows, fewer rows than expected, malformed rows, another device's rows)
// is Invalid, never Pass. Synchronous; any thread, one analysis per instance.
#include "ReportSummary.h"
#include "RunningStatistics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct AnalysisOptions
{
    QList<Reference> references;
    int expectedRows = 0; // 0: no minimum
    QDateTime notBefore;  // rows stamped earlier are left out; invalid: all rows count
};

class ReportAnalyzer
{
public:
    // Share of rows that the gaps in the time column may stand for before the run is Invalid.
    static constexpr double MaxMissingShare = 0.10;

    explicit ReportAnalyzer(AnalysisOptions options);
    ReportSummary analyse(const QString &path);

    // SHA-256 of a file's bytes in lower-case hexadecimal; empty when the file cannot be read.
    static QByteArray sha256Of(const QString &path);

private:
    void readFile(const QString &path);
    void readLine(const QString &line, bool firstLine);
    bool chooseColumns(int cellCount);
    void addValues(const QStringList &cells, double hours);
    void addParams(const QStringList &cells);
    void noteInterval(const QDateTime &stamp);
    int missingRows() const;
    void judge();

    const AnalysisOptions options;
    ReportSummary summary;
    QStringList valueKeys; // chosen by the first data row
    std::vector<RunningStatistics> stats;
    std::vector<qint64> intervals; // seconds between consecutive rows
    QString serial;                // of the first data row
    bool severalDevices = false;
    bool unreadable = false;
};
