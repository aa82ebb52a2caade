#pragma once
// Serial-port watcher: while running, enumerates the machine's serial ports once per period and emits
// COM_signal with the new list (enumeration order) when the sorted port texts changed.
// Thread: its own std::thread; start()/stop() from the main thread only. The list reaches receivers in
// other threads by queued delivery. ports_text is touched by the worker only while it runs, so it
// survives a stop and a start: a change made while stopped is reported by the first pass after start.
#include "SerialPortEnumerator.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    bool isRunning() const { return running.load(); }

    static QStringList sortedTexts(const SerialPortList &ports);

signals:
    void COM_signal(const SerialPortList &ports);

private:
    void run();
    // False when stop() ended the wait.
    bool waitPeriod();

    const SerialPortEnumerator &enumerator;
    const std::chrono::milliseconds period;
    QStringList ports_text;
    std::atomic<bool> running{false};
    std::mutex waitLock;
    std::condition_variable wake;
    std::thread worker;
};
