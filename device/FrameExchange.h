#pragma once
// Modbus requests (RTU or TCP) whose answers are received against a deadline and checked whole.
// libmodbus waits a byte time-out for every byte, so a device that trickles its answer just under it
// holds the bus for minutes; and over TCP it takes an answer whatever unit identifier it names, so an
// answer from another unit (a gateway mixing up its devices, a device that answers for every unit)
// would pass as this unit's. These calls send the request themselves, receive the answer until the
// transaction's deadline at the latest, and take it only when it names the request's unit and
// function, has a good CRC (RTU) and echoes what the request asked for (byte count of a read; address
// and count of a write). Same results as libmodbus's calls: the number of registers, or -1 with errno
// set (ETIMEDOUT for a late or unfinished answer, EMBBADCRC, EMBBADSLAVE for another unit,
// EMBBADDATA for a mismatch, the exception or transport error else). Raw TCP requests carry
// transaction id 0; the link reconnects after any failure, so no answer of an earlier request can
// arrive on the connection a request uses.
#include "LinkDiagnostics.h"

#include <chrono>
#include <cstdint>
#include <optional>

class TrafficMonitor;

struct _modbus;

namespace FrameExchange {

struct Timing
{
    std::chrono::milliseconds byteTimeout;          // for the first byte and between bytes
    std::chrono::steady_clock::time_point deadline; // for the whole answer
};

// What an exchange shows its link's diagnostics: the frames for the monitor, and why an answer that
// came was refused (an errno alone cannot tell a wrong function from a wrong length).
struct Watch
{
    TrafficMonitor *monitor = nullptr; // gets the request and what came back; may be null
    std::optional<LinkDiagnostics::Failure> refused;
};

int readRegisters(_modbus *ctx, const Timing &timing, Watch &watch, int unit, int function, int address,
                  int count, std::uint16_t *out);
int writeRegisters(_modbus *ctx, const Timing &timing, Watch &watch, int unit, int address, int count,
                   const std::uint16_t *words);

} // namespace FrameExchange
