/*
 * Keeps the device's input and holding registers and derives the inputs from settings and elapsed
 * time. The constructor fills the fixed inputs from the configuration and constants, then calls
 * update so the time-dependent ones are filled before any read. update recomputes measurements,
 * clock words, the boost bit, finished zero/span runs and the sensor identifier. write checks the
 * range and the lock, stores the words, applies each register's effect, judges logins and ends
 * with update. servedInputs returns a copy with the active content faults laid over it.
 */
#include "DeviceModel.h"

#include "GasMeasurements.h"
#include "registers/MeasuredValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Reg;

namespace {

constexpr std::array<Word, Input::SensorIdWords> SensorId{0x1230, 0x5678, 0x9ABC, 0xDEF0, 0x1122, 0x3344};
constexpr Word ViscositySensorId = 4711;
constexpr Word Dac4mA = 655;
constexpr Word Dac20mA = 3276;
constexpr double Granularity = 30;
constexpr double TimeConstantValue = 2.75;
constexpr double TransferValue = 0.982;
constexpr Word MovingAverageCount = 10;

// Looks at the leading decimal digit, so 3, 30 and 312 all count as major 3 while 23 does not.
bool firmwareMajorIs3(int firmware)
{
    return QString::number(firmware).startsWith('3');
}

// Positive when b is after a, negative otherwise.
double secondsBetween(DeviceModel::Clock::time_point a, DeviceModel::Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

DeviceModel::DeviceModel(const SimConfig &cfg, Clock::time_point startTime, const QDateTime &wallAtStart)
    : config(cfg), configuredUnit(cfg.unit), start(startTime), deviceTimeAtStart(wallAtStart),
      reference(cfg.reference)
{
    inputs[Input::Unit] = static_cast<Word>(config.unitCode);
    // The reference words come from the configured code here; applySetting refreshes them when a
    // known new code is written.
    const auto rc = referenceCondition(config.reference);
    putReal(Input::ReferenceFirst, rc->first);
    putReal(Input::ReferenceSecond, rc->second);
    inputs[Input::ModbusMovingAverage] = MovingAverage::Disabled;
    inputs[Input::ModbusMovingAverageCount] = MovingAverageCount;
    inputs[Input::AnalogMovingAverage] = MovingAverage::Disabled;
    inputs[Input::AnalogMovingAverageCount] = MovingAverageCount;
    // Bit 6 is set so that a reader that forgets to mask the build number shows it.
    inputs[Input::FirmwareBuild] = static_cast<Word>(config.build | 0x40);
    inputs[Input::ViscositySensorID] = ViscositySensorId;
    inputs[Input::MNModel] = 1;
    putReal(Input::AvgGranularity, Granularity);
    putReal(Input::Equivalent20mA, 16.0);
    putReal(Input::Equivalent4mA, 12.0);
    inputs[Input::DAC4mA] = Dac4mA;
    inputs[Input::DAC20mA] = Dac20mA;
    inputs[Input::AnalogOutputParameter] = AnalogParameterFirst;
    inputs[Input::CorrelativeModel] = 0;
    inputs[Input::FirmwareNumber] = static_cast<Word>(config.firmware);
    inputs[Input::ModbusAddress] = static_cast<Word>(config.unit);
    inputs[Input::AvailableModels] = static_cast<Word>(config.availableModels);
    inputs[Input::HardwareEdition] = static_cast<Word>(config.hardware);
    putReal(Input::SerialNumber, config.serialNumber);
    putReal(Input::AdditionalModels, config.additionalModels);
    putReal(Input::TimeConstant, TimeConstantValue);
    putReal(Input::Transfer, TransferValue);
    inputs[Input::FlagWord1] = config.modelLocked ? Bits::ModelLocked : 0;
    inputs[Input::FlagWord2] = 0x0100;
    putUnsigned(Input::BoardSerial, config.boardSerial);

    // Taken in the order of rawFields: a real field fills two registers, any other field one word
    // truncated from the value, e.g. 120 stored as 120.
    const std::array<double, 17> raw{412.5, 405.25, 419.75, 1.875, 0.9375, 120,    14,    980,   37,
                                     3.125, 2.5,    2048,   250,   960,    0.8125, 1.234, 0.9975};
    for (std::size_t i = 0; i < rawFields.size(); ++i) {
        if (rawFields[i].isReal)
            putReal(rawFields[i].reg, raw[i]);
        else
            inputs[static_cast<std::size_t>(rawFields[i].reg)] = static_cast<Word>(raw[i]);
    }
    holding[Holding::ModbusAddress] = static_cast<Word>(config.unit);
    // Fills the time-dependent registers so the model is complete before its first read.
    update(start);
}

void DeviceModel::update(Clock::time_point now)
{
    // driftOffsetSeconds shifts where on the slow measurement curves the device starts; the
    // readings are scaled by the current unit and reference, so a write to either changes them at
    // the next update.
    const double elapsed = secondsBetween(start, now) + config.driftOffsetSeconds;
    const GasReadings g = GasMeasurements::at(elapsed, inputs[Input::Unit], reference);
    putReal(Input::WIs, g.WIs);
    putReal(Input::Hs, g.Hs);
    putReal(Input::Hi, g.Hi);
    putReal(Input::Density, g.Density);
    putReal(Input::RelativeDensity, g.RelativeDensity);
    putReal(Input::Temperature, g.Temperature);
    putReal(Input::Pressure, g.Pressure);
    putReal(Input::CO2, g.CO2);
    putReal(Input::H2, g.H2);
    putReal(Input::WIi, g.WIi);
    putReal(Input::Z, g.Z);
    putReal(Input::AFR, g.AFR);
    putReal(Input::MN, g.MN);
    putReal(Input::N2, g.N2);

    const QDateTime t = deviceTime(now);
    // The six values go to six consecutive registers from Input::Year, year first.
    const std::array<int, 6> clock{t.date().year(), t.date().month(),  t.date().day(),
                                   t.time().hour(), t.time().minute(), t.time().second()};
    for (std::size_t i = 0; i < clock.size(); ++i)
        inputs[Input::Year + i] = static_cast<Word>(clock[i]);

    Word &status1 = inputs[Input::Status1];
    // The bit clears by itself once now reaches boostUntil; a new boost command only moves
    // boostUntil.
    const bool boosting = boostUntil && now < *boostUntil;
    status1 = static_cast<Word>(boosting ? (status1 | Bits::Boosting) : (status1 & ~Bits::Boosting));

    // Each due run sets its flag, CO2 flags in Status2 and CH4 flags in ch4Flags, and leaves the
    // list; erase returns the next element so none is skipped.
    for (auto it = pendingCalibrations.begin(); it != pendingCalibrations.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        if (it->co2)
            inputs[Input::Status2] |= it->mask;
        else
            ch4Flags |= it->mask;
        it = pendingCalibrations.erase(it);
    }
    // Runs on every update so that CH4 flags set just above reach their register.
    placeSensorId();

    // Both curves follow `elapsed`, e.g. at 0 s they read 1.0 and 0.99; switched off, both read 0.
    if (validationOutput) {
        putReal(Input::NormalizedViscosity, 1.0 + 0.01 * std::sin(elapsed / 60.0));
        putReal(Input::NormalizedThermalConductivity, 0.98 + 0.01 * std::cos(elapsed / 60.0));
    } else {
        putReal(Input::NormalizedViscosity, 0);
        putReal(Input::NormalizedThermalConductivity, 0);
    }
}

DeviceModel::WriteResult DeviceModel::write(int first, const std::vector<Word> &words, Clock::time_point now)
{
    const int count = static_cast<int>(words.size());
    // Nothing is written when any word falls outside the holding space, e.g. three words from 198
    // end at 201 and are refused.
    if (first < 0 || count == 0 || first + count > HoldingSpace)
        return WriteResult::OutOfRange;
    // A write that starts at the lock goes wholly to applyLock, whatever its length, and is not
    // itself checked against the lock.
    if (first == Holding::AccessLock) {
        applyLock(words);
        return WriteResult::Applied;
    }
    // Every target is checked before any is stored, so a write touching one protected register is
    // refused as a whole.
    for (int r = first; r < first + count; ++r)
        if (isProtected(r) && !isUnlocked())
            return WriteResult::Locked;

    // All words are stored before any effect runs, so effects keyed on the second word of a pair
    // or the last date word can read the complete value.
    for (int i = 0; i < count; ++i)
        holding[static_cast<std::size_t>(first + i)] = words[static_cast<std::size_t>(i)];
    for (int r = first; r < first + count; ++r)
        applySetting(r, now);
    // True when the written range overlaps the registers from the GUI password to the last level
    // password word; the verdict uses both stored passwords, so they can arrive in separate
    // requests.
    if (first < Holding::LevelPassword + Holding::PasswordWords && first + count > Holding::GuiPassword) {
        guiWords = holdingWordsAt(Holding::GuiPassword);
        levelWords = holdingWordsAt(Holding::LevelPassword);
        evaluateLogin();
    }
    // Refreshes the derived registers so a read right after the write sees its effect.
    update(now);
    return WriteResult::Applied;
}

// The lock words read back as the password while the bracket is open and as zeros otherwise, so that a
// reader can tell an unlock that was never relocked.
void DeviceModel::applyLock(const std::vector<Word> &words)
{
    // Every write at the lock relocks first, so a wrong or short password leaves the device locked
    // with the lock words reading zero.
    unlockedLevel.reset();
    std::fill_n(holding.begin() + Holding::AccessLock, Holding::PasswordWords, Word{0});
    if (words.size() != static_cast<std::size_t>(Holding::PasswordWords))
        return;
    const PasswordWords given{words[0], words[1], words[2]};
    // The scan does not stop at a match, so when levels share a password the highest wins; the
    // relock words never unlock.
    for (int level = 0; level <= AccessLevelMax; ++level)
        if (given != RelockWords &&
            given == passwordWords(config.levelPasswords[static_cast<std::size_t>(level)]))
            unlockedLevel = level;
    if (unlockedLevel)
        std::copy(given.begin(), given.end(), holding.begin() + Holding::AccessLock);
}

void DeviceModel::applySetting(int reg, Clock::time_point now)
{
    const Word v = holding[static_cast<std::size_t>(reg)];
    // A value that fails its check stays in the holding register while the input read-back keeps
    // its earlier value.
    switch (reg) {
    case Holding::Unit:
        if (unitSystem(v))
            inputs[Input::Unit] = v;
        break;
    case Holding::ReferenceCondition:
        // Only a code that referenceCondition knows is taken; it also changes the scaling update
        // uses from then on.
        if (const auto rc = referenceCondition(v)) {
            reference = v;
            putReal(Input::ReferenceFirst, rc->first);
            putReal(Input::ReferenceSecond, rc->second);
        }
        break;
    case Holding::ModbusMovingAverage:
    case Holding::AnalogMovingAverage:
        if (v <= MovingAverageLast)
            inputs[static_cast<std::size_t>(*readBackAt(reg))] = v;
        break;
    case Holding::ModbusMovingAverageCount:
    case Holding::AnalogMovingAverageCount:
    case Holding::DAC4mA:
    case Holding::DAC20mA:
        inputs[static_cast<std::size_t>(*readBackAt(reg))] = v;
        break;
    // Date and time apply only when their last word is written, built from all six stored words.
    case Holding::DateTime + Holding::DateTimeWords - 1:
        applyTimeSetting(now);
        break;
    case Holding::Boost:
        // Only On starts a boost; any other value leaves a running one alone.
        if (v == On)
            boostUntil = now + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(config.boostSeconds));
        break;
    case Holding::CorrelativeModel:
        if (v <= CorrelativeModelLast)
            inputs[Input::CorrelativeModel] = v;
        break;
    case Holding::MNModel:
        if (v <= MNModelLast)
            inputs[Input::MNModel] = v;
        break;
    case Holding::AnalogOutputParameter:
        if (analogParameterKey(v))
            inputs[Input::AnalogOutputParameter] = v;
        break;
    // These reals take effect on their second word and are read from the pair that starts one
    // register lower.
    case Holding::Custom4mA + 1:
    case Holding::Custom20mA + 1:
    case Holding::AvgGranularity + 1:
        putReal(*readBackAt(reg), holdingReal(holding.data(), reg - 1));
        break;
    case Holding::SensorCommand:
        startSensorCommand(v, now);
        break;
    case Holding::ModbusAddress:
        // Addresses outside 1 to MaxUnit are ignored; answersTo keeps accepting the configured
        // unit either way.
        if (v >= 1 && v <= MaxUnit)
            inputs[Input::ModbusAddress] = v;
        break;
    case Holding::ValidationOutput:
        // Any value other than On zeroes the validation reals at the next update.
        validationOutput = v == On;
        break;
    case Holding::SystemSerial + 1:
        putReal(Input::SerialNumber, holdingUnsigned(holding.data(), Holding::SystemSerial));
        break;
    default: // stored only: the other halves of pairs, DAC test, span concentration, passwords
        break;
    }
}

void DeviceModel::applyTimeSetting(Clock::time_point now)
{
    const auto h = [this](int i) { return int(holding[static_cast<std::size_t>(Holding::DateTime + i)]); };
    const QDateTime set(QDate(h(0), h(1), h(2)), QTime(h(3), h(4), h(5)));
    // An impossible date or time, such as month 13, leaves the clock as it was.
    if (!set.isValid())
        return;
    // Moves the start so device time equals the set value now: 12:00:00 set ten seconds after
    // start gives 11:59:50 at start, and the clock keeps running from there.
    deviceTimeAtStart = set.addMSecs(-static_cast<qint64>(secondsBetween(start, now) * 1000.0));
}

void DeviceModel::startSensorCommand(Word command, Clock::time_point now)
{
    // Built first as a CO2 run with no mask; the CH4 cases replace target and mask, and any other
    // command returns before a flag is cleared.
    PendingCalibration p{now + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(config.calibrationSeconds)),
                         true, 0};
    switch (command) {
    case SensorCommand::ZeroCO2:
        p.mask = Bits::CO2Zeroed;
        break;
    case SensorCommand::SpanCO2:
        p.mask = Bits::CO2Spanned;
        break;
    case SensorCommand::ZeroCH4:
        p = {p.due, false, Bits::CH4Zeroed};
        break;
    case SensorCommand::SpanCH4:
        p = {p.due, false, Bits::CH4Spanned};
        break;
    default:
        return;
    }
    // A new run starts from a cleared flag; a failing sensor never sets it.
    if (p.co2)
        inputs[Input::Status2] &= static_cast<Word>(~p.mask);
    else
        ch4Flags &= static_cast<Word>(~p.mask);
    // With calibrationFails the cleared flag stays cleared.
    if (!config.calibrationFails)
        pendingCalibrations.push_back(p);
}

