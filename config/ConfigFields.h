#pragma once
// The configuration values a file holds: every value that the configuration form and the 4-20 mA
// calibration can write, under the register map's names, with where the device reports it, its valid
// range and its unit. The system serial is part of the identity (DeviceIdentity), not of this list.
#include <QString>

#include <array>

namespace ConfigFields {

enum class Encoding
{
    Word,      // one input register
    Real,      // input register pair, low half first, rounded to 5 decimals
    WholeReal, // input register pair holding a whole number
    Reference  // the reference condition, reported as two values (input 21-24)
};

struct Field
{
    const char *key;
    int input; // first input register of the read-back
    Encoding encoding;
    double min;
    double max;
};

constexpr const char *Unit = "Unit";
constexpr const char *ReferenceConditions = "ReferenceConditions";
constexpr const char *ModbusMovingAverage = "ModbusMovingAverage";
constexpr const char *ModbusMovingAverageCount = "ModbusMovingAverageCount";
constexpr const char *AnalogMovingAverage = "4-20mAMovingAverage";
constexpr const char *AnalogMovingAverageCount = "4-20mAMovingAverageCount";
constexpr const char *CorrelativeModel = "CorrelativeModel";
constexpr const char *MNModel = "MNModel";
constexpr const char *AnalogOutputParameter = "4-20mAOutputParameter";
constexpr const char *Equivalent4mA = "4mAEquivalent";
constexpr const char *Equivalent20mA = "20mAEquivalent";
constexpr const char *AvgGranularity = "AvgGranularity";
constexpr const char *ModbusAddress = "VeldrinOnxModbusAddress";
constexpr const char *DAC4mA = "4mACalibrationCounter";
constexpr const char *DAC20mA = "20mACalibrationCounter";

extern const std::array<Field, 15> all;

// nullptr for a key that is not a configuration value.
const Field *find(const QString &key);

// The unit a value is given in, for the unit system `unitCode` and analog output `analogCode`; empty
// for codes, counts and plain numbers.
QString unitOf(const QString &key, int unitCode, int analogCode);

// What a coded value stands for (a catalogue key or a fixed text), or empty for plain numbers and codes
// outside their range.
QString meaningOf(const QString &key, int value);
// The meaning as a person reads it: a catalogue key translated, a model's name with the hardware name
// of `hardwareEdition` filled in.
QString shownMeaning(const QString &key, int value, int hardwareEdition);
// The name of correlative model `code` on a device of `hardwareEdition`, translated.
QString modelName(int code, int hardwareEdition);

// The name a person reads for a value or an identity field (a register map name), translated as the
// form titles it; the name itself where the catalogue has none.
QString shownName(const QString &key);
// A value of `key` as a person reads it: the number, and what a code stands for in brackets.
QString shownValue(const QString &key, double value, int hardwareEdition);

// Two values of `key` count as equal (reals allow the rounding of a single-precision register).
bool same(const QString &key, double a, double b);

} // namespace ConfigFields
