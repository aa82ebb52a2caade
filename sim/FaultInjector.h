#pragma once
// The faults the simulator can show, switched by name at start and through the control channel: on
// until switched off, on for a while, or once (for the next request addressed to the device). Also
// holds the delay of the `late` fault and the gap of the `trickle` fault. Owned by the server thread; not
// shared with other threads.
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <optional>

enum class Fault
{
    Silent,        // no answer at all
    Exception,     // exception answer (server device failure), writes not applied
    Corrupt,       // the answer fails its check (RTU: CRC; TCP: transaction id)
    Truncate,      // only the first half of the answer is sent
    Late,          // the answer comes after the late delay
    SerialChange,  // the serial number changes on every read that covers it
    Nan,           // every measured real is NaN
    BadCodes,      // code words out of their ranges
    Duplicate,     // the answer is sent twice
    WrongUnit,     // the answer, well formed, names another unit than the request
    Trickle,       // the answer goes out one byte at a time, the trickle gap apart
    TcpCut,        // TCP: the connection is closed and new ones are refused
    RequestTime,   // Hs and the first raw-sensor real hold the time the request came in
    WrongFunction, // the answer, well formed, names another function than the request
    WrongLength,   // the answer, well formed, is one register short (a read) or echoes one less (a write)
};

class FaultInjector
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int Count = 15;

    static std::optional<Fault> fromName(const QString &name);
    static QString name(Fault fault);
    static QStringList names();

    void set(Fault fault, bool on);
    // On until `until`, then off by itself.
    void setUntil(Fault fault, Clock::time_point until);
    // On for the next request only.
    void setOnce(Fault fault);
    bool isOn(Fault fault) const { return states[index(fault)].on; }
    void clear() { states.fill(State{}); }
    QStringList active() const;

    // Switches off the faults whose time has run out.
    void expire(Clock::time_point now);
    // A request addressed to the device was handled: one-shot faults are spent.
    void requestHandled();

    std::chrono::milliseconds lateDelay{500};
    std::chrono::milliseconds trickleGap{300};

private:
    struct State
    {
        bool on = false;
        bool once = false;
        std::optional<Clock::time_point> until;
    };
    static std::size_t index(Fault f) { return static_cast<std::size_t>(f); }
    std::array<State, Count> states{};
};