void DeviceModel::evaluateLogin()
{
    if (guiWords == RelockWords || levelWords == RelockWords)
        return; // not both given yet, or the clearing write
    // The GUI password is checked first, so a wrong one is refused whatever level password came
    // with it.
    if (guiWords != passwordWords(config.guiPassword)) {
        inputs[Input::PasswordResult] = PasswordResult::GuiRefused;
        return;
    }
    // Levels are scanned from 0 and the first match wins; only the verdict register changes, not
    // the unlock state.
    for (int level = 0; level <= AccessLevelMax; ++level) {
        if (levelWords == passwordWords(config.levelPasswords[static_cast<std::size_t>(level)])) {
            inputs[Input::PasswordResult] = static_cast<Word>(passwordResultFor(level));
            return;
        }
    }
    inputs[Input::PasswordResult] = PasswordResult::LevelRefused;
}

DeviceModel::InputRegisters DeviceModel::servedInputs(const FaultInjector &faults, bool countsAsPoll)
{
    // Works on a copy, so the faults never reach the stored registers; only serialPolls changes.
    InputRegisters served = inputs;
    if (faults.isOn(Fault::SerialChange)) {
        // Incremented before use, so with serial 1000 the first counted poll shows 1001 and the
        // next 1002; uncounted reads show the current count.
        if (countsAsPoll)
            ++serialPolls;
        const auto w = inputWords(inputReal(inputs.data(), Input::SerialNumber) + serialPolls);
        served[Input::SerialNumber] = w[0];
        served[Input::SerialNumber + 1] = w[1];
    }
    if (faults.isOn(Fault::Nan)) {
        const auto nan = inputWords(std::numeric_limits<double>::quiet_NaN());
        // Only measured values that have a register and belong to the ordinary record are
        // replaced.
        for (const MeasuredValue &m : measuredValues) {
            if (m.reg == NoRegister || !m.isIn(InRecord::Ordinary))
                continue;
            served[static_cast<std::size_t>(m.reg)] = nan[0];
            served[static_cast<std::size_t>(m.reg) + 1] = nan[1];
        }
    }
    if (faults.isOn(Fault::RequestTime)) {
        // In both poll blocks, so that an answer taken for a later request shows. Milliseconds of the
        // system's monotonic clock, which other processes read too, within what a real holds exactly.
        constexpr long long Span = 1LL << 24;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(readRequestAt.time_since_epoch()).count();
        // The millisecond count wraps at 2^24, e.g. 16777217 ms shows as 1.
        const auto w = inputWords(static_cast<double>(ms % Span));
        for (int reg : {Input::Hs, Input::RawFirst}) {
            served[static_cast<std::size_t>(reg)] = w[0];
            served[static_cast<std::size_t>(reg) + 1] = w[1];
        }
    }
    if (faults.isOn(Fault::BadCodes)) {
        // Each code is one past its last valid value.
        served[Input::CorrelativeModel] = CorrelativeModelLast + 1;
        served[Input::MNModel] = MNModelLast + 1;
        served[Input::ModbusMovingAverage] = MovingAverageLast + 1;
        served[Input::AnalogMovingAverage] = MovingAverageLast + 1;
        served[Input::AnalogOutputParameter] = AnalogParameterLast + 1;
    }
    return served;
}

