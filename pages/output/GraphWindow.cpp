#include "GraphWindow.h"

GraphWindow::GraphWindow(int maxNbValues, bool graph_limited_point)
    : maxNbValues(maxNbValues), graph_limited_point(graph_limited_point)
{
    ABSCISSA.reserve(maxNbValues + 1);
    VALUES.reserve(maxNbValues + 1);
}

void GraphWindow::append(double y)
{
    if (graph_limited_point && VALUES.size() > maxNbValues) {
        ABSCISSA.removeFirst();
        VALUES.removeFirst();
    }
    ABSCISSA.append(ABSCISSA.isEmpty() ? 1.0 : ABSCISSA.constLast() + 1.0);
    VALUES.append(y);
}

void GraphWindow::clear()
{
    ABSCISSA.clear();
    VALUES.clear();
}
