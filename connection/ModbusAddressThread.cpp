/*
 * Runs the unit-address scan on a worker thread. run() wraps find() in the client's scan counter,
 * find() tries the preferred unit and then units 0 to 255 through the injected probe, and each
 * progress text and the final unit are posted to the owner's thread before their signals are
 * emitted. A probe that reports a lost link sets linkGone, which ends both the retry and the loop.
 */
#include "ModbusAddressThread.h"

#include "catalogue/KeyText.h"
#include "catalogue/custom_print.h"
#include "device/BusSession.h"
#include "device/Client.h"

ModbusAddressThread::ModbusAddressThread(Client &client, QObject *parent)
    : ModbusAddressThread(
          client.unit, [&client](int unit) { return probeClient(client, unit); }, parent)
{
    // Only the client constructor sets this; the probe constructor leaves it null, so run()
    // touches no counter.
    scanning = &client.address_scans;
}

ProbeAnswer ModbusAddressThread::probeClient(Client &client, int unit)
{
    BusSession bus(client);
    ModbusLink::Words words;
    const ModbusLink::Result result =
        bus.readHoldingRegisters(unit, Reg::ProbeRegister, Reg::ProbeCount, words);
    if (result.ok())
        return {ProbeAnswer::Good, {}};
    // A LinkLost outcome becomes NoLink, which stops the scan; any other failure is an Error, and
    // the scan moves on to the next unit.
    return {result.outcome == ModbusLink::Outcome::LinkLost ? ProbeAnswer::NoLink : ProbeAnswer::Error,
            result.error};
}

ModbusAddressThread::ModbusAddressThread(int preferredUnit, AddressProbe unitProbe, QObject *parent)
    : QObject(parent), user_unit(preferredUnit), probe(std::move(unitProbe))
{
}

ModbusAddressThread::~ModbusAddressThread()
{
    stop();
    worker.stop();
}

void ModbusAddressThread::start()
{
    if (started)
        return;
    started = true;
    worker.start(std::chrono::milliseconds(0), {}, [this] {
        run();
        worker.finish();
    });
}

void ModbusAddressThread::stop()
{
    cancel_scan = true;
}

void ModbusAddressThread::run()
{
    // The data poll keeps off the bus meanwhile: at a unit where nothing answers it would only cost
    // time-outs between the probes and count towards a stale-data logout that ends the scan.
    if (scanning)
        ++*scanning;
    const int unit = find();
    if (scanning)
        --*scanning;
    // Set before the signal is posted, so isFinished() is already true when the owner receives the
    // unit.
    finished = true;
    toOwner.post([this, unit] { emit modbus_address_signal(unit); });
}

bool ModbusAddressThread::answers(int unit, QString *error)
{
    const ProbeAnswer answer = probe(unit);
    if (answer.outcome == ProbeAnswer::NoLink)
        linkGone = true;
    if (answer.outcome != ProbeAnswer::Good) {
        if (error)
            *error = answer.error;
        return false;
    }
    custom_print(keyText("InfoModbus", {QString::number(unit)}));
    return true;
}

int ModbusAddressThread::find()
{
    // The second try is skipped once the first one found the link closed; a unit that answers on
    // either try is kept without scanning.
    if (answers(user_unit) || (!linkGone && answers(user_unit)))
        return user_unit;
    // The loop checks the stop request and the lost link before each unit, so a pass that finds
    // nothing returns -1.
    for (int unit = 0; unit <= 255 && !cancel_scan && !linkGone; ++unit) {
        const QString progress = keyText("WarnModbus", {QString::number(user_unit), QString::number(unit)});
        custom_print(progress);
        toOwner.post([this, progress] { emit modbus_text_signal(progress); });
        QString error;
        if (answers(unit, &error))
            return unit;
        custom_print(keyText("ErrModbus", {error}));
    }
    return -1;
}
