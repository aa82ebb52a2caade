#pragma once
// Count, mean, sample standard deviation, extremes and least-squares slope of one value column, taken
// row by row. Updated in Welford's way (running means and co-moments), so neither a large offset (a
// heating value of 40 MJ/m³ that moves in its fifth digit) nor a first row far off the rest cancels
// the spread away.
class RunningStatistics
{
public:
    // `hours`: time of the row since the start of the run.
    void add(double hours, double value);

    int count() const { return n; }
    double mean() const { return meanX; }
    double standardDeviation() const;
    double min() const { return lo; }
    double max() const { return hi; }
    // Value units per hour; 0 when the rows do not span any time.
    double slopePerHour() const;

private:
    int n = 0;
    double meanT = 0, meanX = 0;
    double squaresT = 0, squaresX = 0, productTX = 0; // sums of deviations from the running means
    double lo = 0, hi = 0;
};
