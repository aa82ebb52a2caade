/*
 * Looks up default graph limits for a measured value in rows read from a semicolon-separated file.
 * read_analog_min_max_csv turns each line into its fields; get_analog_min_max translates the
 * record key, unit system and reference condition into the file's own texts through the registers
 * catalogue, then scans the rows for the first usable match. Only values that are in the ordinary
 * record get a file name or unit here.
 */
#include "AnalogMinMax.h"

#include "catalogue/custom_print.h"
#include "registers/MeasuredValues.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

// The row of a value that the output page shows, or nullptr.
const Reg::MeasuredValue *shownValue(const QString &key)
{
    const Reg::MeasuredValue *row = Reg::measuredValue(key);
    return row && row->isIn(Reg::InRecord::Ordinary) ? row : nullptr;
}

constexpr int usedFieldCount = 5;

} // namespace

QList<QStringList> AnalogMinMax::read_analog_min_max_csv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        custom_print(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
        // An unreadable file gives no rows, so every lookup on them returns the defaults.
        return {};
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QList<QStringList> rows;
    // Every line is kept, even a blank one, which becomes a single empty field and is later passed
    // over as too short.
    while (!in.atEnd())
        rows.append(in.readLine().split(QLatin1Char(';')));
    return rows;
}

QString AnalogMinMax::fileValueName(const QString &key)
{
    const Reg::MeasuredValue *row = shownValue(key);
    return row ? QString::fromLatin1(row->fileName) : QString();
}

QString AnalogMinMax::fileReferenceCondition(const QString &referenceConditions)
{
    const auto condition = Reg::referenceConditionReadBack(referenceConditions);
    return condition ? QString::fromUtf8(condition->fileText) : QString();
}

QString AnalogMinMax::fileUnit(const QString &key, int unitCode)
{
    const Reg::MeasuredValue *row = shownValue(key);
    return row ? Reg::fileUnitText(unitCode, row->unitColumn) : QString();
}

QPair<double, double> AnalogMinMax::get_analog_min_max(const QString &key, int unitCode,
                                                       const QString &referenceConditions) const
{
    const QString name = fileValueName(key);
    const QString condition = fileReferenceCondition(referenceConditions);
    const QString unit = fileUnit(key, unitCode);
    QPair<double, double> limits{defaultMinimum, defaultMaximum};
    // Any part that cannot be translated returns the defaults without scanning, since no row could
    // match it.
    if (name.isEmpty() || condition.isEmpty() || unit.isEmpty())
        return limits;
    for (const QStringList &row : rows_) {
        // Rows with fewer than five fields are passed over; fields beyond the fifth are ignored.
        if (row.size() < usedFieldCount || row.at(0) != name || row.at(1) != condition || row.at(2) != unit)
            continue;
        bool minOk = false;
        bool maxOk = false;
        const double minimum = row.at(3).toDouble(&minOk);
        const double maximum = row.at(4).toDouble(&maxOk);
        // A row that cannot span a graph is skipped, so a later good row (or the defaults) applies.
        if (!minOk || !maxOk || !std::isfinite(minimum) || !std::isfinite(maximum) || minimum >= maximum) {
            custom_print(QStringLiteral("AnalogMinMax.csv: row %1 %2 %3 skipped: limits \"%4\" and \"%5\" "
                                        "are not two finite numbers, minimum below maximum")
                             .arg(name, condition, unit, row.at(3), row.at(4)));
            continue;
        }
        limits = {minimum, maximum};
        break;
    }
    return limits;
}
