#pragma once
// The faults the simulator can show, switched by name at start and through the control channel.
// Owned by the server thread; not shared with other threads.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

enum class Fault
{
    Silent,       // no answer at all
    Exception,    // exception answer (server device failure), writes not applied
    Corrupt,      // the answer fails its check (RTU: CRC; TCP: transaction id)
    Truncate,     // only the first half of the answer is sent
    Late,         // the answer comes after the late delay
    SerialChange, // the serial number changes on every read that covers it
    Nan,          // every measured real is NaN
    BadCodes,     // code words out of their ranges
};

class FaultInjector
{
public:
    static constexpr int Count = 8;

    static std::optional<Fault> fromName(const QString &name);
    static QString name(Fault fault);
    static QStringList names();

    void set(Fault fault, bool on) { flags[index(fault)] = on; }
    bool isOn(Fault fault) const { return flags[index(fault)]; }
    void clear() { flags.fill(false); }
    QStringList active() const;

private:
    static std::size_t index(Fault f) { return static_cast<std::size_t>(f); }
    std::array<bool, Count> flags{};
};
