/*
 * Welford's update: each add() shifts the running means of time and value and accumulates the
 * co-moments, from which the spread and slope are read.
 */
#include "RunningStatistics.h"

#include <algorithm>
#include <cmath>

void RunningStatistics::add(double hours, double value)
{
    if (n == 0)
        lo = hi = value;
    ++n;
    const double dt = hours - meanT;
    const double dx = value - meanX;
    meanT += dt / n;
    meanX += dx / n;
    squaresT += dt * (hours - meanT);
    squaresX += dx * (value - meanX);
    productTX += dt * (value - meanX);
    lo = std::min(lo, value);
    hi = std::max(hi, value);
}

double RunningStatistics::standardDeviation() const
{
    if (n < 2)
        return 0.0;
    // max keeps rounding error from producing a negative variance.
    return std::sqrt(std::max(0.0, squaresX / (n - 1)));
}

double RunningStatistics::slopePerHour() const
{
    if (n < 2 || squaresT <= 0.0)
        return 0.0;
    return productTX / squaresT;
}
