/*
 * Draws three brand mark shapes as vector paths and places them in logo and icon images. Shape
 * points are given in a unit square centred on a box, and at() maps them into pixels. A mark's
 * cut-outs either paint a hole colour or erase pixels back to transparency. drawMark picks the
 * shape from brand.shape, and the logo functions lay the mark out beside or above the organization
 * name. The name shrinks half a pixel at a time until it fits. Each image function makes its own
 * transparent image and a painter with antialiasing switched on.
 */
#include "Marks.h"

#include "Draw.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QtMath>

namespace Marks {

namespace {

// Ink for the wordmark's first word, the window icon's mark and the eye and info icons.
const QColor white(Qt::white);

// Maps the unit square [-0.5, 0.5]² onto `box`.
QPointF at(const QRectF &box, qreal x, qreal y)
{
    // Example: for the box (0, 0, 100, 50) the centre is (50, 25), so (0.5, -0.5) maps to (50 +
    // 50, 25 - 25) = (100, 0), the top-right corner.
    return {box.center().x() + x * box.width(), box.center().y() + y * box.height()};
}

// A closed outline of six cubic curves that starts and ends at the bottom centre (0, 0.36).
// `scale` shrinks it about the box centre, and `dy` then moves it down in box-height units. With
// scale 0.86 and dy 0.02, the tip at y = -0.44 lands at -0.44 × 0.86 + 0.02 ≈ -0.358.
QPainterPath flame(const QRectF &b, qreal scale, qreal dy)
{
    auto pt = [&](qreal x, qreal y) { return at(b, x * scale, y * scale + dy); };
    QPainterPath path(pt(0, 0.36));
    path.cubicTo(pt(-0.22, 0.36), pt(-0.32, 0.18), pt(-0.27, 0.0));
    path.cubicTo(pt(-0.24, -0.10), pt(-0.19, -0.16), pt(-0.15, -0.22));
    path.cubicTo(pt(-0.14, -0.12), pt(-0.10, -0.07), pt(-0.05, -0.05));
    path.cubicTo(pt(-0.08, -0.22), pt(0.0, -0.34), pt(0.10, -0.44));
    path.cubicTo(pt(0.12, -0.30), pt(0.30, -0.16), pt(0.28, 0.08));
    path.cubicTo(pt(0.26, 0.26), pt(0.14, 0.36), pt(0, 0.36));
    return path;
}

// A simpler four-curve outline with the same start point, used as the cut-out inside the flame.
// flameRing places it at scale 0.40 and dy 0.14, low in the flame's body.
QPainterPath innerFlame(const QRectF &b, qreal scale, qreal dy)
{
    auto pt = [&](qreal x, qreal y) { return at(b, x * scale, y * scale + dy); };
    QPainterPath path(pt(0, 0.36));
    path.cubicTo(pt(-0.20, 0.36), pt(-0.26, 0.18), pt(-0.16, 0.02));
    path.cubicTo(pt(-0.08, -0.10), pt(0.02, -0.20), pt(0.04, -0.40));
    path.cubicTo(pt(0.18, -0.22), pt(0.26, -0.06), pt(0.22, 0.14));
    path.cubicTo(pt(0.18, 0.30), pt(0.10, 0.36), pt(0, 0.36));
    return path;
}

// A fully transparent hole switches to Clear composition, which erases the pixels under the path
// whatever the fill colour. Any other hole colour is painted over the ink. save/restore keeps the
// composition mode from reaching later drawing.
void fillHole(QPainter &p, const QPainterPath &path, const QColor &hole)
{
    p.save();
    if (hole.alpha() == 0)
        p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(path, hole.alpha() == 0 ? QColor(Qt::black) : hole);
    p.restore();
}

void flameRing(QPainter &p, const QRectF &b, const QColor &ink, const QColor &hole)
{
    // Pen width is 7.5% of the box width. The ring is inset by half a pen width so that the whole
    // stroke stays inside the box.
    const qreal w = b.width() * 0.075;
    p.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // An open ring: the gap at the top lets the flame's tip break out of it.
    const QRectF ring = b.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 110° and sweeping 320° ends at 70°, which leaves a 40° gap centred on the top.
    p.drawArc(ring, 110 * 16, 320 * 16);
    p.fillPath(flame(b, 0.86, 0.02), ink);
    fillHole(p, innerFlame(b, 0.40, 0.14), hole);
}

void waveDiamond(QPainter &p, const QRectF &b, const QColor &ink, const QColor &hole)
{
    // The diamond's corners sit at the midpoints of the box's edges.
    QPainterPath diamond;
    diamond.moveTo(at(b, 0, -0.5));
    diamond.lineTo(at(b, 0.5, 0));
    diamond.lineTo(at(b, 0, 0.5));
    diamond.lineTo(at(b, -0.5, 0));
    diamond.closeSubpath();
    p.fillPath(diamond, ink);
    // Two gas waves cut through the diamond.
    for (qreal y : {-0.08, 0.12}) {
        // Each wave runs from x = -0.36 to 0.36 around its own centre line `y`. The first curve
        // swings about ±0.16 and the second flattens out toward the right end.
        QPainterPath wave(at(b, -0.36, y));
        wave.cubicTo(at(b, -0.18, y - 0.16), at(b, -0.02, y + 0.16), at(b, 0.12, y));
        wave.cubicTo(at(b, 0.22, y - 0.11), at(b, 0.30, y - 0.06), at(b, 0.36, y));
        QPainterPathStroker stroker;
        stroker.setWidth(b.width() * 0.075);
        stroker.setCapStyle(Qt::RoundCap);
        // The wave's stroke outline is cut to the diamond, so the round caps and swings never
        // paint or erase anything outside the mark.
        fillHole(p, stroker.createStroke(wave).intersected(diamond), hole);
    }
}

// Three rounded bars rise from a common bottom at 82% of the box height, with heights of 50%, 75%
// and 100% of that. Example: for a box 100 wide, the bars are 20 wide with 10 gaps, their left
// edges sit at 5, 35 and 65, and the last one ends at 85. The `hole` colour plays no part here.
void bars(QPainter &p, const QRectF &b, const QColor &ink)
{
    const qreal barWidth = b.width() * 0.2;
    const qreal gap = b.width() * 0.1;
    const qreal heights[] = {0.5, 0.75, 1.0};
    for (int i = 0; i < 3; ++i) {
        const qreal h = b.height() * 0.82 * heights[i];
        const QRectF bar(b.left() + b.width() * 0.05 + i * (barWidth + gap), b.top() + b.height() * 0.82 - h,
                         barWidth, h);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(bar, barWidth * 0.3, barWidth * 0.3);
    }
    // A base strip from 88% to 96% of the box height, under the bars with a small gap.
    p.fillRect(QRectF(b.left(), b.top() + b.height() * 0.88, b.width(), b.height() * 0.08), ink);
}

// Organization name in capitals: the first word in white, any further word in the accent colour.
void drawWordmark(QPainter &p, const QRectF &area, const Brand &brand, Qt::Alignment align,
                  qreal maxPixelSize)
{
    const QString name = brand.organization.toUpper();
    // Only the first space splits the name. `rest` keeps that space, so drawing it right after the
    // first word's advance preserves the gap. With no space, `rest` is empty and only `first`
    // shows.
    const int space = name.indexOf(' ');
    const QString first = space < 0 ? name : name.left(space);
    const QString rest = space < 0 ? QString() : name.mid(space);

    qreal size = maxPixelSize;
    QFont font = Draw::displayFont(size, QFont::DemiBold, 108);
    // The loop steps down 0.5 px until the whole name fits the width. It stops once the size
    // reaches 6 px or just below, where the name may still be wider than the area.
    while (size > 6 && QFontMetricsF(font).horizontalAdvance(name) > area.width()) {
        size -= 0.5;
        font = Draw::displayFont(size, QFont::DemiBold, 108);
    }
    const QFontMetricsF fm(font);
    const qreal total = fm.horizontalAdvance(name);
    qreal x = area.left();
    // Any alignment without AlignHCenter starts at the left edge.
    if (align & Qt::AlignHCenter)
        x = area.center().x() - total / 2;
    // Centres the glyphs' ascent-to-descent span on the area. Example: with ascent 20 and descent
    // 6, the baseline lies 7 px below the centre, so the text spans 13 px above and 13 px below
    // it.
    const qreal baseline = area.center().y() + (fm.ascent() - fm.descent()) / 2;
    p.setFont(font);
    p.setPen(white);
    p.drawText(QPointF(x, baseline), first);
    p.setPen(brand.accent);
    p.drawText(QPointF(x + fm.horizontalAdvance(first), baseline), rest);
}

void drawTagline(QPainter &p, const QRectF &area, const Brand &brand, qreal pixelSize)
{
    // The rule above the tagline is an eighth of the requested text size thick, and at least 1 px.
    p.setPen(QPen(brand.accent, qMax(1.0, pixelSize / 8)));
    p.drawLine(QPointF(area.left(), area.top()), QPointF(area.right(), area.top()));
    QFont font = Draw::displayFont(pixelSize, QFont::Normal, 112);
    // pixelSize shrinks in place. Because of that, the text offset below uses the size actually
    // drawn, not the requested one.
    while (QFontMetricsF(font).horizontalAdvance(brand.tagline) > area.width() && pixelSize > 6)
        font = Draw::displayFont(pixelSize -= 0.5, QFont::Normal, 112);
    p.setFont(font);
    p.setPen(QColor(210, 210, 210));
    // The text starts 0.4 × size below the rule.
    p.drawText(area.adjusted(0, pixelSize * 0.4, 0, 0), Qt::AlignLeft | Qt::AlignTop, brand.tagline);
}

QPainter *begin(QPainter &p, QImage &image)
{
    // The painter is never ended explicitly; painting stops when the caller's QPainter goes out of
    // scope.
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    return &p;
}

} // namespace

void drawMark(QPainter &p, const QRectF &box, const Brand &brand, const QColor &ink, const QColor &hole)
{
    // The shape functions change pen, brush and composition. save/restore hands the caller back
    // its painter state unchanged.
    p.save();
    switch (brand.shape) {
    case MarkShape::FlameRing:
        flameRing(p, box, ink, hole);
        break;
    case MarkShape::WaveDiamond:
        waveDiamond(p, box, ink, hole);
        break;
    case MarkShape::Bars:
        bars(p, box, ink);
        break;
    }
    p.restore();
}

QImage shortLogo(const Brand &brand, int width, int height)
{
    QImage image = Draw::transparentImage(width, height);
    QPainter p;
    begin(p, image);
    // A tall box stacks the mark above the name; otherwise they sit side by side. With the profile
    // sizes used by the generator, 250×210 stacks (210 > 150), while 250×77 and 160×90 (90 < 96)
    // place them side by side.
    if (height > width * 0.6) {
        // Stacked: the mark above the name.
        const qreal side = height * 0.58;
        drawMark(p, QRectF((width - side) / 2, height * 0.04, side, side), brand, brand.accent,
                 Qt::transparent);
        drawWordmark(p, QRectF(width * 0.06, height * 0.70, width * 0.88, height * 0.26), brand,
                     Qt::AlignHCenter, height * 0.16);
    } else {
        // The mark is limited by both the height and the width. Example: for 250×77, side =
        // min(58.52, 90) = 58.52 and margin = 6.16, so the name starts at 6.16 + 58.52 + 10.78 ≈
        // 75.5.
        const qreal side = qMin(height * 0.76, width * 0.36);
        const qreal margin = height * 0.08;
        drawMark(p, QRectF(margin, (height - side) / 2, side, side), brand, brand.accent, Qt::transparent);
        const qreal left = margin + side + height * 0.14;
        drawWordmark(p, QRectF(left, 0, width - left - margin, height), brand, Qt::AlignLeft, height * 0.5);
    }
    return image;
}

QImage longLogo(const Brand &brand, int width, int height)
{
    QImage image = Draw::transparentImage(width, height);
    QPainter p;
    begin(p, image);
    const qreal side = height * 0.66;
    const qreal margin = height * 0.08;
    drawMark(p, QRectF(margin, (height - side) / 2, side, side), brand, brand.accent, Qt::transparent);
    const qreal left = margin + side + height * 0.12;
    // The text column is exactly as tall as the mark. The wordmark takes its top 62% and the
    // tagline starts at 70%.
    const QRectF text(left, (height - side) / 2, width - left - margin, side);
    drawWordmark(p, QRectF(text.left(), text.top(), text.width(), text.height() * 0.62), brand, Qt::AlignLeft,
                 height * 0.34);
    drawTagline(p, QRectF(text.left(), text.top() + text.height() * 0.70, text.width(), text.height() * 0.30),
                brand, height * 0.085);
    return image;
}

QImage windowIcon(const Brand &brand, int side)
{
    QImage image = Draw::transparentImage(side, side);
    QPainter p;
    begin(p, image);
    // The tile is inset by 3% on each side and shaded from a lighter accent at the top to a darker
    // one at the bottom.
    const QRectF tile(side * 0.03, side * 0.03, side * 0.94, side * 0.94);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, brand.accent.lighter(112));
    shade.setColorAt(1, brand.accent.darker(135));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(tile, side * 0.2, side * 0.2);
    // The mark is inset a further 17% per side and drawn in white. Its cut-outs take a darker
    // accent rather than transparency, so they read as part of the tile instead of showing what
    // lies behind the icon.
    drawMark(p, tile.adjusted(side * 0.17, side * 0.17, -side * 0.17, -side * 0.17), brand, white,
             brand.accent.darker(115));
    return image;
}

