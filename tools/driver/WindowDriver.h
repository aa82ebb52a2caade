#pragma once
// What the window-driving developer tools share: the window's look, the login form filled for a running
// onx-sim, and waits that keep the event loop turning.
#include <QEventLoop>
#include <QString>
#include <QTimer>

class ConnectionFrame;

namespace WindowDriver {

// The style, palette and fonts onx-gui starts with, so that the pictures look like the program.
void applyWindowLook();

// The simulator's address and the GUI password in the login form.
void fillConnection(ConnectionFrame &frame, const QString &host, const QString &port);

void waitMs(int ms);

// Runs the event loop until `signal` of `sender` fires or `ms` pass; false on time-out.
template <typename Sender, typename Signal> bool waitFor(Sender *sender, Signal signal, int ms)
{
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}

} // namespace WindowDriver
