#pragma once
// Round-trip times in a fixed number of buckets, 16 to each doubling, so quantiles over any number of
// answers cost no memory per answer and come out within 1/32 of the true time (exact below 16 µs and
// when all times are equal). Not thread-safe: the owner locks.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

class RttHistogram
{
public:
    using Micros = std::chrono::microseconds;

    void add(Micros rtt);
    // The time below which the fraction `q` (0 to 1) of the added times lie; none before the first.
    std::optional<Micros> quantile(double q) const;
    std::uint64_t count() const { return total; }
    void clear() { *this = RttHistogram{}; }

private:
    static constexpr int SubBuckets = 16;
    static constexpr int Octaves = 29; // up to 2^32 µs, over an hour; longer times count there
    static constexpr int Buckets = SubBuckets * Octaves;
    static int bucketOf(std::uint64_t us);
    static std::uint64_t lowerBound(int bucket);
    static std::uint64_t width(int bucket);

    std::array<std::uint64_t, Buckets> buckets{};
    std::uint64_t total = 0;
    std::uint64_t lowest = 0;
    std::uint64_t highest = 0;
};