QImage eyeIcon(int side, bool crossedOut)
{
    QImage image = Draw::transparentImage(side, side);
    QPainter p;
    begin(p, image);
    const QRectF b(0, 0, side, side);
    const qreal w = side * 0.075;
    // Two quadratic curves meet at the corners (±0.42, 0) and bulge 0.46 up and down, forming the
    // lids. A filled pupil of radius 14% of the side sits between them.
    QPainterPath lids(at(b, -0.42, 0));
    lids.quadTo(at(b, 0, -0.46), at(b, 0.42, 0));
    lids.quadTo(at(b, 0, 0.46), at(b, -0.42, 0));
    p.setPen(QPen(white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lids);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(b.center(), side * 0.14, side * 0.14);
    if (crossedOut) {
        const QLineF slash(at(b, -0.36, 0.36), at(b, 0.36, -0.36));
        // A transparent margin keeps the slash readable where it crosses the eye.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, w * 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(slash);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(white, w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(slash);
    }
    return image;
}

QImage infoIcon(int side)
{
    QImage image = Draw::transparentImage(side, side);
    QPainter p;
    begin(p, image);
    const qreal w = side * 0.08;
    p.setPen(QPen(white, w));
    p.setBrush(Qt::NoBrush);
    // The ring is inset by half the pen width so that its stroke stays inside the image.
    p.drawEllipse(QRectF(w / 2, w / 2, side - w, side - w));
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // The dot sits at 30% of the height, and the stem runs from 43% to 76%.
    p.drawEllipse(QPointF(side * 0.5, side * 0.3), side * 0.07, side * 0.07);
    p.drawRoundedRect(QRectF(side * 0.44, side * 0.43, side * 0.12, side * 0.33), side * 0.03, side * 0.03);
    return image;
}

} // namespace Marks
