/*
 * Builds a LogIndex in two passes over a file family. First, Builder::start() takes the layout and
 * origin from the first usable row and the expected end from the last file's tail, and derives the
 * bucket width from them. Then the files are split at middleFile(): the main thread reads the
 * first half into one Builder while a worker thread reads the rest into a second one set up with
 * startLike(). The second is merged into the first, and finish() sets the interval from the
 * alignment that every row kept.
 */
#include "LogLoader.h"

#include "LogFamilyLines.h"
#include "LogRow.h"

#include <array>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// finish() takes the largest granularity on which every row fell; 1 always holds, so the result is
// at least 1.
constexpr std::array<int, 9> Granularities{1, 60, 120, 180, 300, 600, 900, 1800, 3600};
// The latest time is searched only in the last 64 KiB of the last file.
constexpr int TailBytes = 64 << 10;

class Builder
{
public:
    Builder(LogIndex &target, int bucketLimit) : index(target), maxBuckets(bucketLimit)
    {
        // Every granularity counts as held until a row falls off its grid.
        aligned.fill(true);
    }

    // The first data row fixes the layout and the start; the last row of the last file the end.
    bool start(const LogFamilyLines &lines)
    {
        bool found = false;
        // Setting stopAtFirst doubles as the cancel flag, so the read stops at the end of the
        // block holding the first usable row. Its false result is ignored here.
        lines.read(
            [&](const char *b, const char *e) {
                if (!found && row.parse(b, e)) {
                    // cells() excludes date and time, which forCellCount counts, hence the + 2.
                    const LogLayout layout = LogLayout::forCellCount(int(row.cells().size()) + 2);
                    if (layout.isKnown()) {
                        index.layout = layout;
                        index.origin = row.seconds();
                        found = true;
                        stopAtFirst = true;
                    }
                }
            },
            {}, &stopAtFirst);
        if (!found)
            return false;
        index.last = index.origin;
        for (const QByteArray &line : lines.tail(TailBytes))
            if (row.parse(line.constData(), line.constData() + line.size()) && row.seconds() > index.last)
                index.last = row.seconds();
        // For example origin 0, last 86399 and 2000 buckets give a span of 86400, a width of
        // ceil(43.2) = 44 and ceil(86400 / 44) = 1964 buckets.
        const qint64 span = index.last - index.origin + 1;
        index.bucketSeconds = std::max<qint64>(1, (span + maxBuckets - 1) / maxBuckets);
        buckets = int((span + index.bucketSeconds - 1) / index.bucketSeconds);
        seriesOfColumn.assign(std::size_t(index.layout.keys().size()), -1);
        return true;
    }

    void line(const char *b, const char *e)
    {
        if (!row.parse(b, e))
            return; // the header line of each file
        const std::vector<LogRow::Cell> &cells = row.cells();
        const qint64 t = row.seconds();
        // Rows of another length, and rows stamped before the first usable row, are counted as
        // skipped instead of stored.
        if (int(cells.size()) != index.layout.keys().size() || t < index.origin) {
            ++index.skippedRows;
            return;
        }
        noteAlignment(t);
        if (t > index.last) // written after the last file's end: the clock went back meanwhile
            growTo(t);
        const auto bucket = std::size_t((t - index.origin) / index.bucketSeconds);
        // Only when growTo() has hit the bucket bound can a row still fall past the last bucket;
        // it is then counted as skipped.
        if (bucket >= std::size_t(buckets)) {
            ++index.skippedRows;
            return;
        }
        // The unit system is read from each row, so a change in mid-file routes the later values
        // into series of the new unit.
        useUnitSystem(index.layout.unitColumn() >= 0
                          ? LogRow::number(cells[std::size_t(index.layout.unitColumn())])
                          : 0.0);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const double v = LogRow::number(cells[c]);
            if (!std::isfinite(v))
                continue;
            LogSeries &s = seriesFor(int(c));
            const auto f = static_cast<float>(v * scales[c]);
            float &lo = s.min[bucket];
            float &hi = s.max[bucket];
            // NaN marks an empty bucket, so the first value sets both extremes.
            if (std::isnan(lo)) {
                lo = hi = f;
            } else {
                lo = std::min(lo, f);
                hi = std::max(hi, f);
            }
        }
        ++index.rows;
    }

    // Same layout and buckets as `other`, for the second half of the files.
    void startLike(const Builder &other)
    {
        // Copying the grid makes bucket b mean the same time in both halves, which merge() relies
        // on.
        index.layout = other.index.layout;
        index.origin = other.index.origin;
        index.last = other.index.last;
        index.bucketSeconds = other.index.bucketSeconds;
        buckets = other.buckets;
        seriesOfColumn.assign(std::size_t(index.layout.keys().size()), -1);
    }

    // Takes in what `other` read: its rows, extremes and grid.
    void merge(const Builder &other)
    {
        const LogIndex &more = other.index;
        index.rows += more.rows;
        index.skippedRows += more.skippedRows;
        // Growing first gives the series enough buckets for the second half's later rows.
        if (more.last > index.last)
            growTo(more.last);
        // A granularity survives only if rows in both halves kept it.
        for (std::size_t i = 0; i < aligned.size(); ++i)
            aligned[i] = aligned[i] && other.aligned[i];
        for (const LogSeries &s : more.series) {
            // Series are matched by column and unit, since each half numbers its series in the
            // order it met them.
            LogSeries &into = seriesFor(s.column, s.unit);
            // Bounded by both sizes, because either side may have grown a different number of
            // buckets.
            for (std::size_t b = 0; b < s.min.size() && b < into.min.size(); ++b) {
                if (std::isnan(s.min[b]))
                    continue;
                into.min[b] = std::isnan(into.min[b]) ? s.min[b] : std::min(into.min[b], s.min[b]);
                into.max[b] = std::isnan(into.max[b]) ? s.max[b] : std::max(into.max[b], s.max[b]);
            }
        }
    }

    void finish()
    {
        int g = 0;
        for (std::size_t i = 0; i < Granularities.size(); ++i)
            if (aligned[i])
                g = Granularities[i];
        // Only the ordinary log gets a detected interval; other kinds keep 1 s.
        index.intervalSeconds = index.layout.kind() == LogLayout::Kind::Ordinary ? g : 1;
    }

    std::atomic<bool> stopAtFirst{false};

