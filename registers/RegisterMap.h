#pragma once
// The device's Modbus register map: every register number, code, bit and word-order rule that the
// program and the simulator use, in this one place. Register numbers are the zero-based addresses
// carried in the requests. Everything here is constant or a pure function, safe from any thread.
//
// Word order: a 32-bit value in input registers n, n+1 has its LOW half in n; written to holding
// registers n, n+1 it carries its HIGH half in n. Use the helpers below instead of placing halves by hand.
#include "FloatUtility.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Reg {

using Word = std::uint16_t;

// ---- Transport ------------------------------------------------------------------------------------
constexpr int DefaultUnit = 18;
constexpr int MaxUnit = 255;
constexpr int FnReadHolding = 3;    // the address probe and the connection check
constexpr int FnReadInput = 4;      // every measured, status and identity read
constexpr int FnWriteMultiple = 16; // every write, single words included

// The input registers: two blocks of 100.
constexpr int BlockSize = 100;
constexpr int BlockCount = 2;
constexpr int InputCount = BlockSize * BlockCount;
constexpr int blockStart(int block)
{
    return block * BlockSize;
}
// The data poll reads block 0 whole and block 1 without its unused first register (100). RTU answers
// carry no transaction id; with different lengths an answer to one read can never pass libmodbus's
// byte-count check as the answer to the other, so a late or repeated answer cannot swap the blocks.
constexpr int pollReadStart(int block)
{
    return block == 0 ? 0 : BlockSize + 1;
}
constexpr int pollReadCount(int block)
{
    return block == 0 ? BlockSize : BlockSize - 1;
}

// ---- Input registers (read with function 4) ---------------------------------------------------------
namespace Input {
// Reals, two registers each, low half first.
constexpr int WIs = 0;
constexpr int Hs = 2;
constexpr int Hi = 4;
constexpr int Density = 6;
constexpr int RelativeDensity = 8;
constexpr int Temperature = 10;
constexpr int Pressure = 12;
constexpr int CO2 = 14;
constexpr int H2 = 16;
constexpr int WIi = 18;
constexpr int Unit = 20;                // word, unit code
constexpr int ReferenceFirst = 21;      // real
constexpr int ReferenceSecond = 23;     // real
constexpr int ModbusMovingAverage = 25; // word, moving-average state
constexpr int ModbusMovingAverageCount = 26;
constexpr int AnalogMovingAverage = 27; // word, moving-average state
constexpr int AnalogMovingAverageCount = 28;
constexpr int FirmwareBuild = 29; // word, bits 0-5
constexpr int Z = 30;
constexpr int AFR = 32;
constexpr int MN = 36;
constexpr int ViscositySensorID = 38; // word
constexpr int MNModel = 39;           // word, methane-number model code
constexpr int CH4Flags = 40;          // word, Bits::CH4Zeroed / CH4Spanned
constexpr int SensorIdFirmware3 = 40; // 6 words, when the firmware major digit is 3
constexpr int Status1 = 46;
constexpr int Status2 = 47;
constexpr int Year = 48;
constexpr int Month = 49;
constexpr int Day = 50;
constexpr int Hour = 51;
constexpr int Minute = 52;
constexpr int Second = 53;
constexpr int AvgGranularity = 54; // real, a whole number
constexpr int N2 = 56;
constexpr int Equivalent20mA = 60;        // real
constexpr int Equivalent4mA = 62;         // real
constexpr int DAC4mA = 64;                // word
constexpr int DAC20mA = 65;               // word
constexpr int AnalogOutputParameter = 66; // word, code 1-17
constexpr int CorrelativeModel = 67;      // word, code 0-30
constexpr int FirmwareNumber = 68;        // word, e.g. 404 = v4.0.4
constexpr int PasswordResult = 70;        // word, see PasswordResult
constexpr int ModbusAddress = 71;         // word
constexpr int AvailableModels = 72;       // word, decimal digits
constexpr int HardwareEdition = 73;       // word, code 1-4
constexpr int SerialNumber = 74;          // real, a whole number
constexpr int AdditionalModels = 80;      // real, decimal digit pairs
constexpr int TimeConstant = 84;          // real, validation mode
constexpr int Transfer = 86;              // real, validation mode
constexpr int NormalizedViscosity = 96;   // real, while the validation output is on
constexpr int NormalizedThermalConductivity = 98;
constexpr int FlagWord1 = 142;   // Bits::ModelLocked
constexpr int FlagWord2 = 143;   // passed on unread
constexpr int BoardSerial = 144; // unsigned 32-bit
constexpr int RawFirst = 152;
constexpr int RawLast = 178;
constexpr int SensorIdOther = 194; // 6 words, when the firmware major digit is not 3
constexpr int SensorIdWords = 6;
} // namespace Input

