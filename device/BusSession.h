#pragma once
// Holds the client's bus lock for one whole sequence of Modbus transactions and makes them on the
// client's link. Created on the stack by any thread that talks to the device (device operations, the
// poll, the login writes, the address probe, the validation output); the lock is released when it goes
// out of scope, whatever path leaves the sequence. Never create a second one in the same thread while
// one is alive: the bus lock is not recursive.
#include "ModbusLink.h"

#include <mutex>

class Client;

class BusSession
{
public:
    explicit BusSession(Client &client);
    BusSession(const BusSession &) = delete;
    BusSession &operator=(const BusSession &) = delete;

    // With the client's current unit.
    ModbusLink::Result writeRegisters(int address, const ModbusLink::Words &words);
    ModbusLink::Result readInputRegisters(int address, int count, ModbusLink::Words &out);
    // With an explicit unit (the address probe).
    ModbusLink::Result readHoldingRegisters(int unit, int address, int count, ModbusLink::Words &out);

    bool write(int address, const ModbusLink::Words &words) { return writeRegisters(address, words).ok(); }
    // Writes of this session that were not answered as good.
    int failedWrites() const { return writeFailures; }

private:
    ModbusLink *openLink(ModbusLink::Result &failure) const;

    Client &client;
    std::lock_guard<std::mutex> hold;
    int writeFailures = 0;
};
