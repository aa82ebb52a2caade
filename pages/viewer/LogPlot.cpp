/*
 * A QwtPlot over a LogIndex whose x axis is milliseconds since 1970, drawn in UTC. show() replaces
 * the envelope curves: the first unit goes to the left axis, a second to the right, and series of
 * any further unit are dropped. fitValueAxes then sets each value axis to its curves' range in
 * view plus a margin. It runs again, queued, whenever the time axis changes by zoom, pan or
 * showRange. setIndex clears the curves, the recording zone and the cursor before showing the
 * whole file, and mouse moves place the cursor line and emit cursorMoved in seconds.
 */
#include "LogPlot.h"

#include "EnvelopeCurve.h"

#include <qwt_date.h>
#include <qwt_date_scale_draw.h>
#include <qwt_date_scale_engine.h>
#include <qwt_legend.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_zoneitem.h>
#include <qwt_scale_widget.h>

#include <algorithm>

namespace {

// This is the share of the visible value range added below and above each value axis.
constexpr double Margin = 0.05;

} // namespace

LogPlot::LogPlot(QWidget *parent) : QwtPlot(parent)
{
    setCanvasBackground(Qt::white);
    auto *canvas = qobject_cast<QwtPlotCanvas *>(this->canvas());
    canvas->setFrameStyle(QFrame::NoFrame);
    // The logged wall clock, shown as it was written.
    auto *dates = new QwtDateScaleDraw(Qt::UTC);
    dates->setDateFormat(QwtDate::Second, QStringLiteral("HH:mm:ss\nyyyy-MM-dd"));
    dates->setDateFormat(QwtDate::Minute, QStringLiteral("HH:mm\nyyyy-MM-dd"));
    dates->setDateFormat(QwtDate::Hour, QStringLiteral("HH:mm\nyyyy-MM-dd"));
    dates->setDateFormat(QwtDate::Day, QStringLiteral("yyyy-MM-dd"));
    setAxisScaleDraw(xBottom, dates);
    // The engine uses the same UTC time spec as the scale draw, so ticks fall on the logged
    // clock's whole units.
    setAxisScaleEngine(xBottom, new QwtDateScaleEngine(Qt::UTC));
    enableAxis(yRight, false);
    insertLegend(new QwtLegend, QwtPlot::TopLegend);

    auto *grid = new QwtPlotGrid;
    grid->setMajorPen(QColor(220, 220, 220), 0, Qt::DotLine);
    grid->attach(this);

    // Zoom and pan act on time only; the value axes are left to fitValueAxes.
    auto *magnifier = new QwtPlotMagnifier(canvas);
    magnifier->setAxisEnabled(yLeft, false);
    magnifier->setAxisEnabled(yRight, false);
    auto *panner = new QwtPlotPanner(canvas);
    panner->setAxisEnabled(yLeft, false);
    panner->setAxisEnabled(yRight, false);

    cursorLine = new QwtPlotMarker;
    cursorLine->setLineStyle(QwtPlotMarker::VLine);
    cursorLine->setLinePen(QColor(80, 80, 80), 1, Qt::DashLine);
    cursorLine->setZ(30);
    cursorLine->setVisible(false);
    cursorLine->attach(this);

    // A tracker picker with no rubber band reports every mouse move over the canvas. x arrives in
    // milliseconds, while the cursor is kept in seconds.
    picker = new QwtPlotPicker(xBottom, yLeft, QwtPicker::NoRubberBand, QwtPicker::AlwaysOff, canvas);
    picker->setStateMachine(new QwtPickerTrackerMachine);
    connect(picker, qOverload<const QPointF &>(&QwtPlotPicker::moved), this,
            [this](const QPointF &p) { setCursorAt(p.x() / 1000.0); });

    // After the axes are laid out, not inside that: the value axes follow the new time range.
    connect(axisWidget(xBottom), &QwtScaleWidget::scaleDivChanged, this, &LogPlot::fitValueAxes,
            Qt::QueuedConnection);
}

void LogPlot::setIndex(std::shared_ptr<const LogIndex> newIndex)
{
    // The old curves, which hold the old index, are deleted before the index changes; then the old
    // file's recording window and cursor go too.
    show({});
    index = std::move(newIndex);
    if (recording) {
        recording->detach();
        recordingLabel->detach();
        delete recording;
        delete recordingLabel;
        recording = nullptr;
        recordingLabel = nullptr;
    }
    cursorSeconds.reset();
    cursorLine->setVisible(false);
    showWholeFile();
}

