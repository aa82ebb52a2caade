/*
 * Paints the housing onto a transparent image back to front: both fittings and the cable gland,
 * then the body and lid over their inner ends, then the lid screws and the name plate. Every size
 * is a fraction of the requested width or height, so the picture scales. metal() gives each part
 * the same top-to-bottom grey gradient, darkened by a per-part factor.
 */
#include "DevicePicture.h"

#include "Draw.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor outline(70, 76, 84);

// darker(100) leaves the colours as they are; 110 divides their value by 1.1, so higher numbers
// shade a part more.
QLinearGradient metal(const QRectF &r, int lightness = 100)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(236, 239, 242).darker(lightness));
    g.setColorAt(0.45, QColor(196, 202, 208).darker(lightness));
    g.setColorAt(1.0, QColor(138, 146, 155).darker(lightness));
    return g;
}

void drawFitting(QPainter &p, qreal centreX, qreal top, qreal bottom, qreal width)
{
    // The nut takes the top 45 % of the span, and the tube, 44 % of the nut's width, takes the
    // rest; two vertical lines sit at ±width/6 from the centre.
    const QRectF nut(centreX - width / 2, top, width, (bottom - top) * 0.45);
    const QRectF tube(centreX - width * 0.22, nut.bottom(), width * 0.44, bottom - nut.bottom());
    p.setPen(QPen(outline, 1));
    p.setBrush(metal(tube, 110));
    p.drawRect(tube);
    p.setBrush(metal(nut, 105));
    p.drawRoundedRect(nut, 1.5, 1.5);
    p.drawLine(QPointF(centreX - width / 6, nut.top()), QPointF(centreX - width / 6, nut.bottom()));
    p.drawLine(QPointF(centreX + width / 6, nut.top()), QPointF(centreX + width / 6, nut.bottom()));
}

void drawCableGland(QPainter &p, const QRectF &body, qreal width, qreal height)
{
    // The gland sits 8 % of the body's height below its middle; nut and cap each start 1 px inside
    // the part before them, so no gap shows.
    const qreal y = body.center().y() + body.height() * 0.08;
    const qreal nutH = body.height() * 0.56;
    const QRectF nut(body.right() - 1, y - nutH / 2, width * 0.05, nutH);
    const QRectF cap(nut.right() - 1, y - nutH * 0.38, width * 0.06, nutH * 0.76);

    // The cable leaves the cap's right end and bends down to the image's bottom-right corner; the
    // thinner grey copy, raised by 8 % of nutH, draws its highlight.
    QPainterPath cable(QPointF(cap.right() - 2, y));
    cable.cubicTo(QPointF(width * 0.93, y), QPointF(width * 0.93, height * 0.80),
                  QPointF(width - 2, height * 0.97));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(24, 26, 29), nutH * 0.36, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(78, 84, 92), nutH * 0.07, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(cable.translated(0, -nutH * 0.08));

    p.setPen(QPen(outline, 1));
    p.setBrush(metal(nut, 108));
    p.drawRect(nut);
    p.drawLine(QPointF(nut.left(), y - nutH / 6), QPointF(nut.right(), y - nutH / 6));
    p.drawLine(QPointF(nut.left(), y + nutH / 6), QPointF(nut.right(), y + nutH / 6));
    QPainterPath dome(cap.topLeft());
    dome.lineTo(cap.right() - cap.width() * 0.35, cap.top() + cap.height() * 0.12);
    dome.quadTo(cap.right(), cap.center().y(), cap.right() - cap.width() * 0.35,
                cap.bottom() - cap.height() * 0.12);
    dome.lineTo(cap.bottomLeft());
    dome.closeSubpath();
    p.setBrush(metal(cap, 115));
    p.drawPath(dome);
    // Grip ridges of the sealing cap.
    for (qreal f : {0.3, 0.55})
        p.drawLine(QPointF(cap.left() + cap.width() * f, cap.top() + cap.height() * (0.08 + f * 0.1)),
                   QPointF(cap.left() + cap.width() * f, cap.bottom() - cap.height() * (0.08 + f * 0.1)));
}

void drawNamePlate(QPainter &p, const QRectF &plate, const Brand &brand)
{
    p.setPen(QPen(QColor(20, 22, 25), 1));
    p.setBrush(QColor(40, 44, 50));
    p.drawRoundedRect(plate, 3, 3);
    p.fillRect(QRectF(plate.left() + 1, plate.top() + 3, 3, plate.height() - 6), brand.accent);

    const qreal led = plate.height() * 0.12;
    // The glowing LED sits in the plate's top-right corner; its radius is 2.2 times 12 % of the
    // plate's height.
    const QPointF ledCentre(plate.right() - led * 2.2, plate.top() + led * 2.2);
    QRadialGradient glow(ledCentre, led * 2.2);
    glow.setColorAt(0, brand.accent.lighter(130));
    glow.setColorAt(0.45, brand.accent);
    glow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(ledCentre, led * 2.2, led * 2.2);

    // The text starts a quarter of the plate's height from the left and stops one LED diameter
    // short of the right edge.
    const QRectF textArea = plate.adjusted(plate.height() * 0.25, 0, -led * 4.4, 0);
    qreal size = plate.height() * 0.36;
    QFont font = Draw::displayFont(size, QFont::DemiBold, 104);
    // Shrinks in 0.5 px steps until the name fits or the size reaches about 6 px; on a 40 px plate
    // it starts at 14.4 px.
    while (QFontMetricsF(font).horizontalAdvance(brand.device) > textArea.width() && size > 6)
        font = Draw::displayFont(size -= 0.5, QFont::DemiBold, 104);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, brand.device);
}

void drawScrew(QPainter &p, const QPointF &c, qreal r)
{
    p.setPen(QPen(outline, 0.8));
    p.setBrush(QColor(170, 176, 183));
    p.drawEllipse(c, r, r);
    p.drawLine(QPointF(c.x() - r * 0.6, c.y()), QPointF(c.x() + r * 0.6, c.y()));
}

} // namespace

QImage devicePicture(const Brand &brand, int width, int height)
{
    QImage image = Draw::transparentImage(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // For a 400 × 300 image, the body spans x 12 to 284 and y 48 to 222, and the lid covers y 15
    // to 63, overlapping the body's top.
    const QRectF body(width * 0.03, height * 0.16, width * 0.68, height * 0.58);
    const QRectF lid(body.left() - 2, height * 0.05, body.width() + 4, height * 0.16);
    const qreal fittingWidth = body.height() * 0.22;
    // Fittings start 2 px above the body's bottom and are painted before it, so the body hides
    // their upper ends.
    drawFitting(p, body.left() + body.width() * 0.2, body.bottom() - 2, height * 0.97, fittingWidth);
    drawFitting(p, body.left() + body.width() * 0.38, body.bottom() - 2, height * 0.97, fittingWidth);
    drawCableGland(p, body, width, height);

    p.setPen(QPen(outline, 1.2));
    p.setBrush(metal(body));
    p.drawRoundedRect(body, 5, 5);
    p.setBrush(metal(lid, 112));
    p.drawRoundedRect(lid, 4, 4);
    for (qreal x : {lid.left() + lid.height() * 0.6, lid.right() - lid.height() * 0.6})
        drawScrew(p, QPointF(x, lid.center().y()), lid.height() * 0.22);

    drawNamePlate(
        p,
        body.adjusted(body.width() * 0.07, body.height() * 0.16, -body.width() * 0.07, -body.height() * 0.22),
        brand);
    return image;
}
