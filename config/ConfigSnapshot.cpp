/*
 * Builds the settings list the configuration form is filled from, taking configuration values from
 * `values` and the clock, availability, firmware and model lock from `device`; the serial alone
 * comes from `values`.
 */
#include "ConfigSnapshot.h"

#include "ConfigFields.h"
#include "catalogue/Language.h"

namespace ConfigSnapshot {

SettingsList fromConfiguration(const DeviceConfiguration &values, const DeviceConfiguration &device,
                               const Language &language)
{
    namespace F = ConfigFields;
    // Coded fields become the translated meaning of their code, while whole stores the raw code as
    // an integer record.
    const auto text = [&](const char *key) {
        return language.translate(F::meaningOf(QString::fromLatin1(key), values.code(key)));
    };
    const auto whole = [&](const char *key) { return RecordValue(qint64(values.code(key))); };
    // A reference code without a known condition leaves an empty string.
    const auto reference = Reg::referenceCondition(values.code(F::ReferenceConditions));
    const DeviceIdentity &id = device.identity;
    SettingsList s(SettingsIndex::Count);
    // Time and date are those at which the device was read.
    s[SettingsIndex::DeviceTime] = device.taken.toString(QStringLiteral("HH:mm:ss"));
    s[SettingsIndex::DeviceDate] = device.taken.toString(QStringLiteral("yyyy.MM.dd"));
    s[SettingsIndex::CorrelativeModel] = text(F::CorrelativeModel);
    s[SettingsIndex::ReferenceConditions] = reference ? QString::fromLatin1(reference->readBack) : QString();
    s[SettingsIndex::UnitCode] = whole(F::Unit);
    s[SettingsIndex::ModbusAddress] = QString::number(values.code(F::ModbusAddress));
    s[SettingsIndex::ModbusMovingAverage] = text(F::ModbusMovingAverage);
    s[SettingsIndex::ModbusMovingAverageCount] = whole(F::ModbusMovingAverageCount);
    s[SettingsIndex::AnalogMovingAverage] = text(F::AnalogMovingAverage);
    s[SettingsIndex::AnalogMovingAverageCount] = whole(F::AnalogMovingAverageCount);
    s[SettingsIndex::AnalogOutputParameter] = text(F::AnalogOutputParameter);
    s[SettingsIndex::Equivalent4mA] = values.value(F::Equivalent4mA);
    s[SettingsIndex::Equivalent20mA] = values.value(F::Equivalent20mA);
    s[SettingsIndex::DAC4mA] = whole(F::DAC4mA);
    s[SettingsIndex::DAC20mA] = whole(F::DAC20mA);
    s[SettingsIndex::AvailableModels] = qint64(id.availableModels);
    s[SettingsIndex::AdditionalModels] = id.additionalModels;
    s[SettingsIndex::AvgGranularity] = whole(F::AvgGranularity);
    // The MN model's meaning is stored untranslated, unlike the other coded fields.
    s[SettingsIndex::MNModel] = F::meaningOf(QString::fromLatin1(F::MNModel), values.code(F::MNModel));
    s[SettingsIndex::SerialNumber] = values.identity.serial;
    s[SettingsIndex::FirmwareNumber] = id.firmwareNumber;
    // Only the model lock bit can be set in the first flag word; the second is always zero.
    s[SettingsIndex::FlagWord1] = qint64(id.modelLocked ? Reg::Bits::ModelLocked : 0);
    s[SettingsIndex::FlagWord2] = qint64(0);
    return s;
}

} // namespace ConfigSnapshot
