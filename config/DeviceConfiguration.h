#pragma once
// One device's configuration at one moment: who the device is (identity, never counted as a
// difference) and every configuration value by its register map name. A plain value, any thread.
#include "ConfigProblem.h"
#include "registers/RegisterMap.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

struct DeviceIdentity
{
    QString serial;          // the system serial number as shown, at least 7 digits
    qint64 serialNumber = 0; // the same number, written back to holding 112-113 when asked
    QString boardSerial;
    QString firmware;        // version text such as "v4.0.4b7", or "0"
    QString firmwareNumber;  // input 68 as decimal text
    int hardwareEdition = 1; // code 1-4
    int availableModels = 0;
    qint64 additionalModels = 0;
    bool modelLocked = false;

    QString hardwareEditionKey() const
    {
        return QString::fromLatin1(Reg::hardwareEditionKey(hardwareEdition));
    }
    // The edition's name as the catalogue gives it.
    QString hardwareEditionName() const;
    // The correlative model codes this device lets the user choose.
    std::vector<int> offeredModels() const;
};

struct DeviceConfiguration
{
    DeviceIdentity identity;
    QDateTime taken;
    std::map<QString, double> values; // every key of ConfigFields::all

    double value(const char *key) const;
    int code(const char *key) const { return static_cast<int>(value(key)); }

    // Decodes the 200 input registers (indexed by register number); a value the configuration cannot
    // hold (a code out of range, an unknown reference pair) is a problem.
    static std::variant<DeviceConfiguration, ConfigProblem>
    fromInputRegisters(const std::vector<Reg::Word> &regs, const QDateTime &taken);
};
