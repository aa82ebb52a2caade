#pragma once
// The viewer's plot: chosen series of a log index against the logged time, at most two units (left and
// right axis), wheel or right-drag zooms the time, left-drag pans it, and the value axes follow what is
// in view. A cursor line follows the mouse; a validation run's recording window is shaded. Main thread.
#include "logview/LogIndex.h"

#include <qwt_plot.h>

#include <QColor>

#include <memory>
#include <optional>

class EnvelopeCurve;
class QwtPlotMarker;
class QwtPlotPicker;
class QwtPlotZoneItem;

class LogPlot : public QwtPlot
{
    Q_OBJECT
public:
    struct Shown
    {
        int series;
        QString label;
        QColor color;
    };

    explicit LogPlot(QWidget *parent = nullptr);

    void setIndex(std::shared_ptr<const LogIndex> index);
    // The series to draw; the first unit goes to the left axis, a second one to the right.
    void show(const QList<Shown> &shown);
    // Units that the shown series take, at most two.
    QStringList units() const;
    void setRecordingWindow(qint64 fromSeconds, qint64 toSeconds, const QString &label);
    void showWholeFile();
    void showRange(double fromSeconds, double toSeconds);
    // Seconds at the view's edges.
    double viewFrom() const;
    double viewTo() const;

    void setCursorAt(double seconds);
    std::optional<double> cursor() const { return cursorSeconds; }
    const QList<EnvelopeCurve *> &curves() const { return shownCurves; }
    // The y axis a series of `unit` is drawn against.
    int axisOfUnit(const QString &unit) const;

signals:
    void cursorMoved(double seconds);

private:
    void fitValueAxes();

    std::shared_ptr<const LogIndex> index;
    QList<EnvelopeCurve *> shownCurves;
    QStringList axisUnits;
    QwtPlotMarker *cursorLine = nullptr;
    QwtPlotZoneItem *recording = nullptr;
    QwtPlotMarker *recordingLabel = nullptr;
    QwtPlotPicker *picker = nullptr;
    std::optional<double> cursorSeconds;
};
