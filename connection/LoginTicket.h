#pragma once
// Taken when the user starts an action that waits for them (a file dialog, a window) before it reaches
// the device: the action goes on only while the same login is current. A logout, a lost identity or a
// new login in between, even to the same device, ends it; the console says why nothing was sent.
// Main thread.
#include <QString>
#include <QtGlobal>

class LoginSequence;

class LoginTicket
{
public:
    explicit LoginTicket(const LoginSequence &login);

    bool current() const;
    // current(), and otherwise prints that `action` sent nothing.
    bool stillCurrent(const QString &action) const;

private:
    const LoginSequence *login;
    quint64 number;
};
