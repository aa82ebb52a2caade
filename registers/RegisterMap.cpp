/*
 * Constant tables for the device registers: holding entries with protection and read-back, unit
 * systems, reference conditions and model keys. There are also helpers that pack 32-bit values
 * into two words. Holding registers take the high word first and input registers the low word
 * first.
 */
#include "RegisterMap.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <string>

namespace Reg {

const std::array<RawField, 17> rawFields{{
    {"baselineAll", 152, true},
    {"baselineMin", 154, true},
    {"baselineMax", 156, true},
    {"abSum", 158, true},
    {"bbSum", 160, true},
    {"dpMin", 162, false},
    {"hsToDPMin", 163, false},
    {"dpMax", 164, false},
    {"csToDPMax", 165, false},
    {"rhp", 166, true},
    {"dhp", 168, true},
    {"dacStart", 170, false},
    {"heatDuration", 171, false},
    {"dpHeatLast", 172, false},
    {"hybAt1", 173, true},
    {"normTau", 175, true},
    {"r2", 177, true},
}};

namespace {

// Covers registers first to first + count - 1, with a readBack of -1 when there is none.
struct HoldingEntry
{
    int first;
    int count;
    bool isProtected;
    int readBack; // first input register, or -1
};

const std::array<HoldingEntry, 24> holdingEntries{{
    {Holding::Unit, 1, true, Input::Unit},
    {Holding::ReferenceCondition, 1, true, Input::ReferenceFirst},
    {Holding::ModbusMovingAverage, 1, true, Input::ModbusMovingAverage},
    {Holding::ModbusMovingAverageCount, 1, true, Input::ModbusMovingAverageCount},
    {Holding::AnalogMovingAverage, 1, true, Input::AnalogMovingAverage},
    {Holding::AnalogMovingAverageCount, 1, true, Input::AnalogMovingAverageCount},
    {Holding::DateTime, Holding::DateTimeWords, true, Input::Year},
    {Holding::Boost, 1, true, Input::Status1},
    {Holding::CorrelativeModel, 1, true, Input::CorrelativeModel},
    {Holding::MNModel, 1, true, Input::MNModel},
    {Holding::DAC4mA, 1, true, Input::DAC4mA},
    {Holding::DAC20mA, 1, true, Input::DAC20mA},
    {Holding::DACTestEnable, 1, true, -1},
    {Holding::DACTestCode, 1, true, -1},
    {Holding::AnalogOutputParameter, 1, true, Input::AnalogOutputParameter},
    {Holding::Custom4mA, 2, true, Input::Equivalent4mA},
    {Holding::Custom20mA, 2, true, Input::Equivalent20mA},
    {Holding::AvgGranularity, 2, true, Input::AvgGranularity},
    {Holding::SensorCommand, 1, true, Input::CH4Flags},
    {Holding::ModbusAddress, 1, true, Input::ModbusAddress},
    {Holding::SpanConcentration, 2, true, -1},
    {Holding::ValidationOutput, 1, true, -1},
    {Holding::GuiPassword, 2 * Holding::PasswordWords, false, Input::PasswordResult},
    {Holding::SystemSerial, 2, true, Input::SerialNumber},
}};

// Returns the first entry whose range holds `reg`, so a later word of a multi-word entry such as
// Custom4mA + 1 finds that entry. Unmapped registers give nullptr.
const HoldingEntry *holdingEntry(int reg)
{
    for (const HoldingEntry &e : holdingEntries)
        if (reg >= e.first && reg < e.first + e.count)
            return &e;
    return nullptr;
}

// Scans any table whose rows have a `code` field and returns a copy of the first matching row.
template <typename Table>
auto findCode(const Table &table, int code) -> std::optional<typename Table::value_type>
{
    for (const auto &row : table)
        if (row.code == code)
            return row;
    return std::nullopt;
}

} // namespace

// Registers outside every entry count as unprotected.
bool isProtected(int holdingReg)
{
    const HoldingEntry *e = holdingEntry(holdingReg);
    return e && e->isProtected;
}

// Gives the entry's first input register whichever word was asked for: Custom4mA + 1 still gives
// Input::Equivalent4mA.
std::optional<int> readBackAt(int holdingReg)
{
    const HoldingEntry *e = holdingEntry(holdingReg);
    if (!e || e->readBack < 0)
        return std::nullopt;
    return e->readBack;
}

// Each row holds shown forms and file forms of the units, and pressure has a single form.
const std::array<UnitSystem, 4> unitSystems{{
    {UnitCode::MJ, "MJ/m³", "mbar", "kg/m³", "°C", "MJ/m3", "kg/m3", "degC"},
    {UnitCode::kWh, "KWh/m³", "mbar", "kg/m³", "°C", "kWh/m3", "kg/m3", "degC"},
    {UnitCode::Btu, "Btu(IT)/scf", "psi", "lb/scf", "°F", "BTU(IT)/scf", "lb/scf", "degF"},
    {UnitCode::Therm, "Therm(U.S)/scf", "psi", "lb/scf", "°F", "therm(U.S)/scf", "lb/scf", "degF"},
}};

std::optional<UnitSystem> unitSystem(int code)
{
    return findCode(unitSystems, code);
}

namespace {

struct CommonUnit
{
    const char *shown;
    const char *inFile;
};
// Columns Fraction to Ppm.
const std::array<CommonUnit, UnitColumn::Count - UnitColumn::Fraction> commonUnits{{
    {"mol %", "_"},
    {"", "_"},
    {"m³", "m³"},
    {"vol %", "vol %"},
    {"%", "%"},
    {"ppm", "ppm"},
}};

// An unknown unit code, or a column outside 0 to Count - 1, gives an empty string.
QString unitOf(int code, int column, bool inFile)
{
    const std::optional<UnitSystem> system = unitSystem(code);
    if (!system || column < 0 || column >= UnitColumn::Count)
        return {};
    switch (column) {
    case UnitColumn::Heating:
        return QString::fromUtf8(inFile ? system->fileHeating : system->heating);
    case UnitColumn::Pressure:
        return QString::fromUtf8(system->pressure);
    case UnitColumn::Density:
        return QString::fromUtf8(inFile ? system->fileDensity : system->density);
    case UnitColumn::Temperature:
        return QString::fromUtf8(inFile ? system->fileTemperature : system->temperature);
    default:
        // Columns from Fraction on are the same in every unit system. Fraction shows as "mol %"
        // and is written as "_" in files.
        const CommonUnit &u = commonUnits[static_cast<std::size_t>(column - UnitColumn::Fraction)];
        return QString::fromUtf8(inFile ? u.inFile : u.shown);
    }
}

} // namespace

QString unitText(int code, int column)
{
    return unitOf(code, column, false);
}

QString fileUnitText(int code, int column)
{
    return unitOf(code, column, true);
}

const std::array<ReferenceCondition, 10> referenceConditions{{
    {1, "0°C/0°C, 1013.25 mbar", 0.0, 0.0, "[0:0]", "00/00"},
    {2, "15°C/0°C, 1013.25 mbar", 15.0, 0.0, "[15:0]", "15/00"},
    {3, "25°C/0°C, 1013.25 mbar", 25.0, 0.0, "[25:0]", "25/00"},
    {4, "15°C/15°C, 1013.25 mbar", 15.0, 15.0, "[15:15]", "15/15"},
    {5, "20°C/20°C, 1013.25 mbar", 20.0, 20.0, "[20:20]", "20/20"},
    {6, "25°C/20°C, 1013.25 mbar", 25.0, 20.0, "[25:20]", "25/20"},
    {7, "60°F/14.696 psi", 60.0, 14.696, "[60:14.696]", "60/14.696"},
    {8, "60°F/14.65 psi", 60.0, 14.65, "[60:14.65]", "60/14.65"},
    {9, "60°F/14.73 psi", 60.0, 14.73, "[60:14.73]", "60/14.73"},
    {10, "60°F/15.025 psi", 60.0, 15.025, "[60:15.025]", "60/15.025"},
}};

std::optional<ReferenceCondition> referenceCondition(int code)
{
    return findCode(referenceConditions, code);
}

// Matches the device's read-back text exactly: "[15:0]" gives condition 2.
std::optional<ReferenceCondition> referenceConditionReadBack(const QString &readBack)
{
    for (const ReferenceCondition &c : referenceConditions)
        if (readBack == QLatin1String(c.readBack))
            return c;
    return std::nullopt;
}

const std::array<const char *, 3> movingAverageKeys{"Disabled", "Enabled", "Hourly"};

const std::array<const char *, 2> mnModelTexts{"MNISO", "MNEN 16726:2015"};

const std::array<const char *, 17> analogParameterKeys{
    "WIs", "Hs", "Hi", "Density", "RelativeDensity", "Z",        "AFR", "SAFR", "MN", "WIi",
    "CO2", "H2", "O2", "H2S",     "Temperature",     "Pressure", "N2"};

const char *analogParameterKey(int code)
{
    // Codes outside the first-to-last range give nullptr, and the rest are offset by
    // AnalogParameterFirst.
    if (code < AnalogParameterFirst || code > AnalogParameterLast)
        return nullptr;
    return analogParameterKeys[static_cast<std::size_t>(code - AnalogParameterFirst)];
}

const std::array<int, 17> analogParameterDisplayOrder{2, 3,  1,  10, 4,  5,  6,  7, 8,
                                                      9, 11, 12, 13, 14, 15, 16, 17};

// The index is the register code. The base models sit at 0, 6 and 7, which is why offeredCodes
// searches the table instead of assuming their positions.
const std::array<const char *, 31> correlativeModelKeys{
    "Arvo", "CM01", "CM02", "CM03", "CM04", "CM05", "Bexa", "Cirn", "CM08", "CM09", "CM10",
    "CM11", "CM12", "CM13", "CM14", "CM15", "CM16", "CM17", "CM18", "CM19", "CM20", "$HW_NAME$CM21",
    "CM22", "CM23", "CM24", "CM25", "CM26", "CM27", "CM28", "CM29", "CM30"};

const std::array<int, 23> correlativeModelMatchOrder{6,  7,  1,  2,  3,  4,  5,  8,  9,  10, 11, 12,
                                                     13, 14, 15, 16, 17, 18, 19, 21, 28, 29, 30};

// The same 31 codes with 6 and 7 moved up after 0, so the three base models come first.
const std::array<int, 31> correlativeModelDisplayOrder{0,  6,  7,  1,  2,  3,  4,  5,  8,  9,  10,
                                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                       22, 23, 24, 25, 26, 27, 28, 29, 30};

const char *correlativeModelKey(int code)
{
    if (code < 0 || code > CorrelativeModelLast)
        return nullptr;
    return correlativeModelKeys[static_cast<std::size_t>(code)];
}

const std::array<const char *, 4> hardwareEditionKeys{"Arvo", "Bexa", "Cirn", "Dulo"};

// Codes outside 1 to 4 fall back to 1, so hardwareEditionKey always indexes inside its table: 0 or
// 9 give "Arvo".
int hardwareEdition(int code)
{
    return code >= 1 && code <= static_cast<int>(hardwareEditionKeys.size()) ? code : 1;
}

const char *hardwareEditionKey(int code)
{
    return hardwareEditionKeys[static_cast<std::size_t>(hardwareEdition(code) - 1)];
}

std::optional<int> accessLevel(int passwordResult)
{
    if (passwordResult < PasswordResult::LevelBase || passwordResult > PasswordResult::LevelTop)
        return std::nullopt;
    // A result of LevelBase + 2 gives level 2.
    return passwordResult - PasswordResult::LevelBase;
}

// Throws EncodingError like float_to_16bits. As an example, 1.0 has the pattern 0x3F800000, so it
// gives {0x3F80, 0x0000} here and {0x0000, 0x3F80} from inputWords.
HoldingPair holdingWords(double real)
{
    const WordPair p = float_to_16bits(real);
    return {p.high, p.low};
}

HoldingPair holdingWordsUnsigned(std::int64_t value)
{
    const WordPair p = Int32To16Bits(value);
    return {p.high, p.low};
}

InputPair inputWords(double real)
{
    const WordPair p = float_to_16bits(real);
    return {p.low, p.high};
}

InputPair inputWordsUnsigned(std::int64_t value)
{
    const WordPair p = Int32To16Bits(value);
    return {p.low, p.high};
}

// Reads regs[n] and regs[n + 1], so the caller must supply both words.
double inputReal(const Word *regs, int n)
{
    return bits16_to_float(regs[n], regs[n + 1]);
}

std::uint32_t inputUnsigned(const Word *regs, int n)
{
    return bits16_to_ulong(regs[n], regs[n + 1]);
}

double holdingReal(const Word *regs, int n)
{
    // The same pattern as inputReal with the two words in the opposite order.
    return bits16_to_float(regs[n + 1], regs[n]);
}

std::uint32_t holdingUnsigned(const Word *regs, int n)
{
    return bits16_to_ulong(regs[n + 1], regs[n]);
}

PasswordWords passwordWords(const QString &password)
{
    // UTF-8 bytes up to the field size, zero-padded after that. Each word packs two bytes with the
    // first byte low, so "ab" gives a first word of 0x6261.
    const QByteArray utf8 = password.toUtf8();
    std::array<Word, 2 * Holding::PasswordWords> bytes{};
    for (int i = 0; i < static_cast<int>(bytes.size()) && i < utf8.size(); ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(utf8[i]);
    PasswordWords words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<Word>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return words;
}

} // namespace Reg
