/*
 * Takes the client's bus lock in the constructor's initialiser, so every call on the session runs
 * under it. Each transaction goes through openLink(), which hands out the client's link only while
 * the client counts as connected.
 */
#include "BusSession.h"

#include "Client.h"

BusSession::BusSession(Client &sharedClient) : client(sharedClient), hold(sharedClient.lock) {}

ModbusLink *BusSession::openLink(ModbusLink::Result &failure) const
{
    if (client.connected && client.link)
        return client.link.get();
    // A missing or disconnected link is reported as LinkLost, so the address probe ends its scan
    // just as it does when a link drops.
    failure = ModbusLink::Result{ModbusLink::Outcome::LinkLost, QStringLiteral("not connected")};
    return nullptr;
}

ModbusLink::Result BusSession::writeRegisters(int address, const ModbusLink::Words &words)
{
    ModbusLink::Result failure;
    ModbusLink *link = openLink(failure);
    const ModbusLink::Result result = link ? link->writeRegisters(client.unit, address, words) : failure;
    // Also counts writes refused because no link was open.
    if (!result.ok())
        ++writeFailures;
    return result;
}

ModbusLink::Result BusSession::readInputRegisters(int address, int count, ModbusLink::Words &out)
{
    ModbusLink::Result failure;
    ModbusLink *link = openLink(failure);
    if (!link) {
        out.clear();
        return failure;
    }
    return link->readInputRegisters(client.unit, address, count, out);
}

ModbusLink::Result BusSession::readHoldingRegisters(int unit, int address, int count, ModbusLink::Words &out)
{
    ModbusLink::Result failure;
    ModbusLink *link = openLink(failure);
    if (!link) {
        out.clear();
        return failure;
    }
    return link->readHoldingRegisters(unit, address, count, out);
}
