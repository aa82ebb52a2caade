/*
 * Lays two device configurations side by side. Four identity rows are always produced (serial,
 * board serial, firmware and hardware edition), while a value row is added only when
 * ConfigFields::same finds the two values different. Each side's unit and shown value are worked
 * out from that side's own unit-system and analog-output codes.
 */
#include "ConfigComparison.h"

#include "registers/ParameterRecord.h"

#include "ConfigFields.h"

QString ConfigComparison::unitText(const DeviceConfiguration &c, const QString &key)
{
    // The unit hangs on both the unit system and the analog output parameter of the same
    // configuration, so the two sides can differ.
    return ConfigFields::unitOf(key, c.code(ConfigFields::Unit), c.code(ConfigFields::AnalogOutputParameter));
}

namespace {

std::vector<ConfigRow> identityRows(const DeviceIdentity &l, const DeviceIdentity &r)
{
    // Identity rows carry no unit, and their order here is the order in which they are shown.
    return {{Reg::SerialNumberKey, {}, l.serial, r.serial},
            {"OnxBoardSerial", {}, l.boardSerial, r.boardSerial},
            {"FirmwareVersion", {}, l.firmware, r.firmware},
            {"VeldrinOnxHardwareModel", {}, l.hardwareEditionName(), r.hardwareEditionName()}};
}

} // namespace

QString ConfigComparison::valueText(const DeviceConfiguration &config, const QString &key)
{
    // A key the configuration does not hold gives empty text rather than a number.
    const auto it = config.values.find(key);
    if (it == config.values.end())
        return {};
    return ConfigFields::shownValue(key, it->second, config.identity.hardwareEdition);
}

ConfigComparison ConfigComparison::compare(const DeviceConfiguration &left, const DeviceConfiguration &right)
{
    ConfigComparison result;
    result.identity = identityRows(left.identity, right.identity);
    // Differences follow the order of ConfigFields::all.
    for (const ConfigFields::Field &f : ConfigFields::all) {
        const QString key = QString::fromLatin1(f.key);
        if (ConfigFields::same(key, left.value(f.key), right.value(f.key)))
            continue;
        const QString leftUnit = unitText(left, key);
        const QString rightUnit = unitText(right, key);
        // When the two sides use different units, both are kept with the left one first, so values
        // in different units are never shown as if they shared one.
        const QString unit =
            leftUnit == rightUnit ? leftUnit : QStringLiteral("%1 | %2").arg(leftUnit, rightUnit);
        result.differences.push_back({key, unit, valueText(left, key), valueText(right, key)});
    }
    return result;
}
