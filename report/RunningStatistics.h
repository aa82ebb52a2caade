#pragma once
// Count, mean, sample standard deviation, extremes and least-squares slope of one value column, taken
// row by row. Sums are kept relative to the first sample so that large offsets (a heating value of
// 40 MJ/m³ that moves in its fifth digit) do not cancel the spread away.
class RunningStatistics
{
public:
    // `hours`: time of the row since the start of the run.
    void add(double hours, double value);

    int count() const { return n; }
    double mean() const;
    double standardDeviation() const;
    double min() const { return lo; }
    double max() const { return hi; }
    // Value units per hour; 0 when the rows do not span any time.
    double slopePerHour() const;

private:
    int n = 0;
    double origin = 0; // first value
    double sumT = 0, sumX = 0, sumTT = 0, sumTX = 0, sumXX = 0;
    double lo = 0, hi = 0;
};
