#pragma once
// Reads a report or log file with its continuation files (either separator format, header lines in any
// catalogue language) and sums up each value column: count, mean, spread, extremes, drift and, where a
// reference gas was entered, the deviation from it. One verdict rule serves the certificate of a run and
// that of a file (README.md, "The verdict"): a run that cannot be trusted is Invalid, never Pass.
// Reads line by line, so memory stays small for files of any size. Synchronous; any thread, one analysis
// per instance.
#include "ReportSummary.h"
#include "RunningStatistics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QFile;

struct AnalysisOptions
{
    QList<Reference> references;
    QDateTime notBefore; // rows stamped earlier are left out; invalid: all rows count
    // Only for the certificate of a run: the rows its timeline makes due, and whether it reached its end.
    std::optional<int> expectedRows;
    bool runReachedEnd = true;
    bool runTimelineUnknown = false; // a run from a logbook entry that does not tell its timeline
    // Share of the family's bytes read so far, in percent; called from the analysing thread.
    std::function<void(int)> progress;
    const std::atomic<bool> *cancel = nullptr; // set: stop reading, the verdict is Invalid
};

class ReportAnalyzer
{
public:
    // The verdict rule's limits.
    static constexpr double MaxMissingShare = 0.10; // of the rows the time span makes due
    static constexpr int MaxHoleSeconds = 600;      // missing time in one hole
    static constexpr int MinimumRows = 30;
    static constexpr int MaxComparedDecimals = 12;

    explicit ReportAnalyzer(AnalysisOptions options);
    ReportSummary analyse(const QString &path);

    // SHA-256 of a file's bytes in lower-case hexadecimal; empty when the file cannot be read.
    static QByteArray sha256Of(const QString &path);
    // Decimals a number is written with: "1.210" 3, "12" 0, "1.5e-05" 6.
    static int decimalsOf(const QString &text);
    // |deviation| <= tolerance, both rounded to `decimals`, so that a tolerance met exactly passes.
    static bool withinTolerance(double deviation, double tolerance, int decimals);

private:
    static constexpr int BlockBytes = 1 << 20;
    static constexpr int MaxLineBytes = 1 << 16;
    static constexpr std::array<int, 9> Granularities{1, 60, 120, 180, 300, 600, 900, 1800, 3600};

    void readFile(const QString &path, qint64 totalBytes, qint64 *doneBytes);
    void readLine(const QString &line, bool firstLine);
    bool chooseColumns(int cellCount);
    void addValues(const QStringList &cells, double hours);
    void addParams(const QStringList &cells);
    void noteStamp(const QDateTime &stamp);
    std::size_t nominalGranularity() const;
    void judgeTimeline();
    void summarise();
    void compare();

    const AnalysisOptions options;
    ReportSummary summary;
    QStringList valueKeys; // chosen by the first data row
    std::vector<RunningStatistics> stats;
    std::vector<int> decimals;
    // Per possible granularity: whether every stamp lies on its grid, the rows its holes stand for and
    // its longest hole.
    std::array<bool, Granularities.size()> aligned{};
    std::array<qint64, Granularities.size()> missing{};
    std::array<qint64, Granularities.size()> longestHole{};
    QString serial; // of the first data row
    QString unitSystem;
    QString referenceConditions;
    bool severalDevices = false;
    bool settingsChanged = false;
    bool unreadable = false;
    bool cancelled = false;
};
