/*
 * Picks the column list of a file from its row length. It compares the cell count with the three
 * known arrangements, built from the device's value and parameter lists, and keeps the first that
 * matches. Units come from the measured-value registry, and only pressure under unit systems 1 and
 * 2 gets a factor.
 */
#include "LogLayout.h"

#include "catalogue/Defines.h"
#include "device/LogFormatter.h"
#include "registers/MeasuredValues.h"

namespace {

const QString PressureKey = QStringLiteral("Pressure");

bool metricPressure(int unitSystem)
{
    // Under these two systems pressure gets the factor 0.01, so a logged 101325 reads as 1013.25.
    return unitSystem == 1 || unitSystem == 2;
}

} // namespace

LogLayout LogLayout::forCellCount(int cells)
{
    const QStringList &params = LogFormatter::outputParamsLog();
    LogLayout layout;
    // Date and time make the 2. A count matching no arrangement leaves Kind::Unknown with no keys.
    if (cells == 2 + Defines::outputValues.size() + params.size()) {
        layout.fileKind = Kind::Ordinary;
        layout.columnKeys = Defines::outputValues + params;
    } else if (cells == 2 + LogFormatter::validationValueKeys().size() + params.size()) {
        layout.fileKind = Kind::Validation;
        layout.columnKeys = LogFormatter::validationValueKeys() + params;
    } else if (cells == 2 + Defines::velRawValues.size()) {
        layout.fileKind = Kind::Raw;
        layout.columnKeys = Defines::velRawValues;
    }
    // indexOf gives -1 when there is no "Unit" key, and always for Unknown, whose key list is
    // empty.
    if (layout.fileKind != Kind::Raw)
        layout.unitCell = layout.columnKeys.indexOf(QStringLiteral("Unit"));
    return layout;
}

QString LogLayout::unitOf(int column, int unitSystem) const
{
    if (fileKind == Kind::Raw || column < 0 || column >= columnKeys.size())
        return {};
    // A key unknown to the registry gets an empty unit, the same as a value without one.
    const Reg::MeasuredValue *value = Reg::measuredValue(columnKeys[column]);
    if (!value)
        return {};
    return Reg::unitText(unitSystem, value->unitColumn);
}

double LogLayout::scaleOf(int column, int unitSystem) const
{
    const bool pressure = fileKind != Kind::Raw && column >= 0 && column < columnKeys.size() &&
                          columnKeys[column] == PressureKey;
    return pressure && metricPressure(unitSystem) ? 0.01 : 1.0;
}
