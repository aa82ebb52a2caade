#pragma once
// The table of default graph limits "AnalogMinMax.csv": rows of ";"-separated text fields (value name,
// reference condition, unit, minimum, maximum), read once and searched in file order. Immutable after
// construction; main thread.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class AnalogMinMax
{
public:
    static constexpr double defaultMinimum = -10.0;
    static constexpr double defaultMaximum = 60.0;

    AnalogMinMax() = default;
    explicit AnalogMinMax(QList<QStringList> rows) : rows_(std::move(rows)) {}

    // Every row of the file as its text fields; empty (with a console line) when the file cannot be read.
    static QList<QStringList> read_analog_min_max_csv(const QString &path);

    // (minimum, maximum) of the graph of a measured value, given its record key, the record's unit system
    // (1..4) and its reference condition text ("[15:0]", ...). The first row whose name, reference
    // condition and unit all match and whose limits are finite numbers with minimum < maximum gives the
    // pair; matching rows without such limits are skipped with a console line. Without one it is (-10, 60).
    QPair<double, double> get_analog_min_max(const QString &key, int unitCode,
                                             const QString &referenceConditions) const;

    // The names the file uses for a record key, a reference condition text and a unit; empty when unknown.
    static QString fileValueName(const QString &key);
    static QString fileReferenceCondition(const QString &referenceConditions);
    static QString fileUnit(const QString &key, int unitCode);

    const QList<QStringList> &rows() const { return rows_; }

private:
    QList<QStringList> rows_;
};
