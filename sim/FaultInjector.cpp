/*
 * Keeps one state per fault in an array indexed by the enum value, with the names in a table of
 * the same order. Each setter replaces a fault's whole state, so switching it anew drops any
 * earlier timer or one-shot mark; expire and requestHandled reset spent states to off.
 */
#include "FaultInjector.h"

namespace {
// Each name's position must match its enum value, since fromName casts the index back to a Fault.
const std::array<const char *, FaultInjector::Count> faultNames{
    "silent",        "exception", "corrupt",      "truncate",       "late",
    "serial-change", "nan",       "bad-codes",    "duplicate",      "wrong-unit",
    "trickle",       "tcp-cut",   "request-time", "wrong-function", "wrong-length"};
}

std::optional<Fault> FaultInjector::fromName(const QString &name)
{
    for (std::size_t i = 0; i < faultNames.size(); ++i)
        if (name == QLatin1String(faultNames[i]))
            return static_cast<Fault>(i);
    return std::nullopt;
}

QString FaultInjector::name(Fault fault)
{
    return faultNames[index(fault)];
}

QStringList FaultInjector::names()
{
    QStringList all;
    for (const char *n : faultNames)
        all << n;
    return all;
}

void FaultInjector::set(Fault fault, bool on)
{
    states[index(fault)] = State{on, false, std::nullopt};
}

void FaultInjector::setUntil(Fault fault, Clock::time_point until)
{
    states[index(fault)] = State{true, false, until};
}

void FaultInjector::setOnce(Fault fault)
{
    states[index(fault)] = State{true, true, std::nullopt};
}

QStringList FaultInjector::active() const
{
    QStringList on;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].on)
            on << faultNames[i];
    return on;
}

void FaultInjector::expire(Clock::time_point now)
{
    for (State &s : states)
        if (s.on && s.until && now >= *s.until)
            s = State{};
}

void FaultInjector::requestHandled()
{
    for (State &s : states)
        if (s.once)
            s = State{};
}
