/*
 * Checks GraphWindow's trimming window: by default only the newest 3601 points stay while the x
 * values keep counting past the trim, clear starts x again at 1, and a window built with (3,
 * false) keeps every point appended.
 */
#include "pages/output/GraphWindow.h"

#include <QtTest>

class tst_GraphWindow : public QObject
{
    Q_OBJECT
private slots:
    void settlesAt3601PointsWithRunningX();
    void clearRestartsXAtOne();
    void unlimitedWindowKeepsEverything();
};

void tst_GraphWindow::settlesAt3601PointsWithRunningX()
{
    GraphWindow window;
    for (int i = 1; i <= 4000; ++i)
        window.append(i * 0.5);
    QCOMPARE(window.size(), 3601);
    QCOMPARE(window.abscissa().size(), 3601);
    // Of 4000 points at x 1..4000, the last 3601 remain, so the first x is 4000 - 3601 + 1 = 400
    // and its value is 400 * 0.5 = 200.
    QCOMPARE(window.abscissa().constFirst(), 400.0);
    QCOMPARE(window.abscissa().constLast(), 4000.0);
    QCOMPARE(window.values().constFirst(), 200.0);
    QCOMPARE(window.values().constLast(), 2000.0);
}

void tst_GraphWindow::clearRestartsXAtOne()
{
    GraphWindow window;
    window.append(1.0);
    window.append(2.0);
    window.clear();
    QCOMPARE(window.size(), 0);
    window.append(7.0);
    QCOMPARE(window.abscissa(), QVector<double>{1.0});
    QCOMPARE(window.values(), QVector<double>{7.0});
}

void tst_GraphWindow::unlimitedWindowKeepsEverything()
{
    GraphWindow window(3, false);
    for (int i = 0; i < 10; ++i)
        window.append(i);
    QCOMPARE(window.size(), 10);
}

QTEST_APPLESS_MAIN(tst_GraphWindow)
#include "tst_GraphWindow.moc"
