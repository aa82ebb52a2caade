#pragma once
// Serial-port watcher: while running, enumerates the machine's serial ports once per period and emits
// COM_signal with the new list (enumeration order), from the thread that owns it, when the sorted port
// texts changed.
// Thread: a PeriodicWorker; start()/stop() from the owning thread only. ports_text is touched by the
// worker only while it runs, so it survives a stop and a start: a change made while stopped is reported
// by the first pass after start.
#include "SerialPortEnumerator.h"
#include "threading/HandOff.h"
#include "threading/PeriodicWorker.h"

#include <QObject>
#include <QStringList>

#include <chrono>

class COMPortThread : public QObject
{
    Q_OBJECT
public:
    // `enumerator` must outlive the watcher.
    explicit COMPortThread(const SerialPortEnumerator &enumerator,
                           std::chrono::milliseconds period = std::chrono::seconds(1),
                           QObject *parent = nullptr);
    ~COMPortThread() override;

    // Starts the loop; does nothing while it already runs.
    void start();
    // Ends the loop and waits for the thread: at most one enumeration, the wait is cut short.
    void stop();
    bool isRunning() const { return worker.isRunning(); }

    static QStringList sortedTexts(const SerialPortList &ports);

signals:
    void COM_signal(const SerialPortList &ports);

private:
    void scan();

    const SerialPortEnumerator &enumerator;
    const std::chrono::milliseconds period;
    QStringList ports_text;
    HandOff toOwner{this};
    PeriodicWorker worker;
};
