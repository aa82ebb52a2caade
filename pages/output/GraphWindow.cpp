/*
 * Holds the live graph's points as two parallel vectors that slide forward as values arrive.
 */
#include "GraphWindow.h"

GraphWindow::GraphWindow(int valueLimit, bool limited) : maxNbValues(valueLimit), graph_limited_point(limited)
{
    ABSCISSA.reserve(valueLimit + 1);
    VALUES.reserve(valueLimit + 1);
}

void GraphWindow::append(double y)
{
    if (graph_limited_point && VALUES.size() > maxNbValues) {
        ABSCISSA.removeFirst();
        VALUES.removeFirst();
    }
    // The first point, also after clear, gets x = 1.
    ABSCISSA.append(ABSCISSA.isEmpty() ? 1.0 : ABSCISSA.constLast() + 1.0);
    VALUES.append(y);
}

void GraphWindow::clear()
{
    ABSCISSA.clear();
    VALUES.clear();
}
