#pragma once
// The logging step of each distribution pass: averages the pass's records over the chosen granularity
// and appends rows to the log file and its raw-sensor companion.
//
// What it guarantees about rows: a row stands only for fresh polls (a pass whose latest poll is stale
// writes none, an averaging period averages fresh polls only and writes nothing without one), and the
// console says once per outage when rows stop and when they resume. A row is formatted when it is
// made, for the file and format configured then, and waits in a queue until it is on disk, whole: a
// failed write is cut back and retried at the next pass, in order, with the row's own date and time.
// The main file and the companion have their own queues, so a failing companion never holds back the
// main file. The queues hold at most `pendingBytes` of row text; beyond that the oldest rows go, in
// order, to a fallback file beside the log ("<name>.fallback.csv"), or in the fallback folder when
// that fails, announced once on the console with its path. A row that no file takes is reported on
// the console, never dropped silently. At close, `flush` tries the files once more and sends what
// still waits to the fallback files, saying where the rows went and which ones no file took.
// Runs in the distribution thread only, or once that thread has stopped; takes no lock.
#include "LogFileChooser.h"
#include "LogFormatter.h"
#include "Records.h"
#include "catalogue/Defines.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class Language;

struct LogSettings
{
    QString fileName;
    bool comma = true;
    int granularity = 1;
    bool logging = false;
    bool identityOk = false;
    bool validation = false;
};

struct LogLimits
{
    // 16 MiB of row text: about 9,700 one-second rows with their raw-sensor rows (some 2.7 hours),
    // held in about 22 MiB of heap (log_bench).
    static constexpr qint64 DefaultPendingBytes = 16 * 1024 * 1024;

    qint64 sizeLimit = LogFileChooser::DefaultSizeLimit; // of one log file
    qint64 pendingBytes = DefaultPendingBytes;
    QString fallbackFolder; // empty: the user's data folder
};

class MeasurementLogger
{
public:
    using Limits = LogLimits;

    explicit MeasurementLogger(const Language &language, Limits limits = {});

    // One pass: date "2024:03:07", time "09:05:03"; `fresh` when the records come from a poll that
    // no earlier pass had and the latest poll was good.
    void step(const Records &records, bool fresh, const QString &date, const QString &time,
              const LogSettings &settings);

    // Rows (and header-only checks) waiting for the main file, and rows waiting for companions.
    int pendingCount() const { return static_cast<int>(mainQueue.size()); }
    int pendingRawCount() const { return static_cast<int>(rawQueue.size()); }
    qint64 pendingBytes() const { return queuedBytes; }

    // What `flush` did with the rows that still waited.
    struct Flushed
    {
        int divertedRows = 0;
        QStringList fallbackFiles; // where they went
        QStringList lostRows;      // the rows no file took, as text
        bool nothingLeft() const { return divertedRows == 0 && lostRows.isEmpty(); }
    };
    // For the window's close, with the distribution thread stopped: leaves no row waiting.
    Flushed flush();

    // Whether a granularity makes a row due at this time text.
    static bool rowDue(const QString &time, int granularity);
    // "data.csv" -> "data.fallback.csv".
    static QString fallbackOf(const QString &path);

private:
    // A main-file row, or a header-only check (empty `text`), for the family of `fileName`.
    struct MainRow
    {
        QString fileName;
        bool comma = true;
        bool validation = false;
        QString text;
        QString rawText; // the companion row; empty: header only
        bool withRaw = false;
    };
    // A companion row for a known file; empty `text`: header only.
    struct RawRow
    {
        QString path;
        bool comma = true;
        QString text;
    };
    // The running means in the order of Defines::outputValues.
    struct Averaging
    {
        std::vector<double> means =
            std::vector<double>(static_cast<std::size_t>(Defines::outputValues.size()));
        int counter = 1;
        bool firstWrite = true;
        Records latestFresh; // parameters and raw values for the period's row
    };
    // A queue's failure streak: the message is printed once per streak and reason.
    struct Streak
    {
        QString error;
    };

    void announce(bool fresh, const QString &time);
    void makeRows(const Records &records, bool fresh, const QString &date, const QString &time,
                  const LogSettings &settings);
    void averageIn(const Records &records);
    void queueMain(const Records &records, const Record &values, const QString &date, const QString &time,
                   const LogSettings &settings, bool headerOnly);
    template <typename Row, typename Write>
    void writeQueue(std::deque<Row> &queue, Streak &streak, Write &&write);
    void writeMain(const MainRow &row);
    void writeRaw(const RawRow &row);
    void queueRaw(const MainRow &row, const QString &mainPath);
    // Sends the oldest rows to the fallback files until no more than `keepBytes` wait.
    void divert(qint64 keepBytes);
    void divertMain(qint64 keepBytes);
    void divertRaw(qint64 keepBytes);
    // Appends to the fallback of `path` (beside it, else in the fallback folder); the path used, or
    // empty when neither took it.
    QString writeFallback(const QString &path, const QString &header, const QString &text);
    void failed(Streak &streak, const std::exception &e);
    RecordPtr meansRecord() const;
    qint64 cost(const MainRow &row) const;
    qint64 cost(const RawRow &row) const;

    const Language &language;
    const Limits limits;
    LogFormatter formatter;
    LogFileChooser chooser;
    std::deque<MainRow> mainQueue;
    std::deque<RawRow> rawQueue;
    qint64 queuedBytes = 0;
    Averaging averaging;
    int validationSkip = 0;
    bool outage = false;
    Streak mainStreak;
    Streak rawStreak;
    QSet<QString> announcedFallbacks;
    Flushed *closing = nullptr; // set while `flush` runs
};
