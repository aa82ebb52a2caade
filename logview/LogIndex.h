#pragma once
// The decimated picture of a log or report file: its time span cut into at most a fixed number of equal
// buckets, and per plottable column (per unit, when the unit system changes within the file) the least
// and greatest value of each bucket. Its size is bounded whatever the file's length; a bucket without
// a row is empty, and a run of empty buckets longer than the file's own interval is a gap. Built by
// LogLoader; read-only afterwards, any thread.
#include "LogLayout.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct LogSeries
{
    int column = 0; // in LogLayout::keys()
    QString key;
    QString unit;
    std::vector<float> min; // NaN: no row in the bucket
    std::vector<float> max;
};

class LogIndex
{
public:
    // What to draw in one pixel column: the range of the values there, and whether a line joins it to
    // the column before (false after a gap).
    struct Span
    {
        double seconds; // of the first bucket in it
        float min;
        float max;
        bool joined;
    };

    LogLayout layout;
    QStringList files;
    int archivedFiles = 0;
    bool readFailed = false;
    qint64 rows = 0;
    qint64 skippedRows = 0; // malformed, of another layout, or before the first row's time
    qint64 origin = 0;      // seconds of the first row (LogRow)
    qint64 last = 0;        // seconds of the latest row
    qint64 bucketSeconds = 1;
    int intervalSeconds = 1; // the coarsest logging granularity on whose grid every row lies
    std::vector<LogSeries> series;

    int bucketCount() const;
    double bucketSecondsAt(int bucket) const;
    bool empty() const { return rows == 0; }
    // Index of the series of `key` in `unit`, or -1.
    int seriesOf(const QString &key, const QString &unit) const;

    // The series between `from` and `to` (seconds) as `pixels` columns; one bucket on each side is
    // added so that lines leave the view at its edges.
    std::vector<Span> envelope(int series, double from, double to, int pixels) const;
    // The range of the series at `seconds`: its bucket, else the nearest one within half the interval.
    std::optional<Span> valueAt(int series, double seconds) const;

    // Whether two filled buckets are close enough to be joined by a line.
    bool joins(int before, int after) const;

private:
    int bucketNear(double bucket) const;
};
