/*
 * Draws a two-panel explanatory figure from translated texts. The figure has a title and a
 * combustion panel with a burner and thermometer t1. A metering panel holds a gas volume,
 * thermometer t2 and gauge p2. Below them, a notation row brackets each reference value with its
 * symbol and caption. Figure owns one QPainter on the image and picks CJK or Latin fonts from
 * texts.chinese. infoFigure fixes the layout and the order, painting each panel frame before the
 * drawings on it.
 */
#include "InfoFigure.h"

#include "Draw.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

const QColor card(43, 43, 43);
const QColor panel(53, 53, 53);
const QColor frame(88, 88, 88);
const QColor text(222, 222, 222);
const QColor combustion(255, 150, 60);
const QColor metering("#28D791");

class Figure
{
public:
    // The painter stays active on image for the Figure's life, and t refers to the caller's texts,
    // so both must outlive the Figure.
    Figure(QImage &image, const FigureTexts &texts) : p(&image), t(texts)
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
    }

    QFont heading(qreal size) const
    {
        // Chinese headings use the CJK face in bold; Latin ones use the display face, demi-bold
        // with letters spaced to 104 %.
        return t.chinese ? Draw::cjkFont(size, QFont::Bold) : Draw::displayFont(size, QFont::DemiBold, 104);
    }
    QFont body(qreal size) const { return t.chinese ? Draw::cjkFont(size) : Draw::bodyFont(size); }

    void background(const QRectF &r)
    {
        p.setPen(QPen(frame, 1));
        p.setBrush(card);
        // Inset by half a pixel so the 1 px outline falls on pixel centres and stays inside r.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

    void title(const QRectF &r)
    {
        p.setFont(heading(24));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t.title);
    }

    void panelFrame(const QRectF &r, const QColor &accent, const QString &heading_, const QString &caption)
    {
        p.setPen(QPen(frame, 1));
        p.setBrush(panel);
        p.drawRoundedRect(r, 8, 8);
        // A 4 × 26 px accent bar on the left edge, level with the heading's box.
        p.fillRect(QRectF(r.left() + 1, r.top() + 12, 4, 26), accent);
        p.setFont(heading(18));
        p.setPen(accent);
        p.drawText(QRectF(r.left() + 16, r.top() + 8, r.width() - 24, 34), Qt::AlignLeft | Qt::AlignVCenter,
                   heading_);
        p.setFont(body(13));
        p.setPen(text);
        // The caption wraps in the bottom 78 px of the panel; with the 282 px panels it starts 204
        // px below the top, under the lowest drawing.
        p.drawText(QRectF(r.left() + 16, r.bottom() - 78, r.width() - 32, 70),
                   Qt::AlignLeft | Qt::TextWordWrap, caption);
    }

    void thermometer(const QPointF &bulb, qreal height, const QColor &fill, const QString &label)
    {
        const qreal w = 10;
        // The tube rises height above the bulb's centre; the coloured column fills its lower 55 %.
        const QRectF tube(bulb.x() - w / 2, bulb.y() - height, w, height);
        p.setPen(QPen(QColor(200, 200, 200), 1.5));
        p.setBrush(QColor(70, 70, 70));
        p.drawRoundedRect(tube, w / 2, w / 2);
        p.drawEllipse(bulb, w * 0.95, w * 0.95);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(bulb, w * 0.6, w * 0.6);
        p.drawRect(QRectF(bulb.x() - 2, bulb.y() - height * 0.55, 4, height * 0.55));
        p.setPen(QPen(QColor(200, 200, 200), 1));
        // Four ticks sit at 18, 36, 54 and 72 % of the height; with height 92 the top one is about
        // 66 px above the bulb.
        for (int i = 1; i <= 4; ++i) {
            const qreal y = bulb.y() - height * 0.18 * i;
            p.drawLine(QPointF(tube.right() + 2, y), QPointF(tube.right() + 6, y));
        }
        symbol(QPointF(bulb.x(), tube.top() - 18), label, fill);
    }

    // A reference symbol such as "t1", centred on `at`.
    void symbol(const QPointF &at, const QString &s, const QColor &colour)
    {
        p.setFont(Draw::bodyFont(18, QFont::Bold));
        p.setPen(colour);
        p.drawText(QRectF(at.x() - 30, at.y() - 12, 60, 24), Qt::AlignCenter, s);
    }

    void burner(const QPointF &base)
    {
        // Nozzle and gas feed.
        const QRectF nozzle(base.x() - 13, base.y() - 26, 26, 26);
        QLinearGradient steel(nozzle.topLeft(), nozzle.topRight());
        steel.setColorAt(0, QColor(120, 126, 134));
        steel.setColorAt(0.5, QColor(205, 210, 216));
        steel.setColorAt(1, QColor(110, 116, 124));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(steel);
        // A feed pipe runs 60 px to the left of the nozzle, the 26 px nozzle stands on base, and a
        // plate lies under it.
        p.drawRect(QRectF(base.x() - 70, base.y() - 12, 60, 12));
        p.drawRect(nozzle);
        p.drawRect(QRectF(base.x() - 22, base.y(), 44, 6));

        // Flame: an outer glow and a blue core.
        auto flame = [&](qreal w, qreal h, qreal lift) {
            // Each flame is a closed teardrop: two cubic curves run from the bottom point b up to
            // the tip h above it and back, and w sets the spread of the control points.
            const QPointF b(base.x(), nozzle.top() - lift);
            QPainterPath path(b);
            path.cubicTo(b + QPointF(-w, -h * 0.1), b + QPointF(-w * 0.6, -h * 0.7), b + QPointF(0, -h));
            path.cubicTo(b + QPointF(w * 0.6, -h * 0.7), b + QPointF(w, -h * 0.1), b);
            return path;
        };
        // The gradient runs 70 px up from the nozzle, the outer flame's height, and fades to
        // translucent red at the tip.
        QLinearGradient fire(QPointF(base.x(), nozzle.top()), QPointF(base.x(), nozzle.top() - 70));
        fire.setColorAt(0, QColor(255, 205, 90));
        fire.setColorAt(0.6, combustion);
        fire.setColorAt(1, QColor(230, 80, 40, 120));
        p.setPen(Qt::NoPen);
        p.fillPath(flame(26, 70, 0), fire);
        // The blue core, 11 wide and 30 tall, is lifted 2 px so a rim of the outer flame shows
        // under it.
        p.fillPath(flame(11, 30, 2), QColor(70, 140, 255));

        // Heat leaving the flame.
        p.setPen(QPen(combustion, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const qreal top = nozzle.top() - 78;
        for (int i = -1; i <= 1; ++i) {
            const qreal x = base.x() + 24 * i;
            // Three rising arrows stand 24 px apart; the side ones start 8 px lower than the
            // middle one.
            const qreal y0 = top + (i == 0 ? 0 : 8);
            QPainterPath wave(QPointF(x, y0));
            wave.cubicTo(QPointF(x + 6, y0 - 7), QPointF(x - 6, y0 - 15), QPointF(x, y0 - 22));
            p.drawPath(wave);
            p.drawLine(QPointF(x, y0 - 22), QPointF(x - 4, y0 - 16));
            p.drawLine(QPointF(x, y0 - 22), QPointF(x + 4, y0 - 16));
        }
        p.setFont(Draw::bodyFont(15, QFont::Bold));
        p.setPen(text);
        p.drawText(QPointF(base.x() + 44, top - 4), "Hs / Hi");
    }

    void volume(const QPointF &centre, qreal side)
    {
        const qreal d = side * 0.35;
        // The front face is shifted left and down by half the depth d, so front and depth together
        // are centred on centre; with side 92, d is 32.2.
        const QRectF front(centre.x() - side / 2 - d / 2, centre.y() - side / 2 + d / 2, side, side);
        QPolygonF top, right;
        top << front.topLeft() << front.topLeft() + QPointF(d, -d) << front.topRight() + QPointF(d, -d)
            << front.topRight();
        right << front.topRight() << front.topRight() + QPointF(d, -d) << front.bottomRight() + QPointF(d, -d)
              << front.bottomRight();
        QColor fill = metering;
        p.setPen(QPen(metering, 2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        fill.setAlpha(95);
        p.setBrush(fill);
        p.drawPolygon(top);
        fill.setAlpha(60);
        p.setBrush(fill);
        p.drawPolygon(right);
        fill.setAlpha(40);
        p.setBrush(fill);
        p.drawRect(front);
        // Gas molecules inside the volume.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        // Dot positions are fractions of side, measured from the front face's top-left corner.
        const QPointF dots[] = {{0.2, 0.25}, {0.7, 0.18}, {0.1, 0.5}, {0.15, 0.8}, {0.8, 0.65}, {0.55, 0.85}};
        for (const QPointF &dot : dots)
            p.drawEllipse(QPointF(front.left() + dot.x() * side, front.top() + dot.y() * side), 3, 3);
        p.setFont(Draw::bodyFont(20, QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(front, Qt::AlignCenter, QString::fromUtf8("1 m³"));
    }

    void gauge(const QPointF &c, qreal r, const QString &label)
    {
        p.setPen(QPen(QColor(200, 200, 200), 2));
        p.setBrush(QColor(70, 70, 70));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(QColor(200, 200, 200), 1.2));
        for (int i = 0; i <= 8; ++i) {
            // Nine ticks run from 225° down to −45°, 33.75° apart over a 270° sweep; the sine is
            // negated because screen y grows downward.
            const qreal a = qDegreesToRadians(225.0 - i * 270.0 / 8);
            const QPointF dir(qCos(a), -qSin(a));
            p.drawLine(c + dir * r * 0.72, c + dir * r * 0.88);
        }
        // The needle is fixed at 60°, in the upper right of the dial.
        const qreal needle = qDegreesToRadians(60.0);
        p.setPen(QPen(metering, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(qCos(needle), -qSin(needle)) * r * 0.7);
        p.setBrush(metering);
        p.drawEllipse(c, 3, 3);
        p.drawRect(QRectF(c.x() - 4, c.y() + r, 8, 10));
        symbol(QPointF(c.x(), c.y() - r - 16), label, metering);
    }

    // "15°C / 0°C, 1013.25 mbar" with each part tied to its symbol and meaning.
    void notation(const QRectF &r)
    {
        p.setFont(heading(15));
        p.setPen(text);
        p.drawText(QRectF(r.left() + 16, r.top() + 8, r.width(), 30), Qt::AlignLeft | Qt::AlignVCenter,
                   t.notation);

        const QString parts[] = {QString::fromUtf8("15°C"), "   /   ", QString::fromUtf8("0°C"), ",   ",
                                 "1013.25 mbar"};
        const QFont big = Draw::displayFont(30, QFont::DemiBold, 102);
        const QFontMetricsF fm(big);
        qreal total = 0;
        for (const QString &part : parts)
            total += fm.horizontalAdvance(part);
        // The summed advance of all pieces centres the row in r before any piece is drawn.
        qreal x = r.center().x() - total / 2;
        const qreal baseline = r.top() + 34;
        const QColor colours[] = {combustion, text, metering, text, metering};
        const QString symbols[] = {"t1", "", "t2", "", "p2"};
        const QString captions[] = {t.t1Caption, "", t.t2Caption, "", t.p2Caption};
        p.setFont(big);
        for (int i = 0; i < 5; ++i) {
            const qreal w = fm.horizontalAdvance(parts[i]);
            p.setPen(colours[i]);
            // Reset on each pass because bracket() switches the font.
            p.setFont(big);
            p.drawText(QPointF(x, baseline), parts[i]);
            if (!symbols[i].isEmpty())
                bracket(QRectF(x, baseline + 8, w, 50), colours[i], symbols[i], captions[i]);
            // The next piece starts where this one's advance ends, so each bracket spans exactly
            // the piece above it.
            x += w;
        }
    }

    void bracket(const QRectF &r, const QColor &colour, const QString &sym, const QString &caption)
    {
        p.setPen(QPen(colour, 1.8));
        // Two 6 px ends and a crossbar span the piece, and a 6 px stem at its middle leads down to
        // the symbol and to a wrapped caption 100 px wide.
        p.drawLine(QPointF(r.left() + 2, r.top()), QPointF(r.left() + 2, r.top() + 6));
        p.drawLine(QPointF(r.right() - 2, r.top()), QPointF(r.right() - 2, r.top() + 6));
        p.drawLine(QPointF(r.left() + 2, r.top() + 6), QPointF(r.right() - 2, r.top() + 6));
        p.drawLine(QPointF(r.center().x(), r.top() + 6), QPointF(r.center().x(), r.top() + 12));
        p.setFont(Draw::bodyFont(16, QFont::Bold));
        p.drawText(QRectF(r.center().x() - 60, r.top() + 12, 120, 20), Qt::AlignCenter, sym);
        p.setFont(body(12));
        p.setPen(text);
        p.drawText(QRectF(r.center().x() - 50, r.top() + 32, 100, 34),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    }

private:
    QPainter p;
    const FigureTexts &t;
};

} // namespace

QImage infoFigure(const FigureTexts &texts, int width, int height)
{
    QImage image = Draw::transparentImage(width, height);
    Figure f(image, texts);
    const QRectF all(0, 0, width, height);
    f.background(all);
    f.title(QRectF(22, 10, width - 44, 44));

    const qreal panelTop = 60, panelHeight = 282, gap = 16;
    // Two panels share the width after 20 px margins and a 16 px gap; for width 800 each is 372 px
    // wide and the right one starts at x 408.
    const qreal panelWidth = (width - 2 * 20 - gap) / 2;
    const QRectF left(20, panelTop, panelWidth, panelHeight);
    const QRectF right(20 + panelWidth + gap, panelTop, panelWidth, panelHeight);
    f.panelFrame(left, combustion, texts.combustionTitle, texts.combustionText);
    f.panelFrame(right, metering, texts.meteringTitle, texts.meteringText);

    f.burner(QPointF(left.center().x() + 10, left.top() + 190));
    f.thermometer(QPointF(left.left() + 52, left.top() + 180), 92, combustion, "t1");

    f.volume(QPointF(right.center().x(), right.top() + 128), 92);
    f.thermometer(QPointF(right.left() + 52, right.top() + 180), 92, metering, "t2");
    f.gauge(QPointF(right.right() - 60, right.top() + 128), 30, "p2");

    // The notation fills what remains under the panels, less 8 px at the bottom; for height 480 it
    // is 118 px high.
    f.notation(QRectF(20, panelTop + panelHeight + 12, width - 40, height - panelTop - panelHeight - 20));
    return image;
}
