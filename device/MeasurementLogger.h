#pragma once
// The logging step of each distribution pass: queues the pass's records, averages them over the chosen
// granularity and appends rows to the log file and its raw-sensor companion. An entry leaves the queue
// only once everything it has to write is on disk; a failed write keeps it (and those behind it) for
// the next pass, which writes them in order with their own dates and times, and the averaging state
// is committed only together with a successful write, so a retried entry is averaged in once.
// Runs in the distribution thread only; takes no lock.
#include "LogFileChooser.h"
#include "LogFormatter.h"
#include "Records.h"

#include <QString>

#include <array>
#include <deque>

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

class MeasurementLogger
{
public:
    explicit MeasurementLogger(const Language &language, qint64 sizeLimit = LogFileChooser::DefaultSizeLimit);

    // One pass: date "2024:03:07", time "09:05:03".
    void step(const Records &records, const QString &date, const QString &time, const LogSettings &settings);

    int pendingCount() const { return static_cast<int>(pending.size()); }

    // Whether a granularity makes a row due at this time text.
    static bool rowDue(const QString &time, int granularity);

private:
    struct Entry
    {
        Records records;
        QString date;
        QString time;
        bool mainWritten = false; // its main row is on disk; only the companion row is left
    };

    struct Averaging
    {
        std::array<double, 16> means{};
        int counter = 1;
        bool firstWrite = true;
    };

    // What the writer may change; copied before an entry and kept only when the entry succeeded.
    struct State
    {
        Averaging averaging;
        int validationSkip = 0;
    };

    void processHead(Entry &entry, const LogSettings &settings, State &state);
    void granularity_log(Entry &entry, const LogSettings &settings, State &state);
    void log(Entry &entry, const Record &values, const LogSettings &settings, State &state,
             bool headerOnly = false);
    RecordPtr meansRecord(const Averaging &averaging) const;

    const Language &language;
    LogFormatter formatter;
    LogFileChooser chooser;
    std::deque<Entry> pending;
    State state;
    QString currentFile;
};
