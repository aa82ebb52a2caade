/*
 * Solves the two-point line from point A, with the slope in codes per milliamp. For example, 800
 * at 4.2 mA and 4000 at 20.2 mA give 200 codes per mA, so 760 at 4 mA and 3960 at 20 mA.
 */
#include "CalibrationLine.h"

#include <cmath>

bool CalibrationLine::readingAccepted(double milliamps)
{
    return std::isfinite(milliamps) && milliamps >= MinReading && milliamps <= MaxReading;
}

CalibrationLine::Result CalibrationLine::solve(int codeA, double milliampsA, int codeB, double milliampsB)
{
    if (!readingAccepted(milliampsA) || !readingAccepted(milliampsB))
        return {Error::ReadingOutOfRange};
    if (codeA == codeB || milliampsA == milliampsB)
        return {Error::SamePoint};
    const double codesPerMilliamp = double(codeB - codeA) / (milliampsB - milliampsA);
    const double at4 = codeA + (4.0 - milliampsA) * codesPerMilliamp;
    const double at20 = codeA + (20.0 - milliampsA) * codesPerMilliamp;
    // Half a code of slack on each side, so the rounded codes land in 0 to 4096.
    const auto inRange = [](double code) { return code >= -0.5 && code < MaxCode + 0.5; };
    if (!inRange(at4) || !inRange(at20))
        return {Error::CodeOutOfRange};
    return {Error::None, int(std::lround(at4)), int(std::lround(at20))};
}
