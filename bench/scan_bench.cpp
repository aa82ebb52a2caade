// The worst-case address scan over RTU: the client connects to a pty at 19200 baud with unit 18, and the
// scan probes 18 twice and then walks 0, 1, 2, ... until onx-sim answers at 247, the highest unit RTU
// allows; then the same with nothing on the line at all (258 unanswered probes, result -1). Prints the
// time from the scan's start to its result and the mean cost of a probe. The scan's console lines go
// to standard output. Usage: scan_bench [device|none|both]
#include "catalogue/Language.h"
#include "connection/ModbusAddressThread.h"
#include "device/Client.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int DeviceUnit = 247;

struct Outcome
{
    int unit = -2;
    int probes = 0;
    double seconds = 0;
};

Outcome timeScan(Client &client)
{
    Outcome outcome;
    ModbusAddressThread scan(client);
    QEventLoop loop;
    QObject::connect(&scan, &ModbusAddressThread::modbus_text_signal, &loop, [&] { ++outcome.probes; });
    QObject::connect(&scan, &ModbusAddressThread::modbus_address_signal, &loop, [&](int unit) {
        outcome.unit = unit;
        loop.quit();
    });
    const auto t0 = std::chrono::steady_clock::now();
    scan.start();
    loop.exec();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    outcome.probes += 2; // the given unit's two probes come before the first progress text
    return outcome;
}

bool run(bool withDevice)
{
    PtyPair pty;
    if (!pty.start()) {
        std::printf("socat did not start\n");
        return false;
    }
    std::unique_ptr<SimProcess> sim;
    if (withDevice) {
        sim = std::make_unique<SimProcess>(
            QStringList{"--rtu", pty.serverSide(), "--unit", QString::number(DeviceUnit)});
        if (!sim->waitReady()) {
            std::printf("onx-sim did not start\n");
            return false;
        }
    }
    Client client(Language::instance());
    client.connect(Reg::DefaultUnit, pty.clientSide());
    if (!client.connected) {
        std::printf("could not open %s\n", qPrintable(pty.clientSide()));
        return false;
    }
    const Outcome o = timeScan(client);
    client.disconnect();
    std::printf("%-32s result %4d  probes %3d  %.1f s  (%.0f ms a probe)\n",
                withDevice ? "device at 247, 18 given:" : "nothing on the line, 18 given:", o.unit, o.probes,
                o.seconds, 1000 * o.seconds / o.probes);
    return o.unit == (withDevice ? DeviceUnit : -1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("both");
    bool ok = true;
    if (which != "none")
        ok = run(true) && ok;
    if (which != "device")
        ok = run(false) && ok;
    return ok ? 0 : 1;
}
