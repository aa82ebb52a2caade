#include "DataDownloader.h"

#include "Client.h"

DataDownloader::DataDownloader(Client &sharedClient, QObject *parent)
    : DataDownloader(sharedClient, Schedule{}, parent)
{
}

DataDownloader::DataDownloader(Client &sharedClient, Schedule pollSchedule, QObject *parent)
    : QObject(parent), client(sharedClient), schedule(pollSchedule)
{
}

DataDownloader::~DataDownloader()
{
    stop();
}

void DataDownloader::start()
{
    std::function<bool()> align;
    if (schedule.alignToSecondStart)
        align = [this] { return worker.alignToWallClock(0, 100); };
    worker.start(schedule.period, std::move(align), [this] { poll(); });
}

void DataDownloader::stop()
{
    worker.stop();
}

void DataDownloader::poll()
{
    if (!client.connected)
        return;
    // Taken before the poll: should the link change meanwhile, the poll's report is dropped rather
    // than charged to the new link (the next poll reports again if need be).
    const quint64 link = client.linkGeneration();
    const QDateTime now = QDateTime::currentDateTime();
    const int staleCount = client.getData(passDate(now), passTime(now));
    const bool overAllowance = staleCount > schedule.staleLimit;
    // A link that reconnects is reported lost only once its outage has used up the stale allowance.
    if (client.take_link_lost() || (overAllowance && client.link_down()))
        report(false, link);
    else if (overAllowance)
        report(true, link);
}

void DataDownloader::report(bool stale, quint64 link)
{
    toOwner.post([this, stale, link] { deliver(stale, link); });
}

void DataDownloader::deliver(bool stale, quint64 link)
{
    if (!client.connected || link != client.linkGeneration())
        return; // about a link that has been closed or replaced since
    if (stale)
        emit stale_data_signal();
    else
        emit USB_signal();
}