private:
    void noteAlignment(qint64 t)
    {
        // Positive remainder even for times before 1970: t = -60 gives 86340. The grids are taken
        // from the start of the UTC day.
        const qint64 secondOfDay = ((t % 86400) + 86400) % 86400;
        for (std::size_t i = 0; i < Granularities.size(); ++i)
            aligned[i] = aligned[i] && secondOfDay % Granularities[i] == 0;
    }

    // Rows beyond the expected end: more buckets of the same width, up to the bound, else dropped.
    void growTo(qint64 t)
    {
        // With origin 0 and width 44, t = 90000 needs 2046 buckets, which is then capped at
        // maxBuckets.
        const int needed = int((t - index.origin) / index.bucketSeconds) + 1;
        if (needed > buckets)
            buckets = std::min(needed, maxBuckets);
        for (LogSeries &s : index.series) {
            s.min.resize(std::size_t(buckets), std::numeric_limits<float>::quiet_NaN());
            s.max.resize(std::size_t(buckets), std::numeric_limits<float>::quiet_NaN());
        }
        // last never passes the end of the final bucket, even when t is later.
        index.last = std::min(t, index.origin + qint64(buckets) * index.bucketSeconds - 1);
    }

    void useUnitSystem(double code)
    {
        const int system = std::isfinite(code) ? int(code) : 0;
        // Empty scales mark the first call, which must build them even if the code matches the -1
        // start value.
        if (system == unitSystem && !scales.empty())
            return;
        unitSystem = system;
        const int columns = index.layout.keys().size();
        // Clearing the column map makes each column find, or create, its series for the new unit.
        seriesOfColumn.assign(std::size_t(columns), -1);
        scales.resize(std::size_t(columns));
        for (int c = 0; c < columns; ++c)
            scales[std::size_t(c)] = index.layout.scaleOf(c, system);
    }

    LogSeries &seriesFor(int column)
    {
        // The cache holds an index, not a reference, because a push_back in the other overload may
        // move the series vector.
        int &known = seriesOfColumn[std::size_t(column)];
        if (known < 0)
            known = int(&seriesFor(column, index.layout.unitOf(column, unitSystem)) - index.series.data());
        return index.series[std::size_t(known)];
    }

    LogSeries &seriesFor(int column, const QString &unit)
    {
        const QString &key = index.layout.keys()[column];
        const int known = index.seriesOf(key, unit);
        if (known >= 0)
            return index.series[std::size_t(known)];
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A new series gets the current bucket count, all empty.
        index.series.push_back({column, key, unit, std::vector<float>(std::size_t(buckets), nan),
                                std::vector<float>(std::size_t(buckets), nan)});
        return index.series.back();
    }

    LogIndex &index;
    const int maxBuckets;
    int buckets = 0;
    LogRow row;
    std::array<bool, Granularities.size()> aligned{};
    int unitSystem = -1;
    std::vector<int> seriesOfColumn;
    std::vector<double> scales;
};

} // namespace

LogIndex LogLoader::load(const QString &path, const LogLoadOptions &options)
{
    LogIndex index;
    const LogFamilyLines lines(path);
    index.files = lines.files();
    index.archivedFiles = lines.archivedFiles();
    // maxBuckets is raised to at least 1, so the ceiling divisions in start() never divide by
    // zero.
    Builder builder(index, std::max(1, options.maxBuckets));
    // Without a usable row the index keeps only its file lists and stays empty.
    if (!builder.start(lines))
        return index;
    // Two halves of the family read side by side, each into buckets of its own, then merged.
    std::atomic<qint64> done{0};
    int lastPercent = -1;
    // Progress is reported only from the main thread, at most once per whole percent, and counts
    // bytes from both halves.
    const auto progress = [&](qint64 bytes) {
        const int percent = int((done += bytes) * 100 / std::max<qint64>(1, lines.totalBytes()));
        if (options.progress && percent != lastPercent)
            options.progress(percent);
        lastPercent = percent;
    };
    const auto count = [&](qint64 bytes) { done += bytes; };
    const int middle = lines.middleFile();
    LogIndex secondHalf;
    Builder second(secondHalf, std::max(1, options.maxBuckets));
    second.startLike(builder);
    bool secondRead = true;
    std::thread worker;
    // With nothing after the middle file no worker starts, and secondRead stays true.
    if (middle + 1 < lines.files().size())
        worker = std::thread([&] {
            secondRead = lines.read([&](const char *b, const char *e) { second.line(b, e); }, count,
                                    options.cancel, middle + 1);
        });
    const bool firstRead = lines.read([&](const char *b, const char *e) { builder.line(b, e); }, progress,
                                      options.cancel, 0, middle);
    // The worker must finish before merge() reads its builder.
    if (worker.joinable())
        worker.join();
    builder.merge(second);
    // A cancelled load also counts as a failed read, because read() returns false for it.
    index.readFailed = !firstRead || !secondRead;
    builder.finish();
    // 100 is sent only after a complete read, so an observer waiting for it never sees it after a
    // failure or cancel.
    if (options.progress && !index.readFailed)
        options.progress(100);
    return index;
}
