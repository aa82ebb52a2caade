/*
 * Provides the fake device's register store and the three FakeLink transactions over it. Each
 * transaction first asks fault() for a scripted lost link or silence, then applies any numbered
 * read or write failure. Input reads copy from the shared register vector, holding reads return
 * zeros, and writes are appended to the device's log with a timestamp. The device mutex guards the
 * counters, vectors and scripts, so a test thread can script faults and inspect results while a
 * client polls from another thread.
 */
#include "FakeLink.h"

#include <thread>

void FakeDevice::setReal(int reg, double value)
{
    // The two words are computed before the lock is taken and land at reg and reg + 1, so one real
    // value occupies two consecutive input registers.
    const Reg::InputPair p = Reg::inputWords(value);
    std::lock_guard<std::mutex> hold(m);
    input[reg] = p[0];
    input[reg + 1] = p[1];
}

std::vector<FakeDevice::Write> FakeDevice::takeWrites()
{
    std::lock_guard<std::mutex> hold(m);
    // The recorded writes are moved out to the caller while the lock is held.
    return std::move(writes);
}

int FakeDevice::readCount()
{
    std::lock_guard<std::mutex> hold(m);
    return reads;
}

ModbusLink::Result FakeLink::fault()
{
    // With both flags set the outcome is LinkLost, because it is checked first.
    if (device->linkLost)
        return Result{Outcome::LinkLost, "fake: link lost"};
    if (device->silent)
        return Result{Outcome::Timeout, "fake: no answer"};
    return Result{};
}

ModbusLink::Result FakeLink::readInputRegisters(int, int address, int count, Words &out)
{
    std::chrono::milliseconds delay;
    {
        std::lock_guard<std::mutex> hold(device->m);
        // The delay is read under the lock but slept outside it, so a slow read does not hold up
        // other threads that touch the device during the wait.
        delay = device->readDelay;
    }
    std::this_thread::sleep_for(delay);
    std::lock_guard<std::mutex> hold(device->m);
    // The counter advances on every call, including faulted ones, so failReadNumber counts
    // attempts: with failReadNumber = 2 the third call fails even if the first was lost to
    // silence.
    const int number = device->reads++;
    out.clear();
    Result r = fault();
    // A scripted failure only replaces success; a lost link or silence keeps its own outcome. out
    // stays empty on any failure.
    if (r.ok() && number == device->failReadNumber)
        r = Result{Outcome::Timeout, "fake: scripted read failure"};
    if (r.ok())
        out.assign(device->input.begin() + address, device->input.begin() + address + count);
    return r;
}

ModbusLink::Result FakeLink::readHoldingRegisters(int, int, int count, Words &out)
{
    std::lock_guard<std::mutex> hold(device->m);
    Result r = fault();
    // Holding registers are not modelled: success yields count zeros, failure an empty vector.
    out = r.ok() ? Words(static_cast<std::size_t>(count), 0) : Words();
    return r;
}

ModbusLink::Result FakeLink::writeRegisters(int unit, int address, const Words &words)
{
    std::lock_guard<std::mutex> hold(device->m);
    Result r = fault();
    // The index is the number of writes recorded so far, and failed writes are recorded too, so
    // failWriteNumber = 0 fails the very first attempt and every later attempt has its own index.
    if (r.ok() && static_cast<int>(device->writes.size()) == device->failWriteNumber)
        r = Result{Outcome::Exception, "fake: scripted write failure"};
    // A failed write is recorded too: the request went out.
    device->writes.push_back({unit, address, words, std::chrono::steady_clock::now()});
    return r;
}

void loadTypicalDevice(FakeDevice &d)
{
    namespace In = Reg::Input;
    const std::pair<int, double> reals[] = {
        {In::WIs, 50.5},
        {In::Hs, 40.1},
        {In::Hi, 36.2},
        {In::Density, 0.8},
        {In::RelativeDensity, 0.6},
        {In::Temperature, 21.5},
        {In::Pressure, 1013.25},
        {In::CO2, 1.5},
        {In::H2, 0.0},
        {In::WIi, 45.6},
        {In::ReferenceFirst, 15.0},
        {In::ReferenceSecond, 0.0},
        {In::Z, 0.998},
        {In::AFR, 9.5},
        {In::MN, 80.0},
        {In::AvgGranularity, 30.0},
        {In::N2, 2.0},
        {In::Equivalent20mA, 60.0},
        {In::Equivalent4mA, 0.0},
        {In::SerialNumber, 1234.0},
        {In::AdditionalModels, 1011.0},
        {In::TimeConstant, 3.5},
        {In::Transfer, 0.25},
        {In::NormalizedViscosity, 1.01},
        {In::NormalizedThermalConductivity, 0.99},
    };
    for (const auto &[reg, value] : reals)
        d.setReal(reg, value);
    for (const Reg::RawField &f : Reg::rawFields) {
        if (f.isReal)
            d.setReal(f.reg, 1.5);
    }
    // Taken only after the setReal calls, since setReal locks the same non-recursive mutex and
    // would deadlock inside this scope.
    std::lock_guard<std::mutex> hold(d.m);
    auto &r = d.input;
    r[In::Unit] = 1;
    r[In::ModbusMovingAverage] = 1;
    r[In::ModbusMovingAverageCount] = 10;
    r[In::FirmwareBuild] = 0x0047;
    r[In::ViscositySensorID] = 12;
    r[In::MNModel] = 1;
    const Reg::Word sensorId[] = {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1122, 0x3344};
    const Reg::Word otherId[] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, 0xFF01};
    // Each identifier fills In::SensorIdWords consecutive registers from its first register.
    for (int i = 0; i < In::SensorIdWords; ++i) {
        r[In::SensorIdFirmware3 + i] = sensorId[i];
        r[In::SensorIdOther + i] = otherId[i];
    }
    r[In::Status1] = 0x0001;
    r[In::Year] = 2024;
    r[In::Month] = 3;
    r[In::Day] = 7;
    r[In::Hour] = 9;
    r[In::Minute] = 5;
    r[In::Second] = 3;
    r[In::DAC4mA] = 800;
    r[In::DAC20mA] = 4000;
    r[In::AnalogOutputParameter] = 2;
    r[In::CorrelativeModel] = 6;
    r[In::FirmwareNumber] = 404;
    r[In::PasswordResult] = 103;
    r[In::ModbusAddress] = 18;
    r[In::AvailableModels] = 110;
    r[In::HardwareEdition] = 1;
    r[In::FlagWord1] = 2;
    r[In::FlagWord2] = 5;
    r[In::BoardSerial] = 0x2345;
    r[In::BoardSerial + 1] = 0x0001;
    // Non-real raw fields are set last, so a named word above that shares a register with one of
    // them ends up as 7.
    for (const Reg::RawField &f : Reg::rawFields) {
        if (!f.isReal)
            r[f.reg] = 7;
    }
}