// The measured values and their registers: MeasuredValues.h.

// The raw-sensor block, in record key order.
struct RawField
{
    const char *key;
    int reg;
    bool isReal; // else a single word
};
extern const std::array<RawField, 17> rawFields;

// ---- Holding registers (written with function 16) -----------------------------------------------------
namespace Holding {
constexpr int Unit = 0;
constexpr int ReferenceCondition = 1;
constexpr int ModbusMovingAverage = 2;
constexpr int ModbusMovingAverageCount = 3;
constexpr int AnalogMovingAverage = 4;
constexpr int AnalogMovingAverageCount = 5;
constexpr int DateTime = 10; // 6 words: year (full), month, day, hour, minute, second
constexpr int DateTimeWords = 6;
constexpr int Boost = 16; // 1 starts a boost
constexpr int CorrelativeModel = 18;
constexpr int MNModel = 19;
constexpr int DAC4mA = 30;
constexpr int DAC20mA = 31;
constexpr int DACTestEnable = 32; // 1 on, 0 off
constexpr int DACTestCode = 33;
constexpr int AnalogOutputParameter = 34;
constexpr int Custom4mA = 35;      // real, high half first
constexpr int Custom20mA = 37;     // real, high half first
constexpr int AvgGranularity = 39; // real, high half first
constexpr int SensorCommand = 41;
constexpr int ModbusAddress = 49;     // also the address probe
constexpr int SpanConcentration = 52; // real in mol %, high half first
constexpr int AccessLock = 100;       // 3 password words to unlock, 3 zero words to relock
constexpr int ValidationOutput = 104; // 1 starts, 0 stops
constexpr int GuiPassword = 106;      // 3 password words
constexpr int LevelPassword = 109;    // 3 password words
constexpr int SystemSerial = 112;     // unsigned 32-bit, high half first
constexpr int Count = 114;            // registers 0..Count-1 cover the whole map
constexpr int PasswordWords = 3;
} // namespace Holding

// True for a holding register that takes effect only inside an unlock-relock bracket.
bool isProtected(int holdingReg);

// Where the device reports a holding register's setting: the first input register, or nothing.
std::optional<int> readBackAt(int holdingReg);

// ---- Bits ----------------------------------------------------------------------------------------------
namespace Bits {
constexpr Word CH4Zeroed = 1u << 1;      // input 40
constexpr Word CH4Spanned = 1u << 2;     // input 40
constexpr Word Boosting = 1u << 15;      // input 46
constexpr Word CO2NotValid = 1u << 7;    // input 47
constexpr Word CO2Zeroed = 1u << 13;     // input 47
constexpr Word CO2Spanned = 1u << 14;    // input 47
constexpr Word ModelLocked = 1u << 1;    // input 142
constexpr Word FirmwareBuildMask = 0x3F; // input 29
} // namespace Bits
constexpr bool hasBit(Word word, Word mask)
{
    return (word & mask) == mask;
}
constexpr int firmwareBuild(Word reg29)
{
    return reg29 & Bits::FirmwareBuildMask;
}

// ---- Codes -------------------------------------------------------------------------------------------
struct UnitSystem
{
    int code;
    const char *heating; // heating value and Wobbe index
    const char *pressure;
    const char *density;
    const char *temperature;
    // The same units as the graph-limit file "AnalogMinMax.csv" writes them; its pressures are as above.
    const char *fileHeating;
    const char *fileDensity;
    const char *fileTemperature;
};
extern const std::array<UnitSystem, 4> unitSystems; // codes 1-4
namespace UnitCode {
constexpr int MJ = 1;
constexpr int kWh = 2;
constexpr int Btu = 3;
constexpr int Therm = 4;
} // namespace UnitCode
std::optional<UnitSystem> unitSystem(int code);

// The unit of a measured value is a column of its unit system; the columns from Fraction on are the
// same in every system.
namespace UnitColumn {
enum : int
{
    Heating = 0, // heating values and Wobbe indices
    Pressure,
    Density,
    Temperature,
    Fraction, // gas fractions
    NoUnit,
    AirFuel, // air-fuel ratio
    VolumePercent,
    Percent,
    Ppm,
    Count
};
} // namespace UnitColumn
// The unit text of `column` under unit system `code`, as shown and as in the graph-limit file; empty
// outside codes 1-4 or columns 0-9.
QString unitText(int code, int column);
QString fileUnitText(int code, int column);

struct ReferenceCondition
{
    int code;
    const char *text;     // as listed to the user
    double first;         // reported at input 21-22
    double second;        // reported at input 23-24
    const char *readBack; // the text the reported pair formats to
    const char *fileText; // as the graph-limit file "AnalogMinMax.csv" writes it
};
extern const std::array<ReferenceCondition, 10> referenceConditions; // codes 1-10
std::optional<ReferenceCondition> referenceCondition(int code);
// The condition whose reported pair formats to `readBack` ("[15:0]"), or nothing.
std::optional<ReferenceCondition> referenceConditionReadBack(const QString &readBack);

