/*
 * Drives the forced state from the test page and from logins. Starting a test, or adopting one
 * found at login, arms two single-shot timers and marks the release owed: the warning fires one
 * minute before the time-out and the release at the time-out. release writes the held code with
 * the test flag off and clears the owed state only when that write went through. setOwed announces
 * each change of state or reason through forcedChanged.
 */
#include "ForcedOutputGuard.h"

#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"

#include <algorithm>

ForcedOutputGuard::ForcedOutputGuard(Client &sharedClient, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), client(sharedClient), langua(Language::instance()), limit(timeout)
{
    warnTimer.setSingleShot(true);
    endTimer.setSingleShot(true);
    connect(&warnTimer, &QTimer::timeout, this, [this] {
        // When the time-out is a minute or less, the warning fires at once and announces the whole
        // time-out: with 30 s, it announces 30.
        const auto left = std::min(WarningBefore, limit);
        custom_print(langua.translate("WarnOutputForcedTimeout"));
        emit timeoutWarning(int(std::chrono::duration_cast<std::chrono::seconds>(left).count()));
    });
    connect(&endTimer, &QTimer::timeout, this, [this] { release(); });
}

void ForcedOutputGuard::startTimeout(int testCode)
{
    code = testCode;
    // With the default 15 minutes, the warning comes after 14 minutes and the release after 15;
    // each new start restarts both.
    warnTimer.start(std::max(std::chrono::milliseconds(0), limit - WarningBefore));
    endTimer.start(limit);
}

void ForcedOutputGuard::testStarted(int testCode)
{
    startTimeout(testCode);
    setOwed(true);
}

void ForcedOutputGuard::adoptFound(int testCode)
{
    startTimeout(testCode);
    custom_print(keyText("WarnOutputForcedFound", {QString::number(testCode)}));
    setOwed(true, true);
}

void ForcedOutputGuard::testCodeChanged(int testCode)
{
    code = testCode;
}

void ForcedOutputGuard::testStopped()
{
    warnTimer.stop();
    endTimer.stop();
    setOwed(false);
}

bool ForcedOutputGuard::release()
{
    if (!owed)
        return true;
    warnTimer.stop();
    endTimer.stop();
    // The timers are stopped before the write, so a failed release stays owed with no new
    // time-out; a later logout, login or Release press tries again.
    if (!client.connected || !client.set_DAC_test_code(code, false)) {
        custom_print(langua.translate("ErrOutputRelease"));
        return false;
    }
    custom_print(langua.translate("InfoOutputReleased"));
    setOwed(false);
    emit releasedSignal();
    return true;
}

void ForcedOutputGuard::followLogin(ConnectionFrame &frame)
{
    connect(&frame, &ConnectionFrame::aboutToDisconnectSignal, this, [this] { release(); });
    connect(&frame, &ConnectionFrame::linkOpenedSignal, this, [this] { release(); });
    connect(&frame, &ConnectionFrame::deviceCheckedSignal, this, [this](const ConnectionCheck::Found &f) {
        if (f.forced())
            adoptFound(*f.forcedCode);
    });
}

// Also announced when only the reason changed, so that the strip names the right one.
void ForcedOutputGuard::setOwed(bool on, bool foundAtLogin)
{
    // For example, adoptFound during a running test keeps owed true but turns found on, and that
    // change is announced.
    if (owed == on && found == (on && foundAtLogin))
        return;
    owed = on;
    found = on && foundAtLogin;
    emit forcedChanged(on);
}
