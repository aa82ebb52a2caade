#pragma once
// Address scan, one per login attempt: probes the unit the user gave (twice), then units 0 to 255 in
// order until one answers, and emits the unit found or -1.
// Thread: a PeriodicWorker that runs the scan as its one step, started once; stop() may come from the main
// thread at any time and takes effect before the next scan step (the probe in progress is finished first).
// The probe takes the bus lock for one probe only; over a client, the client's data poll pauses while the
// scan runs. Results are emitted from the thread that owns the scan. A probe that finds the link closed ends
// the scan: a closed link cannot answer at any unit.
#include "threading/HandOff.h"
#include "threading/PeriodicWorker.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class Client;

struct ProbeAnswer
{
    enum Outcome
    {
        Good,
        Error,
        NoLink
    };
    Outcome outcome;
    QString error; // the error's text, for Error and NoLink
};
using AddressProbe = std::function<ProbeAnswer(int unit)>;

class ModbusAddressThread : public QObject
{
    Q_OBJECT
public:
    // Scans over the client's link, starting with its current unit.
    explicit ModbusAddressThread(Client &client, QObject *parent = nullptr);
    // For a probe of one's own (tests).
    ModbusAddressThread(int user_unit, AddressProbe probe, QObject *parent = nullptr);
    ~ModbusAddressThread() override;

    // Runs the scan once; later calls do nothing.
    void start();
    void stop();
    bool isFinished() const { return finished.load(); }
    bool isCancelled() const { return cancel_scan.load(); }

    const int user_unit;

    // The address probe over the client: the bus lock held for one read of the probe register.
    static ProbeAnswer probeClient(Client &client, int unit);

signals:
    void modbus_address_signal(int unit);
    void modbus_text_signal(const QString &text);

private:
    void run();
    // The unit that answered, or -1.
    int find();
    // True when `unit` answered; prints "InfoModbus" then.
    bool answers(int unit, QString *error = nullptr);

    AddressProbe probe;
    std::atomic<int> *scanning = nullptr; // the client's count of running scans
    std::atomic<bool> cancel_scan{false};
    bool linkGone = false; // worker only
    std::atomic<bool> finished{false};
    bool started = false; // owner's thread only
    HandOff toOwner{this};
    PeriodicWorker worker;
};
