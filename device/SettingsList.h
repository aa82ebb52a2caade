#pragma once
// The settings snapshot taken once after each accepted login: 23 values in a fixed order, read by the
// configuration form. Immutable once taken; copied out under the client's settings lock.
#include "Record.h"

#include <vector>

using SettingsList = std::vector<RecordValue>;

// Positions in a SettingsList.
namespace SettingsIndex {
enum : int
{
    DeviceTime = 0,           // text, as "VeldrinOnxTime"
    DeviceDate,               // text, as "VeldrinOnxDate"
    CorrelativeModel,         // text
    ReferenceConditions,      // text, "[a:b]"
    UnitCode,                 // whole number
    ModbusAddress,            // text
    ModbusMovingAverage,      // text
    ModbusMovingAverageCount, // whole number
    AnalogMovingAverage,      // text
    AnalogMovingAverageCount, // whole number
    AnalogOutputParameter,    // text
    Equivalent4mA,            // real, rounded to 5 decimals
    Equivalent20mA,           // real, rounded to 5 decimals
    DAC4mA,                   // whole number
    DAC20mA,                  // whole number
    AvailableModels,          // whole number, input register 72
    AdditionalModels,         // whole number, input registers 80-81 truncated
    AvgGranularity,           // whole number
    MNModel,                  // text
    SerialNumber,             // text, at least 7 digits
    FirmwareNumber,           // text, such as "404"
    FlagWord1,                // whole number
    FlagWord2,                // whole number
    Count
};
} // namespace SettingsIndex
