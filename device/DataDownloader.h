#pragma once
// The polling thread: once a period, from the start of a wall-clock second (so that every poll is done
// well before the distribution pass in the middle of the second takes its records, and each pass finds
// exactly one new poll), it runs the client's poll while the client is connected, signals
// stale data once the stale count passes the limit (on every poll from then on), and signals a lost
// link once per connection. Signals are emitted from the worker thread; receivers in the GUI thread get
// them queued. Destroying it stops and joins the worker.
#include "PeriodicWorker.h"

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

    Client &client;
    const Schedule schedule;
    PeriodicWorker worker;
};
