#pragma once
// The points of the live graph: x and y lists of the same length, oldest first. x is a running sample
// count that keeps growing while the oldest points are dropped; with the limit on, the window settles
// at maxNbValues + 1 points. Main thread.
#include <QVector>

class GraphWindow
{
public:
    explicit GraphWindow(int maxNbValues = 3600, bool graph_limited_point = true);

    // Drops the oldest point when more than maxNbValues are held, then appends (last x + 1, y).
    void append(double y);
    void clear();

    const QVector<double> &abscissa() const { return ABSCISSA; }
    const QVector<double> &values() const { return VALUES; }
    int size() const { return VALUES.size(); }

    const int maxNbValues;
    const bool graph_limited_point;

private:
    QVector<double> ABSCISSA;
    QVector<double> VALUES;
};
