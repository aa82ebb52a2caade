/*
 * Draws one series of a shared LogIndex as a per-pixel envelope. The index returns one span per
 * bucket. Each span gives a vertical stroke from min to max where they differ, plus a midpoint,
 * and the midpoints are joined into a polyline that breaks wherever a span is not joined.
 * valueRange walks the same spans to give the value range in view, which LogPlot uses to scale the
 * value axes.
 */
#include "EnvelopeCurve.h"

#include <qwt_graphic.h>
#include <qwt_scale_map.h>

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

EnvelopeCurve::EnvelopeCurve(std::shared_ptr<const LogIndex> logIndex, int series, const QString &label,
                             const QColor &color)
    : QwtPlotItem(QwtText(label)), index(std::move(logIndex)), seriesIndex(series), lineColor(color)
{
    // The curve appears in the legend but is left out of Qwt's autoscaling; LogPlot sets the value
    // axes itself.
    setItemAttribute(QwtPlotItem::Legend, true);
    setItemAttribute(QwtPlotItem::AutoScale, false);
    // Z 20 draws it above the recording zone (5) and its label (6) and below the cursor line (30).
    setZ(20);
}

void EnvelopeCurve::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                         const QRectF &canvasRect) const
{
    // There is one bucket per canvas pixel column, and at least one even for a zero-width canvas.
    // The scale map is in milliseconds; the index works in seconds.
    const int pixels = std::max(1, int(canvasRect.width()));
    const auto spans = index->envelope(seriesIndex, xMap.s1() / 1000.0, xMap.s2() / 1000.0, pixels);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(lineColor, 1.5));
    QPolygonF line;
    // A polyline of a single point would show nothing, so a lone point becomes a small dot.
    const auto flush = [&] {
        if (line.size() == 1) // a lone row between two gaps
            painter->drawEllipse(line.front(), 1.5, 1.5);
        else
            painter->drawPolyline(line);
        line.clear();
    };
    for (const LogIndex::Span &s : spans) {
        const double x = xMap.transform(s.seconds * 1000.0);
        const double top = yMap.transform(double(s.max));
        const double bottom = yMap.transform(double(s.min));
        // A span not joined to the previous one starts a new line, so gaps stay open.
        if (!s.joined && !line.isEmpty())
            flush();
        if (s.min != s.max)
            painter->drawLine(QPointF(x, top), QPointF(x, bottom));
        line << QPointF(x, (top + bottom) / 2);
    }
    if (!line.isEmpty())
        flush();
    painter->restore();
}

QRectF EnvelopeCurve::boundingRect() const
{
    return QRectF(QPointF(index->origin * 1000.0, 0), QPointF(index->last * 1000.0, 1)).normalized();
}

QwtGraphic EnvelopeCurve::legendIcon(int, const QSizeF &size) const
{
    return defaultIcon(lineColor, size);
}

std::optional<std::pair<double, double>> EnvelopeCurve::valueRange(double fromMs, double toMs,
                                                                   int pixels) const
{
    const auto spans = index->envelope(seriesIndex, fromMs / 1000.0, toMs / 1000.0, pixels);
    std::optional<std::pair<double, double>> range;
    for (const LogIndex::Span &s : spans) {
        // A span starting up to one bucket before fromMs still overlaps the view. With
        // bucketSeconds 10 and fromMs 100000, a span at 91 s counts and one at 89 s is skipped.
        if (s.seconds * 1000.0 < fromMs - 1000.0 * index->bucketSeconds || s.seconds * 1000.0 > toMs)
            continue; // the buckets added beyond the view's edges
        const double lo = s.min;
        const double hi = s.max;
        range = range ? std::make_pair(std::min(range->first, lo), std::max(range->second, hi))
                      : std::make_pair(lo, hi);
    }
    return range;
}
