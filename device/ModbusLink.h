#pragma once
// The transport under the device client: one open Modbus link (RTU or TCP) and the three functions the
// device uses. Implementations make sure that an answer is only ever taken for the request that asked
// for it: after a failed transaction they resynchronise the link before returning. Not thread-safe:
// the client calls it only while holding the bus lock.
#include <QString>

#include <cstdint>
#include <vector>

class ModbusLink
{
public:
    enum class Outcome
    {
        Ok,
        Exception, // the device answered with a Modbus exception
        Timeout,   // no (complete) answer within the time-out
        BadAnswer, // a malformed or mismatched answer, discarded
        LinkReset, // the port or connection broke and was opened again
        LinkLost   // the port or connection is gone and could not be reopened
    };

    struct Result
    {
        Outcome outcome = Outcome::Ok;
        QString error; // the transport's text for a failure

        bool ok() const { return outcome == Outcome::Ok; }
    };

    using Words = std::vector<std::uint16_t>;

    virtual ~ModbusLink() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // True when a link found lost is worth trying again for a while (a network outage may pass); a
    // serial port that is gone means the converter was pulled.
    virtual bool reconnects() const { return false; }
    // `out` is resized to the number of registers received (empty on failure).
    virtual Result readInputRegisters(int unit, int address, int count, Words &out) = 0;
    virtual Result readHoldingRegisters(int unit, int address, int count, Words &out) = 0;
    virtual Result writeRegisters(int unit, int address, const Words &words) = 0;
};
