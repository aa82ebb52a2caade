/*
 * Wraps a Qwt plot with a single curve in a margin-free layout and turns auto-replot off, so
 * setLine and setYRange each redraw explicitly, once. The x axis scales itself to the data; the y
 * axis only moves when setYRange is called. The read-back accessors report the curve's points, the
 * title and the y axis interval.
 */
#include "LinePlot.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr int tickLabelPixels = 20;
}

LinePlot::LinePlot(const QColor &lineColor, QWidget *parent) : QWidget(parent), plot(new QwtPlot(this))
{
    plot->setAutoReplot(false);
    plot->setContextMenuPolicy(Qt::NoContextMenu);
    plot->canvas()->setContextMenuPolicy(Qt::NoContextMenu);
    QFont tickFont = plot->axisFont(QwtPlot::xBottom);
    tickFont.setPixelSize(tickLabelPixels);
    plot->setAxisFont(QwtPlot::xBottom, tickFont);
    plot->setAxisFont(QwtPlot::yLeft, tickFont);
    plot->setAxisAutoScale(QwtPlot::xBottom, true);

    curve = new QwtPlotCurve;
    curve->setPen(QPen(lineColor, 1.0));
    // Thousands of points land on a few hundred pixel columns: skip the ones that add nothing.
    curve->setPaintAttribute(QwtPlotCurve::FilterPoints, true);
    curve->attach(plot);

    // The plot's own least size (its axes' whole scale) would push the page below a laptop screen's fold;
    // the graph shrinks instead.
    plot->setMinimumSize(240, 160);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot);
}

void LinePlot::setLine(const QVector<double> &x, const QVector<double> &y)
{
    curve->setSamples(x, y);
    plot->replot();
}

void LinePlot::setTitle(const QString &title)
{
    plot->setTitle(title);
}

void LinePlot::setYRange(double min, double max, double margin)
{
    // For example min 0, max 100 and margin 0.05 pad 5 on each side, giving an axis from -5 to
    // 105.
    const double pad = (max - min) * margin;
    plot->setAxisScale(QwtPlot::yLeft, min - pad, max + pad);
    plot->replot();
}

void LinePlot::setYRange(double min, double max)
{
    setYRange(min, max, automaticMargin());
}

double LinePlot::automaticMargin() const
{
    // A canvas not laid out yet may report no height; at least 1 keeps the root defined. A
    // 400-pixel canvas gives 1/20 = 5 %, 100 pixels or fewer give 10 %, 2500 or more give 2 %.
    const int height = std::max(1, plot->canvas()->height());
    return std::clamp(1.0 / std::sqrt(static_cast<double>(height)), 0.02, 0.1);
}

QString LinePlot::title() const
{
    return plot->title().text();
}

QPair<double, double> LinePlot::yRange() const
{
    // The interval includes the padding that setYRange added.
    const QwtInterval interval = plot->axisScaleDiv(QwtPlot::yLeft).interval();
    return {interval.minValue(), interval.maxValue()};
}

int LinePlot::pointCount() const
{
    return static_cast<int>(curve->dataSize());
}

QPointF LinePlot::point(int index) const
{
    return curve->sample(static_cast<size_t>(index));
}
