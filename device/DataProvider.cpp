#include "DataProvider.h"

#include "Client.h"

DataProvider::DataProvider(Client &client, QObject *parent) : DataProvider(client, Schedule{}, parent) {}

DataProvider::DataProvider(Client &client, Schedule schedule, QObject *parent)
    : QObject(parent), client(client), schedule(schedule)
{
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
        align = [this] { return alignToMidSecond(); };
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

bool DataProvider::alignToMidSecond()
{
    for (;;) {
        if (!worker.sleepFor(std::chrono::milliseconds(50)))
            return false;
        if (isMidSecond(QDateTime::currentDateTime()))
            return true;
    }
}

void DataProvider::pass()
{
    if (!client.connected)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const Records records = client.provideData(passDate(now), passTime(now));
    if (!records.DataDict->isEmpty())
        emit data_provided(records);
}
