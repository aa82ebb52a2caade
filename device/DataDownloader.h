#pragma once
// The polling thread: once a period, from the start of a wall-clock second (so that every poll is done
// well before the distribution pass in the middle of the second takes its records, and each pass finds
// exactly one new poll), it runs the client's poll while the client is connected, reports stale data
// once the stale count passes the limit (on every poll from then on), and reports a lost link once per
// connection. A link that reconnects (TCP) rides out an outage within that limit: its polls are stale,
// and only past the limit is it reported lost, instead of stale, while still down. A report names the link
// its poll ran on and goes through a HandOff; the thread that owns this object (the GUI thread) emits its
// signal only while that link is still open and current, so a report still on its way when the user logged
// out cannot end the next login. Destroying it stops and joins the worker.
#include "threading/HandOff.h"
#include "threading/PeriodicWorker.h"

#include <QObject>

#include <chrono>

class Client;

class DataDownloader : public QObject
{
    Q_OBJECT
public:
    struct Schedule
    {
        std::chrono::milliseconds period{1000};
        int staleLimit = 20; // the signal comes from the poll after this many stale ones
        bool alignToSecondStart = true;
    };

    explicit DataDownloader(Client &client, QObject *parent = nullptr);
    DataDownloader(Client &client, Schedule schedule, QObject *parent = nullptr);
    ~DataDownloader() override;

    void start();
    // Clears the running flag and waits for the current poll to end.
    void stop();
    bool isRunning() const { return worker.isRunning(); }

signals:
    void stale_data_signal();
    void USB_signal();

private:
    void poll();
    void report(bool stale, quint64 link);
    void deliver(bool stale, quint64 link);

    Client &client;
    const Schedule schedule;
    HandOff toOwner{this};
    PeriodicWorker worker;
};