void DeviceModel::setInput(int reg, Word value)
{
    // at() throws std::out_of_range for a register outside the input space instead of writing past
    // it.
    inputs.at(static_cast<std::size_t>(reg)) = value;
}

QDateTime DeviceModel::deviceTime(Clock::time_point now) const
{
    // Device time advances with the steady clock from deviceTimeAtStart, so a change of the host's
    // wall clock does not move it.
    return deviceTimeAtStart.addMSecs(static_cast<qint64>(secondsBetween(start, now) * 1000.0));
}

void DeviceModel::putReal(int reg, double value)
{
    // A real fills two consecutive registers, in the word order inputWords gives.
    const InputPair w = inputWords(value);
    inputs[static_cast<std::size_t>(reg)] = w[0];
    inputs[static_cast<std::size_t>(reg) + 1] = w[1];
}

void DeviceModel::putUnsigned(int reg, std::uint32_t value)
{
    const InputPair w = inputWordsUnsigned(value);
    inputs[static_cast<std::size_t>(reg)] = w[0];
    inputs[static_cast<std::size_t>(reg) + 1] = w[1];
}

void DeviceModel::placeSensorId()
{
    const bool major3 = firmwareMajorIs3(config.firmware);
    // Where the identifier goes depends on the firmware major.
    const int at = major3 ? Input::SensorIdFirmware3 : Input::SensorIdOther;
    for (int i = 0; i < Input::SensorIdWords; ++i)
        inputs[static_cast<std::size_t>(at + i)] = SensorId[static_cast<std::size_t>(i)];
    // On firmware 3 the CH4 flag bits share the identifier's first word.
    inputs[Input::CH4Flags] = major3 ? static_cast<Word>(SensorId[0] | ch4Flags) : ch4Flags;
}

PasswordWords DeviceModel::holdingWordsAt(int reg) const
{
    const auto at = [this, reg](int i) { return holding[static_cast<std::size_t>(reg + i)]; };
    return {at(0), at(1), at(2)};
}
