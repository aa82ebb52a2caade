/*
 * Places the main window on screen. restored turns a stored size and position into a rectangle
 * inside the screen area it overlaps most, or else a default on the primary area. framedInside
 * keeps the frame, not only the contents, inside an area. fitInto does the final shrinking and
 * clamping for both.
 */
#include "WindowGeometry.h"

#include <algorithm>

namespace {

const QPoint defaultOffset(50, 50);

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    // The product is 64-bit because two sides of up to 1<<20 would overflow an int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

int WindowGeometry::defaultHeight(int screenHeight)
{
    // A screen 720 pixels high gets 760 and one 1080 high gets 900; fallback then bounds either to
    // the primary area.
    return screenHeight <= 760 ? 760 : 900;
}

QRect WindowGeometry::fallback(const QRect &primaryArea, int screenHeight)
{
    const QSize size = QSize(defaultWidth, defaultHeight(screenHeight)).boundedTo(primaryArea.size());
    const QRect atOffset(primaryArea.topLeft() + defaultOffset, size);
    if (primaryArea.contains(atOffset))
        return atOffset;
    QRect centred(QPoint(), size);
    centred.moveCenter(primaryArea.center());
    return fitInto(centred, primaryArea);
}

QRect WindowGeometry::restored(const std::optional<QSize> &size, const std::optional<QPoint> &position,
                               const QVector<QRect> &availableAreas, const QRect &primaryArea,
                               int screenHeight)
{
    if (!size || !position || size->width() < smallestUsable.width() ||
        size->height() < smallestUsable.height())
        return fallback(primaryArea, screenHeight);
    // Sizes from a damaged store can be near INT_MAX: keep the arithmetic below from overflowing.
    const QSize bounded = size->boundedTo(QSize(1 << 20, 1 << 20));
    const QPoint corner(std::clamp(position->x(), -(1 << 20), 1 << 20),
                        std::clamp(position->y(), -(1 << 20), 1 << 20));
    const QRect wanted(corner, bounded);
    const QRect *best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect &area : availableAreas) {
        const qint64 common = overlap(wanted, area);
        // The comparison is strict, so a window that touches no area leaves best null, and a tie
        // keeps the earlier area.
        if (common > bestOverlap) {
            bestOverlap = common;
            best = &area;
        }
    }
    if (!best)
        return fallback(primaryArea, screenHeight);
    return fitInto(wanted, *best);
}

QRect WindowGeometry::framedInside(const QRect &contents, const QMargins &frame, const QRect &area)
{
    return fitInto(contents.marginsAdded(frame), area).marginsRemoved(frame);
}

QRect WindowGeometry::fitInto(QRect window, const QRect &area)
{
    window.setSize(window.size().boundedTo(area.size()));
    // With the size already bounded, the upper limit is never below the lower one. For example,
    // area left 0, right 1919 and width 800 allow a left edge from 0 to 1120.
    window.moveLeft(std::clamp(window.left(), area.left(), area.right() - window.width() + 1));
    window.moveTop(std::clamp(window.top(), area.top(), area.bottom() - window.height() + 1));
    return window;
}
