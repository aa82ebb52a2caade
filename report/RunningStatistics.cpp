#include "RunningStatistics.h"

#include <algorithm>
#include <cmath>

void RunningStatistics::add(double hours, double value)
{
    if (n == 0) {
        origin = value;
        lo = hi = value;
    }
    const double x = value - origin;
    ++n;
    sumT += hours;
    sumX += x;
    sumTT += hours * hours;
    sumTX += hours * x;
    sumXX += x * x;
    lo = std::min(lo, value);
    hi = std::max(hi, value);
}

double RunningStatistics::mean() const
{
    return n == 0 ? 0.0 : origin + sumX / n;
}

double RunningStatistics::standardDeviation() const
{
    if (n < 2)
        return 0.0;
    const double squares = sumXX - sumX * sumX / n;
    return std::sqrt(std::max(0.0, squares / (n - 1)));
}

double RunningStatistics::slopePerHour() const
{
    const double spread = n * sumTT - sumT * sumT;
    if (n < 2 || spread <= 0.0)
        return 0.0;
    return (n * sumTX - sumT * sumX) / spread;
}
