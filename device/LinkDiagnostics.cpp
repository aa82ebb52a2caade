/*
 * Keeps the counts declared in the header under one mutex, so each recording call takes the lock
 * once and a failure's request count, kind count and last error change together; counts() copies
 * them and works out the round-trip quantiles at the moment of reading.
 */
#include "LinkDiagnostics.h"

#include <QDateTime>

void LinkDiagnostics::answered(Micros time)
{
    std::lock_guard<std::mutex> hold(lock);
    ++now.requests;
    ++now.answers;
    rtt.add(time);
}

void LinkDiagnostics::exception(int code, Micros time, const QString &text)
{
    std::lock_guard<std::mutex> hold(lock);
    noteFailure(Failure::Exception, text);
    // Codes 1 to 11 keep their own slot and every other code shares slot 0: code 3 lands in slot
    // 3, while code 12 or -1 lands in slot 0.
    ++now.exceptions[static_cast<std::size_t>(code >= 1 && code < ExceptionCodes ? code : 0)];
    rtt.add(time);
}

void LinkDiagnostics::failed(Failure kind, const QString &text)
{
    std::lock_guard<std::mutex> hold(lock);
    noteFailure(kind, text);
}

void LinkDiagnostics::noteFailure(Failure kind, const QString &text)
{
    ++now.requests;
    ++now.failures[static_cast<std::size_t>(kind)];
    now.lastError = LastError{kind, text, QDateTime::currentMSecsSinceEpoch()};
}

void LinkDiagnostics::polled(bool fresh)
{
    std::lock_guard<std::mutex> hold(lock);
    ++(fresh ? now.freshPolls : now.stalePolls);
}

LinkDiagnostics::Counts LinkDiagnostics::counts() const
{
    std::lock_guard<std::mutex> hold(lock);
    Counts c = now;
    c.rttMedian = rtt.quantile(0.5);
    c.rttP99 = rtt.quantile(0.99);
    return c;
}

void LinkDiagnostics::reset()
{
    std::lock_guard<std::mutex> hold(lock);
    now = Counts{};
    rtt.clear();
}
