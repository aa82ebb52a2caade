#pragma once
// One series of a log index on the plot: per pixel column the range of its values as a vertical stroke,
// the columns joined by a line except across a gap. Draws from the decimated index, never row by row,
// so a month of rows paints as fast as an hour. x is milliseconds since 1970 (the logged wall clock as
// UTC). Main thread.
#include "logview/LogIndex.h"

#include <qwt_plot_item.h>

#include <QColor>

#include <memory>
#include <optional>
#include <utility>

class EnvelopeCurve : public QwtPlotItem
{
public:
    EnvelopeCurve(std::shared_ptr<const LogIndex> index, int series, const QString &label,
                  const QColor &color);

    int rtti() const override { return QwtPlotItem::Rtti_PlotUserItem + 1; }
    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;
    QRectF boundingRect() const override;
    QwtGraphic legendIcon(int index, const QSizeF &size) const override;

    int series() const { return seriesIndex; }
    QColor color() const { return lineColor; }
    // Least and greatest value between two times (ms), or nothing when no row lies there.
    std::optional<std::pair<double, double>> valueRange(double fromMs, double toMs, int pixels) const;

private:
    std::shared_ptr<const LogIndex> index;
    int seriesIndex;
    QColor lineColor;
};
