#pragma once
// Splitting 32-bit quantities into two 16-bit register words and joining them again. Pure functions,
// safe from any thread. Which word sits at the lower register address is decided by the caller (see
// RegisterMap.h); here the low half always comes first.
#include <cstdint>
#include <stdexcept>

// A value that cannot travel in two register words.
class EncodingError : public std::range_error
{
public:
    using std::range_error::range_error;
};

struct WordPair
{
    std::uint16_t low = 0;  // bits 0-15
    std::uint16_t high = 0; // bits 16-31

    bool operator==(const WordPair &o) const { return low == o.low && high == o.high; }
    bool operator!=(const WordPair &o) const { return !(*this == o); }
};

// Nearest single-precision value (ties to even), split. NaN and infinities keep their patterns;
// a finite value beyond the single-precision range throws EncodingError.
WordPair float_to_16bits(double value);

// The single-precision real whose pattern is high * 65536 + low, widened without change of value.
double bits16_to_float(std::uint16_t low, std::uint16_t high);

// Throws EncodingError for a value outside 0..4294967295.
WordPair Int32To16Bits(std::int64_t value);

std::uint32_t bits16_to_ulong(std::uint16_t low, std::uint16_t high);
