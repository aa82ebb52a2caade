#include "DataDownloader.h"

#include "Client.h"

DataDownloader::DataDownloader(Client &client, QObject *parent) : DataDownloader(client, Schedule{}, parent)
{
}

DataDownloader::DataDownloader(Client &client, Schedule schedule, QObject *parent)
    : QObject(parent), client(client), schedule(schedule)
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
    const QDateTime now = QDateTime::currentDateTime();
    const int staleCount = client.getData(passDate(now), passTime(now));
    if (staleCount > schedule.staleLimit)
        emit stale_data_signal();
    if (client.take_link_lost())
        emit USB_signal();
}
