#pragma once
// What the current link has been through: requests, answers, failures by kind (exception answers also
// by code), round-trip times, polls fresh and stale, and the latest failure with its time. The link
// counts from whichever thread holds the bus (mostly the polling thread), the poll counts its verdict,
// the GUI reads a copy now and then. A count is one uncontended lock: tens of nanoseconds.
//
// Every request ends as one answer or one failure, so requests = answers + failures; a request that
// could not go out because the link was down counts as a link failure.
#include "RttHistogram.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

class LinkDiagnostics
{
public:
    using Micros = std::chrono::microseconds;

    enum class Failure
    {
        Timeout,       // no answer, or not all of it, in time
        Crc,           // RTU answer with a bad check
        WrongUnit,     // an answer from another unit
        WrongFunction, // an answer to another function
        WrongLength,   // an answer whose byte count or echo does not fit the request
        BadFrame,      // bytes that are no answer at all (TCP: a wrong transaction or protocol id)
        Exception,     // a Modbus exception answer
        Link           // the port or connection failed, or was down
    };
    static constexpr int FailureKinds = 8;
    // Modbus exception codes 1 to 11 at their own index; 0 counts any other code.
    static constexpr int ExceptionCodes = 12;

    struct LastError
    {
        Failure kind;
        QString text;       // the transport's text
        qint64 atMsecs = 0; // wall clock, ms since the epoch
    };

    struct Counts
    {
        std::uint64_t requests = 0;
        std::uint64_t answers = 0;
        std::array<std::uint64_t, FailureKinds> failures{};
        std::array<std::uint64_t, ExceptionCodes> exceptions{};
        std::uint64_t freshPolls = 0;
        std::uint64_t stalePolls = 0;
        // Of the answers taken, exception answers included; none before the first.
        std::optional<Micros> rttMedian;
        std::optional<Micros> rttP99;
        std::optional<LastError> lastError;

        std::uint64_t failed(Failure kind) const { return failures[static_cast<std::size_t>(kind)]; }
    };

    void answered(Micros rtt);
    void exception(int code, Micros rtt, const QString &text);
    // Any failure but an exception answer.
    void failed(Failure kind, const QString &text);
    void polled(bool fresh);

    Counts counts() const;
    void reset();

private:
    void noteFailure(Failure kind, const QString &text); // under the lock

    mutable std::mutex lock;
    Counts now;
    RttHistogram rtt;
};