void LogPlot::show(const QList<Shown> &shown)
{
    for (EnvelopeCurve *curve : shownCurves) {
        curve->detach();
        delete curve;
    }
    shownCurves.clear();
    axisUnits.clear();
    // Units are taken in the order of the series. For example, units A, B, A, C give curves for
    // the first three, C is skipped, and the right axis shows B.
    for (const Shown &s : shown) {
        const QString &unit = index->series[std::size_t(s.series)].unit;
        if (!axisUnits.contains(unit)) {
            if (axisUnits.size() == 2)
                continue;
            axisUnits << unit;
        }
        auto *curve = new EnvelopeCurve(index, s.series, s.label, s.color);
        curve->setYAxis(axisOfUnit(unit));
        curve->attach(this);
        shownCurves << curve;
    }
    setAxisTitle(yLeft, axisUnits.value(0));
    setAxisTitle(yRight, axisUnits.value(1));
    // The right axis is shown only when a second unit is in use.
    enableAxis(yRight, axisUnits.size() == 2);
    fitValueAxes();
}

QStringList LogPlot::units() const
{
    return axisUnits;
}

int LogPlot::axisOfUnit(const QString &unit) const
{
    // Any unit not at position 1, including one not shown, maps to the left axis.
    return axisUnits.indexOf(unit) == 1 ? yRight : yLeft;
}

void LogPlot::setRecordingWindow(qint64 fromSeconds, qint64 toSeconds, const QString &label)
{
    // The zone and its label are created on first use and reused afterwards; setIndex deletes
    // them.
    if (!recording) {
        recording = new QwtPlotZoneItem;
        recording->setOrientation(Qt::Vertical);
        recording->setBrush(QColor(40, 215, 145, 40)); // the action green, faint
        recording->setPen(QColor(40, 215, 145), 1);
        recording->setZ(5);
        recording->attach(this);
        recordingLabel = new QwtPlotMarker;
        recordingLabel->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
        recordingLabel->setZ(6);
        recordingLabel->attach(this);
    }
    recording->setInterval(fromSeconds * 1000.0, toSeconds * 1000.0);
    recordingLabel->setLabel(QwtText(label));
    recordingLabel->setXValue(fromSeconds * 1000.0);
    replot();
    // fitValueAxes puts the label at the top of the left axis.
    fitValueAxes();
}

void LogPlot::showWholeFile()
{
    // With no index or an empty one, the view is left as it is.
    if (!index || index->empty())
        return;
    // Adds 1 % of the file's span on each side, using a span of at least 60 s. A 10-second file
    // gets 0.6 s per side; a one-hour file gets 36 s.
    const double span = std::max<double>(60, double(index->last - index->origin));
    showRange(index->origin - span * 0.01, index->last + span * 0.01);
}

void LogPlot::showRange(double fromSeconds, double toSeconds)
{
    setAxisScale(xBottom, fromSeconds * 1000.0, toSeconds * 1000.0);
    replot();
}

double LogPlot::viewFrom() const
{
    return axisScaleDiv(xBottom).lowerBound() / 1000.0;
}

double LogPlot::viewTo() const
{
    return axisScaleDiv(xBottom).upperBound() / 1000.0;
}

void LogPlot::setCursorAt(double seconds)
{
    cursorSeconds = seconds;
    cursorLine->setXValue(seconds * 1000.0);
    cursorLine->setVisible(true);
    replot();
    emit cursorMoved(seconds);
}

void LogPlot::fitValueAxes()
{
    // For each axis this takes the union of valueRange over that axis's curves in the visible
    // time. An axis with no rows in view keeps its scale.
    const double from = axisScaleDiv(xBottom).lowerBound();
    const double to = axisScaleDiv(xBottom).upperBound();
    const int pixels = std::max(1, canvas()->width());
    bool changed = false;
    for (const int axis : {int(yLeft), int(yRight)}) {
        std::optional<std::pair<double, double>> range;
        for (const EnvelopeCurve *curve : shownCurves) {
            const auto r = curve->yAxis() == axis ? curve->valueRange(from, to, pixels) : std::nullopt;
            if (r)
                range = range ? std::make_pair(std::min(range->first, r->first),
                                               std::max(range->second, r->second))
                              : *r;
        }
        if (!range)
            continue;
        // The pad is 5 % of the range, but at least 1e-6 plus 0.1 % of the lower value, so a flat
        // series still gets a span. A constant 400 gives a pad of 0.400001 and an axis from
        // 399.599999 to 400.400001.
        const double pad =
            std::max(std::abs(range->second - range->first) * Margin, 1e-6 + std::abs(range->first) * 1e-3);
        const double lo = range->first - pad;
        const double hi = range->second + pad;
        const QwtScaleDiv &now = axisScaleDiv(axis);
        // Only a scale that differs is set, and only then does the plot redraw.
        if (now.lowerBound() != lo || now.upperBound() != hi) {
            setAxisScale(axis, lo, hi);
            changed = true;
        }
    }
    if (changed)
        replot();
    // The label stays at the top of the value axis, known once the axes are laid out again.
    const double top = axisScaleDiv(yLeft).upperBound();
    if (recordingLabel && recordingLabel->yValue() != top) {
        recordingLabel->setYValue(top);
        replot();
    }
}
