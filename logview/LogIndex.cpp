/*
 * Answers a view's questions from the finished index. A bucket's time is its number times the
 * bucket width after origin. joins() treats two filled buckets as connected when they lie no
 * farther apart than the width or one and a half logging intervals. envelope() walks the buckets
 * under a view and folds those that fall in the same pixel column into one Span. valueAt() looks
 * for the nearest filled bucket within half an interval.
 */
#include "LogIndex.h"

#include <algorithm>
#include <cmath>

int LogIndex::bucketCount() const
{
    // Every series is created with the same bucket count and resized together, so the first one
    // speaks for all.
    return series.empty() ? 0 : int(series.front().min.size());
}

double LogIndex::bucketSecondsAt(int bucket) const
{
    // For example origin 1000 and width 60 put bucket 2 at 1120; numbers outside the index are
    // allowed and extrapolate the same way.
    return double(origin) + double(bucket) * double(bucketSeconds);
}

int LogIndex::seriesOf(const QString &key, const QString &unit) const
{
    for (std::size_t i = 0; i < series.size(); ++i)
        if (series[i].key == key && series[i].unit == unit)
            return int(i);
    return -1;
}

// A view may be panned far beyond the file: clamped before it is made a whole number.
int LogIndex::bucketNear(double bucket) const
{
    // For a count of 10, -5 gives 0 and 12.7 gives 9; an empty index clamps everything to 0.
    return int(std::clamp(bucket, 0.0, double(std::max(0, bucketCount() - 1))));
}

bool LogIndex::joins(int before, int after) const
{
    // With width 60 and interval 300 the limit is 450 s, so buckets 7 apart (420 s) are joined and
    // buckets 8 apart (480 s) are not.
    const double apart = double(after - before) * double(bucketSeconds);
    return apart <= std::max(double(bucketSeconds), 1.5 * intervalSeconds);
}

std::vector<LogIndex::Span> LogIndex::envelope(int seriesIndex, double from, double to, int pixels) const
{
    std::vector<Span> out;
    // !(to > from) also rejects a NaN bound.
    if (seriesIndex < 0 || seriesIndex >= int(series.size()) || !(to > from) || pixels <= 0)
        return out;
    const LogSeries &s = series[std::size_t(seriesIndex)];
    const int count = bucketCount();
    const double w = double(bucketSeconds);
    // The bounds reach one bucket past each end of the file, matching the extra bucket added at
    // each edge below.
    if (to < bucketSecondsAt(-1) || from > bucketSecondsAt(count))
        return out; // the view lies beside the file
    const int first = bucketNear(std::floor((from - double(origin)) / w) - 1);
    const int lastBucket = bucketNear(std::ceil((to - double(origin)) / w) + 1);
    const double perPixel = (to - from) / pixels;
    int filledBefore = -1;
    long long pixelBefore = 0;
    // The pixel of the extra bucket before the view is negative; only the equality test below uses
    // it.
    for (int b = first; b <= lastBucket; ++b) {
        const float lo = s.min[std::size_t(b)];
        // An empty bucket is skipped but does not reset filledBefore, so the next filled one is
        // measured against the last filled one.
        if (std::isnan(lo))
            continue;
        const float hi = s.max[std::size_t(b)];
        const double at = bucketSecondsAt(b);
        const auto pixel = static_cast<long long>(std::floor((at - from) / perPixel));
        const bool joined = filledBefore >= 0 && joins(filledBefore, b);
        // A bucket is folded into the previous span only when it shares its pixel column and is
        // joined to it. After a gap, even inside one pixel column, a new span with joined false
        // begins.
        if (joined && pixel == pixelBefore && !out.empty()) {
            out.back().min = std::min(out.back().min, lo);
            out.back().max = std::max(out.back().max, hi);
        } else {
            out.push_back({at, lo, hi, joined});
        }
        filledBefore = b;
        pixelBefore = pixel;
    }
    return out;
}

std::optional<LogIndex::Span> LogIndex::valueAt(int seriesIndex, double seconds) const
{
    if (seriesIndex < 0 || seriesIndex >= int(series.size()))
        return std::nullopt;
    const LogSeries &s = series[std::size_t(seriesIndex)];
    const int count = bucketCount();
    const double bucket = std::floor((seconds - double(origin)) / double(bucketSeconds));
    // Half an interval in whole buckets: interval 300 and width 60 give floor(150/60) = 2.
    const int reach = std::max(0, int(std::floor(intervalSeconds / 2.0 / double(bucketSeconds))));
    // The range is checked on the double before the int conversion, so a time far outside the file
    // is never converted.
    if (bucket < -reach || bucket > count - 1 + reach)
        return std::nullopt;
    const int at = int(bucket);
    // The search goes outward from the bucket, trying the earlier bucket first at each distance;
    // at d = 0 both tries test the same bucket.
    for (int d = 0; d <= reach; ++d)
        for (const int b : {at - d, at + d})
            if (b >= 0 && b < count && !std::isnan(s.min[std::size_t(b)]))
                return Span{bucketSecondsAt(b), s.min[std::size_t(b)], s.max[std::size_t(b)], true};
    return std::nullopt;
}
