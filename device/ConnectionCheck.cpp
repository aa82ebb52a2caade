/*
 * Checks a newly connected device for what an earlier session left behind: the test output flag
 * with its code, and the access lock words. Both are read in one bus session, and the lock is
 * relocked in that same session when it is open or could not be read. The console report is
 * printed from the Found record once the session has ended. readHolding turns a failed read, or
 * one with the wrong word count, into an empty result.
 */
#include "ConnectionCheck.h"

#include "BusSession.h"
#include "Client.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "registers/RegisterMap.h"

#include <algorithm>

namespace ConnectionCheck {

namespace {

constexpr int TestWords = 2; // the test flag and its code

std::optional<ModbusLink::Words> readHolding(BusSession &bus, int unit, int start, int count)
{
    ModbusLink::Words out;
    // An answer reported good but with fewer or more words than asked counts as unread, so the
    // indexing below never goes past what came.
    if (!bus.readHoldingRegisters(unit, start, count, out).ok() || out.size() != std::size_t(count))
        return std::nullopt;
    return out;
}

void printReport(const Found &found)
{
    Language &langua = Language::instance();
    // leftUnlocked and lockUnread never hold together, since one needs the words read and the
    // other needs them unread; the relock result only decides between warning and error.
    if (found.leftUnlocked)
        custom_print(langua.translate(found.relocked ? "WarnDeviceLeftUnlocked" : "ErrDeviceLeftUnlocked"));
    else if (found.lockUnread)
        custom_print(langua.translate("WarnLockUnread"));
    if (found.outputUnread)
        custom_print(langua.translate("WarnOutputStateUnread"));
}

} // namespace

Found run(Client &client)
{
    Found found;
    if (!client.connected)
        return found;
    {
        // The braces end the bus session before printReport runs.
        BusSession bus(client);
        const int unit = client.unit;
        const auto test = readHolding(bus, unit, Reg::Holding::DACTestEnable, TestWords);
        const auto lock = readHolding(bus, unit, Reg::Holding::AccessLock, Reg::Holding::PasswordWords);
        found.outputUnread = !test;
        // TestWords is 2: word 0 is the flag and word 1 the held code, which is taken only when
        // the flag reads Reg::On.
        if (test && (*test)[0] == Reg::On)
            found.forcedCode = (*test)[1];
        found.lockUnread = !lock;
        // Any non-zero word means the lock is open: for example {0, 5} counts as unlocked.
        found.leftUnlocked =
            lock && std::any_of(lock->begin(), lock->end(), [](Reg::Word w) { return w != 0; });
        if (found.leftUnlocked || found.lockUnread) {
            found.relockWritten = true;
            found.relocked = bus.write(Reg::Holding::AccessLock,
                                       ModbusLink::Words(Reg::RelockWords.begin(), Reg::RelockWords.end()));
        }
    }
    printReport(found);
    return found;
}

} // namespace ConnectionCheck
