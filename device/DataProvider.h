#pragma once
// The distribution thread: aligned to the middle of the wall-clock second, once a period it runs the
// client's distribution pass (logging step, boost button) while the client is connected and emits the
// records it got, when there are any, from the thread that owns it. Records are immutable and shared, so a
// hand-off copies only three pointers.
// Destroying it stops and joins the worker.
#include "Records.h"
#include "threading/HandOff.h"
#include "threading/PeriodicWorker.h"

#include <QObject>

#include <chrono>

class Client;

class DataProvider : public QObject
{
    Q_OBJECT
public:
    struct Schedule
    {
        std::chrono::milliseconds period{1000};
        bool alignToMidSecond = true;
    };

    explicit DataProvider(Client &client, QObject *parent = nullptr);
    DataProvider(Client &client, Schedule schedule, QObject *parent = nullptr);
    ~DataProvider() override;

    void start();
    // Clears the running flag and waits for the current pass to end.
    void stop();
    bool isRunning() const { return worker.isRunning(); }

    // Whether a wall-clock time lies in the middle of its second (0.45 s to 0.55 s).
    static bool isMidSecond(const QDateTime &t);

signals:
    void data_provided(Records records);

private:
    void pass();

    Client &client;
    const Schedule schedule;
    HandOff toOwner{this};
    PeriodicWorker worker;
};
