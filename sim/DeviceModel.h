#pragma once
// The simulated device without any I/O: its input and holding registers and how they respond to writes
// and to the passing of time (measurement drift, clock, boost, zero/span delays, login verdicts,
// the protected-write bracket). Time is passed in by the caller so tests can step it.
// Used from the server thread only; not thread-safe.
#include "FaultInjector.h"
#include "SimConfig.h"
#include "registers/RegisterMap.h"

#include <QDateTime>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

class DeviceModel
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int HoldingSpace = 200;
    using InputRegisters = std::array<Reg::Word, Reg::InputCount>;
    using HoldingRegisters = std::array<Reg::Word, HoldingSpace>;

    enum class WriteResult
    {
        Applied,
        Locked,     // a protected register outside the unlock bracket: nothing changed
        OutOfRange, // registers beyond the holding space: nothing changed
    };

    DeviceModel(const SimConfig &config, Clock::time_point start, const QDateTime &wallAtStart);

    // Brings the time-dependent registers up to `now`.
    void update(Clock::time_point now);
    WriteResult write(int start, const std::vector<Reg::Word> &words, Clock::time_point now);

    // The input registers as served, with the content faults laid over them. A read that covers the
    // serial number counts as a poll for the serial-change fault.
    InputRegisters servedInputs(const FaultInjector &faults, bool countsAsPoll);
    // The time an input read request came in, which the `request-time` fault shows.
    void noteReadRequest(Clock::time_point at) { readRequestAt = at; }
    const HoldingRegisters &holdings() const { return holding; }

    Reg::Word input(int reg) const { return inputs.at(static_cast<std::size_t>(reg)); }
    void setInput(int reg, Reg::Word value);

    bool answersTo(int unit) const { return unit == configuredUnit || unit == currentUnit(); }
    int currentUnit() const { return input(Reg::Input::ModbusAddress); }
    bool isUnlocked() const { return unlockedLevel.has_value(); }
    QDateTime deviceTime(Clock::time_point now) const;

private:
    void applyLock(const std::vector<Reg::Word> &words);
    void applySetting(int reg, Clock::time_point now);
    void applyTimeSetting(Clock::time_point now);
    void startSensorCommand(Reg::Word command, Clock::time_point now);
    void evaluateLogin();
    void putReal(int reg, double value);
    void putUnsigned(int reg, std::uint32_t value);
    void placeSensorId();
    Reg::PasswordWords holdingWordsAt(int reg) const;

    struct PendingCalibration
    {
        Clock::time_point due;
        bool co2;
        Reg::Word mask;
    };

    const SimConfig config;
    const int configuredUnit;
    const Clock::time_point start;
    QDateTime deviceTimeAtStart;
    int reference;
    InputRegisters inputs{};
    HoldingRegisters holding{};
    Reg::PasswordWords guiWords{};
    Reg::PasswordWords levelWords{};
    std::optional<int> unlockedLevel;
    std::optional<Clock::time_point> boostUntil;
    std::vector<PendingCalibration> pendingCalibrations;
    Reg::Word ch4Flags = 0;
    bool validationOutput = false;
    std::uint32_t serialPolls = 0;
    Clock::time_point readRequestAt;
};
