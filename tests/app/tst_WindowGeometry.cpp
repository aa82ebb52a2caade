// Restored window geometry against the screens that are connected now.
#include "app/WindowGeometry.h"

#include <QtTest>

using Areas = QVector<QRect>;
// QTest data columns hold std::optional values, so the optional size and position must be declared
// as metatypes; an empty optional stands for a value that was never stored.
Q_DECLARE_METATYPE(std::optional<QSize>)
Q_DECLARE_METATYPE(std::optional<QPoint>)

class tst_WindowGeometry : public QObject
{
    Q_OBJECT

    // A 1920 × 1080 primary screen with a 40-pixel task bar, and a 1280 × 1024 one to its right.
    const QRect primary{0, 0, 1920, 1040};
    // Starts where the primary ends, at x 1920, and is 1024 high with no task bar, so a window
    // taller than 1024 placed there is cut to 1024.
    const QRect second{1920, 0, 1280, 1024};

private slots:
    void firstRunFitsThePrimaryScreen_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("full hd keeps 50,50") << QRect(0, 0, 1920, 1040) << 1080 << QRect(50, 50, 1450, 900);
        // Too low for the 900-high default, so the box takes the full 760 height at y 0 and is
        // centred across: (1600 − 1450) / 2 = 75.
        QTest::newRow("760 high screen") << QRect(0, 0, 1600, 760) << 760 << QRect(75, 0, 1450, 760);
        QTest::newRow("1366 x 768 laptop") << QRect(0, 0, 1366, 728) << 768 << QRect(0, 0, 1366, 728);
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 738) << 768 << QRect(0, 0, 1024, 738);
        // 50 + 900 = 950 passes the 940-high area, so the 1450 × 900 box is centred instead: x
        // (1600 − 1450) / 2 = 75, y (940 − 900) / 2 = 20.
        QTest::newRow("too tall for 50,50, centred")
            << QRect(0, 0, 1600, 940) << 1000 << QRect(75, 20, 1450, 900);
        // The 50,50 offset is taken from the area's own corner, not from the origin: −1920 + 50 =
        // −1870.
        QTest::newRow("primary not at origin")
            << QRect(-1920, 0, 1920, 1040) << 1080 << QRect(-1870, 50, 1450, 900);
    }
    void firstRunFitsThePrimaryScreen()
    {
        QFETCH(QRect, area);
        QFETCH(int, screenHeight);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometry::fallback(area, screenHeight), expected);
    }

    void storedGeometryIsFittedToAConnectedScreen_data()
    {
        QTest::addColumn<std::optional<QSize>>("size");
        QTest::addColumn<std::optional<QPoint>>("position");
        QTest::addColumn<Areas>("areas");
        QTest::addColumn<QRect>("expected");
        const Areas one{primary};
        const Areas two{primary, second};
        const QRect fallback(50, 50, 1450, 900);
        using S = std::optional<QSize>;
        using P = std::optional<QPoint>;
        QTest::newRow("fits as stored") << S({1200, 800}) << P({70, 80}) << one << QRect(70, 80, 1200, 800);
        // An oversized size is cut to the screen it starts on rather than falling back to the
        // default.
        QTest::newRow("huge at a good place") << S({100000, 100000}) << P({10, 10}) << one << primary;
        QTest::newRow("huge off every screen") << S({100000, 100000}) << P({90000, 90000}) << one << fallback;
        // Sizes at the int limit are cut to the primary area, like any other oversized size.
        QTest::newRow("near INT_MAX") << S({2147483647, 2147483647}) << P({0, 0}) << one << primary;
        // Sizes too small to use fall back to the default, as do the empty, negative and absent
        // ones below.
        QTest::newRow("tiny") << S({1, 1}) << P({100, 100}) << one << fallback;
        QTest::newRow("empty size") << S({0, 0}) << P({100, 100}) << one << fallback;
        QTest::newRow("invalid size") << S({-5, 300}) << P({100, 100}) << one << fallback;
        QTest::newRow("no size") << S() << P({100, 100}) << one << fallback;
        QTest::newRow("no position") << S({800, 600}) << P() << one << fallback;
        QTest::newRow("far left, off screen") << S({800, 600}) << P({-5000, -5000}) << one << fallback;
        QTest::newRow("far below") << S({800, 600}) << P({100, 5000}) << one << fallback;
        QTest::newRow("half off the left edge")
            << S({800, 600}) << P({-400, 100}) << one << QRect(0, 100, 800, 600);
        // A window partly off screen is shifted, not resized: 1500 + 800 = 2300 passes 1920, so x
        // becomes 1920 − 800 = 1120, and in the row above −400 becomes 0.
        QTest::newRow("half off the right edge")
            << S({800, 600}) << P({1500, 100}) << one << QRect(1120, 100, 800, 600);
        // The bottom, 900 + 600 = 1500, is past the 1040-high work area, so y becomes 1040 − 600 =
        // 440.
        QTest::newRow("hanging below the task bar")
            << S({800, 600}) << P({100, 900}) << one << QRect(100, 440, 800, 600);
        QTest::newRow("on the second screen")
            << S({1000, 900}) << P({2000, 50}) << two << QRect(2000, 50, 1000, 900);
        QTest::newRow("second screen vanished") << S({1000, 900}) << P({2000, 50}) << one << fallback;
        // From x 1820 the window covers 100 pixels of the primary and 1100 of the second, so it
        // moves wholly onto the second, starting at 1920.
        QTest::newRow("across both, mostly right")
            << S({1200, 900}) << P({1820, 0}) << two << QRect(1920, 0, 1200, 900);
        QTest::newRow("taller than the second screen")
            << S({1200, 1100}) << P({2000, 0}) << two << QRect(2000, 0, 1200, 1024);
    }
    void storedGeometryIsFittedToAConnectedScreen()
    {
        QFETCH(std::optional<QSize>, size);
        QFETCH(std::optional<QPoint>, position);
        QFETCH(Areas, areas);
        QFETCH(QRect, expected);
        const QRect got = WindowGeometry::restored(size, position, areas, primary, 1080);
        QCOMPARE(got, expected);
        // Whatever the row, the result must lie wholly inside one connected area and never span
        // two.
        QVERIFY(std::any_of(areas.begin(), areas.end(), [&](const QRect &a) { return a.contains(got); }));
    }

    // The stored and the default geometry are the contents; the title bar comes on top of them.
    void framedWindowStaysOnScreen_data()
    {
        QTest::addColumn<QRect>("contents");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1366, 728);
        // Contents as large as the area lose the frame's room: 1366 − 8 − 8 = 1350 wide and 728 −
        // 31 − 8 = 689 high, placed at 8,31 so the title bar stays on screen.
        QTest::newRow("screen-sized contents lose the frame's room") << laptop << QRect(8, 31, 1350, 689);
        // 50 + 690 + 8 passes 728, and 690 is more than the 689 that fits, so the top moves up to
        // 31 and the height is cut to 689.
        QTest::newRow("bottom below the task bar moves up")
            << QRect(58, 50, 1200, 690) << QRect(58, 31, 1200, 689);
        QTest::newRow("already inside is kept") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    }
    void framedWindowStaysOnScreen()
    {
        QFETCH(QRect, contents);
        QFETCH(QRect, expected);
        // Left, top, right and bottom frame widths; the 31-pixel top is the title bar.
        const QMargins frame(8, 31, 8, 8);
        const QRect area(0, 0, 1366, 728);
        const QRect got = WindowGeometry::framedInside(contents, frame, area);
        QCOMPARE(got, expected);
        // Checks that the contents plus the frame fit the area, not just the contents.
        QVERIFY(area.contains(got.marginsAdded(frame)));
    }
};

QTEST_APPLESS_MAIN(tst_WindowGeometry)
#include "tst_WindowGeometry.moc"
