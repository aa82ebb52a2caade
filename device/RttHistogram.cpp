/*
 * Keeps round-trip times as counts in log-linear buckets and answers quantiles from them without
 * storing any single time. Below 16 µs each microsecond has its own bucket; above that, each
 * doubling is split into 16 equal buckets. add() files a time under bucketOf() and tracks the
 * extremes. quantile() walks the counts up to the wanted rank and returns that bucket's middle,
 * clamped to the extremes.
 */
#include "RttHistogram.h"

#include <algorithm>
#include <cmath>

namespace {

int log2Floor(std::uint64_t v)
{
    int e = 0;
    while (v >>= 1)
        ++e;
    return e;
}

constexpr int SubBits = 4; // log2 of SubBuckets

} // namespace

int RttHistogram::bucketOf(std::uint64_t us)
{
    if (us < SubBuckets)
        return static_cast<int>(us);
    const int e = log2Floor(us);
    // For example, 100 µs: e = 6, 100 >> 2 = 25, so bucket 16 * 3 + (25 - 16) = 57. lowerBound(57)
    // is 25 << 2 = 100 and its width is 4.
    const int bucket = SubBuckets * (e - SubBits + 1) + static_cast<int>((us >> (e - SubBits)) - SubBuckets);
    // Times of 2^32 µs or more land in the last bucket.
    return std::min(bucket, Buckets - 1);
}

std::uint64_t RttHistogram::lowerBound(int bucket)
{
    if (bucket < SubBuckets)
        return static_cast<std::uint64_t>(bucket);
    const int shift = bucket / SubBuckets - 1;
    return static_cast<std::uint64_t>(SubBuckets + bucket % SubBuckets) << shift;
}

std::uint64_t RttHistogram::width(int bucket)
{
    return bucket < SubBuckets ? 1 : std::uint64_t{1} << (bucket / SubBuckets - 1);
}

void RttHistogram::add(Micros rtt)
{
    // A negative time counts as zero.
    const auto us = static_cast<std::uint64_t>(std::max<Micros::rep>(0, rtt.count()));
    ++buckets[static_cast<std::size_t>(bucketOf(us))];
    lowest = total == 0 ? us : std::min(lowest, us);
    highest = total == 0 ? us : std::max(highest, us);
    ++total;
}

std::optional<RttHistogram::Micros> RttHistogram::quantile(double q) const
{
    if (total == 0)
        return std::nullopt;
    // The rank is at least 1, so q = 0 finds the lowest bucket that holds a time.
    const auto rank = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(total))));
    std::uint64_t seen = 0;
    int bucket = 0;
    while (seen + buckets[static_cast<std::size_t>(bucket)] < rank)
        seen += buckets[static_cast<std::size_t>(bucket++)];
    // The middle of the bucket, never outside what was seen: one value, or all in one bucket, is exact.
    const std::uint64_t middle = lowerBound(bucket) + width(bucket) / 2;
    return Micros(static_cast<Micros::rep>(std::clamp(middle, lowest, highest)));
}
