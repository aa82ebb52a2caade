#pragma once
// Where the main window opens: the stored size and position, kept only when they can be shown on a screen
// that is connected now. Pure functions of the stored values and the screens' available areas, so a
// vanished monitor or a damaged store can be played through without real screens.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>
#include <optional>

class WindowGeometry
{
public:
    static constexpr int defaultWidth = 1450;
    // Smaller stored sizes are taken for damage: no page can be used in them.
    static constexpr QSize smallestUsable{400, 300};

    // 900, or 760 when the primary screen is 760 pixels high or less.
    static int defaultHeight(int screenHeight);

    // The first-run geometry: 1450 × the default height at (50, 50) on the primary screen, shrunk to
    // its available area, and centred there when it would not fit at (50, 50).
    static QRect fallback(const QRect &primaryArea, int screenHeight);

    // The stored geometry fitted to the screen it overlaps most: its size at most that screen's available
    // area, its position moved so that the whole window lies inside. A missing or too small size, a
    // missing position, or a window that overlaps no available area at all gives fallback().
    static QRect restored(const std::optional<QSize> &size, const std::optional<QPoint> &position,
                          const QVector<QRect> &availableAreas, const QRect &primaryArea, int screenHeight);

    // The window's contents rectangle such that, with its frame (title bar and borders) around it, the
    // whole window lies inside `area`: moved in first, made smaller only when the framed window is larger
    // than the area. Contents that already fit come back unchanged.
    static QRect framedInside(const QRect &contents, const QMargins &frame, const QRect &area);

private:
    static QRect fitInto(QRect window, const QRect &area);
};
