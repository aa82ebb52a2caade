#pragma once
// Calls posted from any thread run in the thread that owns this object, oldest first. They cross under the
// mailbox's lock, which the thread sanitizer sees; the queued signal only says "look". Whatever has not
// run when this object goes (with its owner) is dropped; a worker that may still post must be stopped
// before that.
#include "Mailbox.h"

#include <QObject>

#include <functional>

class HandOff : public QObject
{
    Q_OBJECT
public:
    explicit HandOff(QObject *parent = nullptr);

    void post(std::function<void()> call);
    // Drops every call that has not run yet.
    void drop() { calls.takeAll(); }

signals:
    void waiting(QPrivateSignal);

private:
    void deliver();

    Mailbox<std::function<void()>> calls;
};
