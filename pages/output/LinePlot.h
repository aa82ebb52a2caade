#pragma once
// A live line plot: one line replaced as a whole from x and y lists, a title and a vertical range.
// The mouse never changes the view: no zoom, no pan, no context menu; x follows the data.
// Main thread only.
#include <QPair>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QWidget>

class QColor;
class QwtPlot;
class QwtPlotCurve;

class LinePlot : public QWidget
{
    Q_OBJECT
public:
    explicit LinePlot(const QColor &lineColor, QWidget *parent = nullptr);

    // Replaces the line and redraws it at once.
    void setLine(const QVector<double> &x, const QVector<double> &y);
    void setTitle(const QString &title);
    // Vertical range [min, max] widened by `margin` times its span on each side; redrawn at once.
    void setYRange(double min, double max, double margin);
    // Same with the plot's own margin, which shrinks as the plot grows taller (2 % to 10 %).
    void setYRange(double min, double max);

    QString title() const;
    QPair<double, double> yRange() const;
    int pointCount() const;
    QPointF point(int index) const;

private:
    double automaticMargin() const;

    QwtPlot *plot = nullptr;
    QwtPlotCurve *curve = nullptr;
};
