/*
 * Runs the client's distribution pass on a PeriodicWorker thread and emits data_provided with the
 * resulting Records from the owning thread, through a HandOff. Nothing runs until start; stop,
 * which the destructor also calls, joins the worker.
 */
#include "DataProvider.h"

#include "Client.h"

DataProvider::DataProvider(Client &sharedClient, QObject *parent)
    : DataProvider(sharedClient, Schedule{}, parent)
{
}

DataProvider::DataProvider(Client &sharedClient, Schedule pollSchedule, QObject *parent)
    : QObject(parent), client(sharedClient), schedule(pollSchedule)
{
    // Registering the type by name lets Records travel through queued signal connections.
    qRegisterMetaType<Records>("Records");
}

DataProvider::~DataProvider()
{
    stop();
}

void DataProvider::start()
{
    std::function<bool()> align;
    if (schedule.alignToMidSecond)
        align = [this] { return worker.alignToWallClock(450, 550); };
    worker.start(schedule.period, std::move(align), [this] { pass(); });
}

void DataProvider::stop()
{
    worker.stop();
}

bool DataProvider::isMidSecond(const QDateTime &t)
{
    const int ms = t.time().msec();
    return ms >= 450 && ms <= 550;
}

void DataProvider::pass()
{
    if (!client.connected)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const Records records = client.provideData(passDate(now), passTime(now));
    // A pass that produced no records emits nothing.
    if (records.DataDict->isEmpty())
        return;
    toOwner.post([this, records] { emit data_provided(records); });
}