// Moving-average states; the program writes only Disabled and Enabled.
namespace MovingAverage {
constexpr int Disabled = 0;
constexpr int Enabled = 1;
constexpr int Hourly = 2;
} // namespace MovingAverage
extern const std::array<const char *, 3> movingAverageKeys; // index = state

extern const std::array<const char *, 2> mnModelTexts; // index = code: "MNISO", "MNEN 16726:2015"

// Analog output parameter codes 1-17.
extern const std::array<const char *, 17> analogParameterKeys; // index = code - 1
constexpr int AnalogParameterFirst = 1;
constexpr int AnalogParameterLast = 17;
// The key of a code; nullptr outside 1-17.
const char *analogParameterKey(int code);
// The codes in the order the configuration form lists them.
extern const std::array<int, 17> analogParameterDisplayOrder;

// Correlative models, codes 0-30: the client's compositionRange in this order.
extern const std::array<const char *, 31> correlativeModelKeys; // index = code
constexpr int CorrelativeModelLast = 30;
constexpr int MNModelLast = 1;
constexpr int MovingAverageLast = 2;
// Codes whose shown name is compared with the chosen text, in comparison order; no match means code 0.
extern const std::array<int, 23> correlativeModelMatchOrder;
const char *correlativeModelKey(int code); // nullptr outside 0-30
// The codes in the order the configuration form lists them.
extern const std::array<int, 31> correlativeModelDisplayOrder;

// Hardware editions, codes 1-4; any other code counts as 1.
extern const std::array<const char *, 4> hardwareEditionKeys; // index = code - 1
int hardwareEdition(int code);
const char *hardwareEditionKey(int code);

namespace PasswordResult {
constexpr int LevelBase = 100; // 100 + access level 0-5
constexpr int LevelTop = 105;
constexpr int LevelRefused = 111;
constexpr int GuiRefused = 222;
} // namespace PasswordResult
constexpr int AccessLevelMax = 5;
// The access level of an accepted login, or nothing.
std::optional<int> accessLevel(int passwordResult);
constexpr int passwordResultFor(int accessLevel)
{
    return PasswordResult::LevelBase + accessLevel;
}

namespace SensorCommand {
constexpr Word ZeroCO2 = 28001;
constexpr Word SpanCO2 = 28002; // to the concentration at holding 52-53
constexpr Word ZeroCH4 = 28003;
constexpr Word SpanCH4 = 28004; // to the concentration at holding 52-53
} // namespace SensorCommand

constexpr Word On = 1;
constexpr Word Off = 0;

// The texts of a code table, in code order.
template <std::size_t N> QStringList textList(const std::array<const char *, N> &texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// ---- Word order --------------------------------------------------------------------------------------
using HoldingPair = std::array<Word, 2>; // {high, low}: the block written to holding n, n+1
using InputPair = std::array<Word, 2>;   // {low, high}: as found at input n, n+1

// Throw EncodingError like the functions of FloatUtility.
HoldingPair holdingWords(double real);
HoldingPair holdingWordsUnsigned(std::int64_t value);
InputPair inputWords(double real);
InputPair inputWordsUnsigned(std::int64_t value);

// `regs` is indexed by register number: regs[n] is register n.
double inputReal(const Word *regs, int n);
std::uint32_t inputUnsigned(const Word *regs, int n);
double holdingReal(const Word *regs, int n);
std::uint32_t holdingUnsigned(const Word *regs, int n);

// ---- Exchanges ---------------------------------------------------------------------------------------
// A password as three words: the first 6 bytes of its UTF-8 encoding, two per word, the first byte
// of each pair in the low byte. Shorter encodings are padded with zero bytes.
using PasswordWords = std::array<Word, Holding::PasswordWords>;
PasswordWords passwordWords(const QString &password);

// Protected write: PasswordWords of the level password to AccessLock, the payload, RelockWords to
// AccessLock. Login: level password words to LevelPassword, GUI password words to GuiPassword, the
// verdict at Input::PasswordResult, then ClearPasswordWords to ClearPasswordsStart.
constexpr PasswordWords RelockWords{0, 0, 0};
constexpr int ClearPasswordsStart = Holding::GuiPassword;
constexpr std::array<Word, 6> ClearPasswordWords{0, 0, 0, 0, 0, 0};
// Address probe: read ProbeCount holding registers from ProbeRegister; any good answer counts.
constexpr int ProbeRegister = Holding::ModbusAddress;
constexpr int ProbeCount = 1;

} // namespace Reg
