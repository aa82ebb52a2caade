/*
 * Turns a report's parameter cells into the certificate's words. valueOf sends the Unit and
 * ReferenceConditions columns to decoders of register codes. Every other column is matched against
 * the catalogue keys that column may hold, either as the key itself or as a text the catalogue
 * maps back to a key, and is then translated into the catalogue's current language. unitOf takes a
 * value's unit from its unit column under the file's unit system. A cell that matches nothing is
 * returned unchanged.
 */
#include "ParameterText.h"

#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "registers/MeasuredValues.h"
#include "text/CsvDialect.h"

namespace {

// Marks where a hardware-bound model key takes the name of a hardware edition.
const QString HardwarePlaceholder = QStringLiteral("$HW_NAME$");

// Correlative models, the hardware-bound one once per hardware edition.
QStringList modelKeys()
{
    // A key without the placeholder is kept as it is. A bound key is replaced by one key per
    // edition and is not kept itself, so with two editions one bound key becomes two entries.
    QStringList keys;
    for (const QString &key : Defines::models) {
        if (!key.contains(HardwarePlaceholder)) {
            keys << key;
            continue;
        }
        // The copy is needed because the placeholder must stay in `key` for the next edition's
        // replacement.
        for (const QString &edition : Defines::hardwareModels)
            keys << QString(key).replace(HardwarePlaceholder, edition);
    }
    return keys;
}

// The catalogue keys a parameter column's cells can be texts of.
QStringList keysOf(const QString &key)
{
    // Columns not named here get an empty list, so only a cell that is already one of the column's
    // keys, or a text the catalogue finds among no keys, can be renamed.
    if (key == QLatin1String("CorrelativeModel"))
        return modelKeys();
    if (key == QLatin1String("MNModel"))
        return Defines::methane_number;
    if (key == QLatin1String("VeldrinOnxHardwareModel"))
        return Defines::hardwareModels;
    if (key == QLatin1String("4-20mAOutputParameter"))
        return Defines::analogOutputValues;
    if (key == QLatin1String("ModbusMovingAverage") || key == QLatin1String("4-20mAMovingAverage"))
        return Defines::averageTypes2;
    return {};
}

// As the settings list names it.
QString unitSystemName(const QString &cell)
{
    // A cell that is not a number, or whose code is not a known unit system, is returned as it
    // stands. Otherwise the result is the system's heating, pressure, density and temperature
    // names joined by ", ".
    bool ok = false;
    const auto system = Reg::unitSystem(cell.toInt(&ok));
    if (!ok || !system)
        return cell;
    return QStringList{QString::fromUtf8(system->heating), QString::fromUtf8(system->pressure),
                       QString::fromUtf8(system->density), QString::fromUtf8(system->temperature)}
        .join(QStringLiteral(", "));
}

// "[15:15]", or "[60:14,696]" in the semicolon format.
QString referenceConditionName(const QString &cell)
{
    // withDecimalPoint is applied before the lookup, so a cell written in the semicolon format
    // with a decimal comma matches the same condition as one with a point.
    const auto condition = Reg::referenceConditionReadBack(CsvDialect::withDecimalPoint(cell));
    return condition ? QString::fromUtf8(condition->text) : cell;
}

} // namespace

QString ParameterText::unitOf(const QString &valueKey, int unitCode)
{
    const Reg::MeasuredValue *value = Reg::measuredValue(valueKey);
    // Empty for an unknown value column or an unknown unit-system code.
    if (!value || !Reg::unitSystem(unitCode))
        return {};
    // Only the MJ and kWh systems count as metric here. For those a pressure-column value is given
    // in Pa rather than the system's own pressure text.
    const bool metric = unitCode == Reg::UnitCode::MJ || unitCode == Reg::UnitCode::kWh;
    if (value->unitColumn == Reg::UnitColumn::Pressure && metric)
        return QStringLiteral("Pa");
    return Reg::unitText(unitCode, value->unitColumn);
}

QString ParameterText::labelKey(const QString &key)
{
    // The Unit column's label comes from CertUnitSystem; every other column is its own label key.
    return key == QLatin1String("Unit") ? QStringLiteral("CertUnitSystem") : key;
}

QString ParameterText::valueOf(const QString &key, const QString &cell) const
{
    if (key == QLatin1String("Unit"))
        return unitSystemName(cell);
    if (key == QLatin1String("ReferenceConditions"))
        return referenceConditionName(cell);
    // Some columns hold the key itself (the methane number model), others its text.
    const QStringList keys = keysOf(key);
    // A cell the catalogue cannot place among the column's keys yields an empty key and is shown
    // unchanged.
    const QString nameKey = keys.contains(cell) ? cell : language.keyOfText(cell, keys);
    return nameKey.isEmpty() ? cell : language.translate(nameKey);
}
