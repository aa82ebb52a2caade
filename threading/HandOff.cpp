#include "HandOff.h"

HandOff::HandOff(QObject *parent) : QObject(parent)
{
    connect(this, &HandOff::waiting, this, &HandOff::deliver, Qt::QueuedConnection);
}

void HandOff::post(std::function<void()> call)
{
    calls.put(std::move(call), [this] { emit waiting(QPrivateSignal()); });
}

void HandOff::deliver()
{
    // A call posted while these run wakes a later delivery of its own.
    for (const std::function<void()> &call : calls.takeAll())
        call();
}
