#pragma once
// An in-process device behind the ModbusLink interface: 200 input registers that tests fill, a record
// of every write with its time, and scripted faults (silence, a failing write, a lost link, a slow
// read). The client owns the link; the test keeps the shared state. Safe from any thread.
#include "device/ModbusLink.h"
#include "registers/RegisterMap.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

struct FakeDevice
{
    struct Write
    {
        int unit;
        int address;
        ModbusLink::Words words;
        std::chrono::steady_clock::time_point at;
    };

    std::mutex m;
    std::vector<Reg::Word> input = std::vector<Reg::Word>(Reg::InputCount, 0);
    std::vector<Write> writes;
    int reads = 0;
    std::atomic<bool> silent{false};   // every transaction times out
    std::atomic<bool> linkLost{false}; // every transaction reports a lost link
    int failWriteNumber = -1;          // the write with this index (0-based) fails
    int failReadNumber = -1;           // the read with this index (0-based) fails
    std::chrono::milliseconds readDelay{0};

    void setReal(int reg, double value);
    std::vector<Write> takeWrites();
    int readCount();
};

class FakeLink : public ModbusLink
{
public:
    explicit FakeLink(std::shared_ptr<FakeDevice> fakeDevice) : device(std::move(fakeDevice)) {}

    bool isOpen() const override { return open; }
    void close() override { open = false; }
    Result readInputRegisters(int unit, int address, int count, Words &out) override;
    Result readHoldingRegisters(int unit, int address, int count, Words &out) override;
    Result writeRegisters(int unit, int address, const Words &words) override;

private:
    Result fault();

    std::shared_ptr<FakeDevice> device;
    bool open = true;
};

// A plausible device: every field decodes, firmware 404 build 7, password result 103 (level 3).
void loadTypicalDevice(FakeDevice &device);
