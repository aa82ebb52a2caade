#pragma once
// Keeps the 4-20 mA output test from outliving the visit: while a test holds the output at a code, or a
// release is still owed to the device, the output counts as forced. The test is released (test flag
// off) on logout, on closing the window, after a time-out (warned one minute before), and, when the
// link was lost, as the first write once it is back. A release that the device did not take stays owed.
// A test that a login finds on the device (left by an earlier session or another tool) is taken over
// and released the same ways. Main thread; writes go through the client.
#include <QObject>
#include <QTimer>

#include <algorithm>

#include <chrono>

class Client;
class ConnectionFrame;
class Language;

class ForcedOutputGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{std::chrono::minutes(15)};
    static constexpr std::chrono::milliseconds WarningBefore{std::chrono::minutes(1)};

    explicit ForcedOutputGuard(Client &client, std::chrono::milliseconds timeout = DefaultTimeout,
                               QObject *parent = nullptr);

    // True while a test runs or a release is owed.
    bool isForced() const { return owed; }
    // True while the forced output is one that a login found, not one this window started.
    bool foundAtLogin() const { return found; }
    std::chrono::milliseconds timeout() const { return limit; }
    // Until the time-out releases the output; zero when none runs.
    std::chrono::milliseconds timeLeft() const
    {
        return std::chrono::milliseconds(std::max(0, endTimer.remainingTime()));
    }

    // The test page, each after the device took the write: a test started at `code`, moved to another
    // code, or stopped by the user. A stop the device refused is no stop: the test and its time-out run on.
    void testStarted(int code);
    void testCodeChanged(int code);
    void testStopped();
    // A login found the device's test flag on, holding the output at `code`.
    void adoptFound(int code);

    // Writes the release if one is owed; true when none is owed afterwards.
    bool release();

    // Releases before each logout closes the link, and first thing when a login finds the link again;
    // takes over a forced output that a login finds.
    void followLogin(ConnectionFrame &frame);

signals:
    void forcedChanged(bool forced);
    // The output goes back to normal in `secondsLeft`.
    void timeoutWarning(int secondsLeft);
    // The guard released the test; the test page shows its stopped state.
    void releasedSignal();

private:
    void setOwed(bool on, bool foundAtLogin = false);
    void startTimeout(int testCode);

    Client &client;
    Language &langua;
    const std::chrono::milliseconds limit;
    QTimer warnTimer;
    QTimer endTimer;
    bool owed = false;
    bool found = false;
    int code = 0;
};
