#include "FloatUtility.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

WordPair split(std::uint32_t pattern)
{
    return {static_cast<std::uint16_t>(pattern & 0xFFFFu), static_cast<std::uint16_t>(pattern >> 16)};
}

std::uint32_t join(std::uint16_t low, std::uint16_t high)
{
    return (static_cast<std::uint32_t>(high) << 16) | low;
}

} // namespace

WordPair float_to_16bits(double value)
{
    // The cast below is undefined behaviour for finite values out of range, so refuse them first.
    // A value just above FLT_MAX that still rounds to FLT_MAX is accepted, as round-to-nearest would.
    constexpr double limit = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double halfUlp = 0x1p103; // half the spacing of floats at the top of the range
    if (std::isfinite(value) && std::fabs(value) >= limit + halfUlp)
        throw EncodingError("real " + std::to_string(value) + " is too large for single precision");
    const float single = static_cast<float>(value);
    std::uint32_t pattern = 0;
    std::memcpy(&pattern, &single, sizeof pattern);
    return split(pattern);
}

double bits16_to_float(std::uint16_t low, std::uint16_t high)
{
    const std::uint32_t pattern = join(low, high);
    float single = 0.0f;
    std::memcpy(&single, &pattern, sizeof single);
    return static_cast<double>(single);
}

WordPair Int32To16Bits(std::int64_t value)
{
    if (value < 0 || value > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        throw EncodingError("integer " + std::to_string(value) + " is outside 0..4294967295");
    return split(static_cast<std::uint32_t>(value));
}

std::uint32_t bits16_to_ulong(std::uint16_t low, std::uint16_t high)
{
    return join(low, high);
}
