#include "AnalogMinMax.h"

#include "Defines.h"
#include "custom_print.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <cmath>

namespace {

// File names of the measured values, in the order of Defines::outputValues.
const QStringList fileValueNames{
    "HHV", "LHV", "WI", "netWI", "Density", "Relative_Density", "Compressibility", "AFR", "MN",
    "CO2", "H2",  "N2", "O2",    "H2S",     "Temperature",      "Pressure"};

// File unit texts: row = unit system 1..4 minus one, column as in Defines::unitsVal.
const QList<QStringList> fileUnits{
    {"MJ/m3", "mbar", "kg/m3", "degC", "_", "_", "m³", "vol %", "%", "ppm"},
    {"kWh/m3", "mbar", "kg/m3", "degC", "_", "_", "m³", "vol %", "%", "ppm"},
    {"BTU(IT)/scf", "psi", "lb/scf", "degF", "_", "_", "m³", "vol %", "%", "ppm"},
    {"therm(U.S)/scf", "psi", "lb/scf", "degF", "_", "_", "m³", "vol %", "%", "ppm"}};

const QHash<QString, QString> fileReferenceConditions{
    {"[0:0]", "00/00"},           {"[15:0]", "15/00"},        {"[25:0]", "25/00"},
    {"[15:15]", "15/15"},         {"[20:20]", "20/20"},       {"[25:20]", "25/20"},
    {"[60:14.696]", "60/14.696"}, {"[60:14.65]", "60/14.65"}, {"[60:14.73]", "60/14.73"},
    {"[60:15.025]", "60/15.025"}};

constexpr int usedFieldCount = 5;

} // namespace

QList<QStringList> AnalogMinMax::read_analog_min_max_csv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        custom_print(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
        return {};
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QList<QStringList> rows;
    while (!in.atEnd())
        rows.append(in.readLine().split(QLatin1Char(';')));
    return rows;
}

QString AnalogMinMax::fileValueName(const QString &key)
{
    const int index = Defines::outputValues.indexOf(key);
    return index < 0 ? QString() : fileValueNames.at(index);
}

QString AnalogMinMax::fileReferenceCondition(const QString &referenceConditions)
{
    return fileReferenceConditions.value(referenceConditions);
}

QString AnalogMinMax::fileUnit(const QString &key, int unitCode)
{
    const int index = Defines::outputValues.indexOf(key);
    if (index < 0 || unitCode < 1 || unitCode > fileUnits.size())
        return {};
    return fileUnits.at(unitCode - 1).at(Defines::unitsVal.at(index));
}

QPair<double, double> AnalogMinMax::get_analog_min_max(const QString &key, int unitCode,
                                                       const QString &referenceConditions) const
{
    const QString name = fileValueName(key);
    const QString condition = fileReferenceCondition(referenceConditions);
    const QString unit = fileUnit(key, unitCode);
    QPair<double, double> limits{defaultMinimum, defaultMaximum};
    if (name.isEmpty() || condition.isEmpty() || unit.isEmpty())
        return limits;
    for (const QStringList &row : rows_) {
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
