/*
 * Members are built in declaration order: the client first, so the constructor can run the
 * optional beforeFrame setup on it and hand it to the frame with the shared port list, and the
 * spies, declared last, attach to a frame that already exists. A test then fills the frame's
 * widgets through useTcp or useSerial and passwords, presses click, and reads the outcome from the
 * spies, the recorded waits and settings lists, and the widget states. Signals emitted while the
 * frame is being constructed are not recorded.
 */
#pragma once
// A connection frame over a private client and a port list of the test's own, with the frame's signals
// recorded and its waits cut short: at the start of the verdict wait the harness runs one poll of the
// device, so the verdict is there when the wait ends, in the same order as with the polling thread.
#include "FakePorts.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "connection/COMPortThread.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <chrono>
#include <functional>

struct FrameHarness
{
    explicit FrameHarness(SerialPortList portList = {}, const std::function<void(Client &)> &beforeFrame = {})
        : ports(std::make_shared<FakePorts>(std::move(portList))), frame(prepared(client, beforeFrame), ports)
    {
        // Both login waits are zero so a test never sleeps; the states that wait are still
        // recorded by the handler below.
        frame.login.set_waits({std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        QObject::connect(&frame.login, &LoginSequence::changed, [this] {
            const LoginSequence::State now = frame.login.state();
            // changed may fire without a new state; comparing with shown records each entry into a
            // state once, so two changed signals in OpeningLink add one entry.
            if (now == shown)
                return;
            shown = now;
            // Only states in which the sequence reports waiting are added, which is what
            // oneSecondWaits counts.
            if (frame.login.waiting())
                waits << now;
            // Clearing pollInVerdictWait leaves the verdict wait without this synchronous poll.
            if (now == LoginSequence::State::CheckingPasswords && pollInVerdictWait)
                client.getData();
        });
        QObject::connect(&frame, &ConnectionFrame::settingsSignal,
                         [this](const SettingsList &list) { settings.push_back(list); });
    }

    // Static so it can run inside the member-initialiser list before frame is built; it returns
    // the same client, so the frame sees it after the test's setup.
    static Client &prepared(Client &client, const std::function<void(Client &)> &beforeFrame)
    {
        if (beforeFrame)
            beforeFrame(client);
        return client;
    }

    void useTcp(const QString &port, const QString &host = QStringLiteral("127.0.0.1"))
    {
        frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(1);
        frame.ipAddressTextBox->lineEdit->setText(host);
        frame.tcpPortTextBox->lineEdit->setText(port);
    }
    void useSerial(int position, const QString &unit = QStringLiteral("18"))
    {
        frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(0);
        frame.PortsDropDownLabel->dropDown->setCurrentIndex(position);
        frame.unitTextBox->lineEdit->setText(unit);
    }
    void passwords(const QString &gui, const QString &level)
    {
        frame.GUIPasswordBox->lineEdit->setText(gui);
        frame.levelPasswordBox->lineEdit->setText(level);
    }
    void click() { frame.loginButton->click(); }

    // The last (level, logged in) sent to the tab gating.
    QPair<int, bool> lastTabs() const
    {
        // Precondition: the spy has recorded at least one signal, as QList::last needs a non-empty
        // list; the same holds for lastInfo and lastCheck.
        const QList<QVariant> args = tabs.last();
        return {args.at(0).toInt(), args.at(1).toBool()};
    }
    QString lastInfo() const { return info.last().at(0).toString(); }
    bool lastCheck() const { return check.last().at(0).toBool(); }
    QString error() const { return frame.OnxErrorMessageField->text(); }
    // Counts the recorded entries into OpeningLink made while the sequence was waiting.
    int oneSecondWaits() const { return waits.count(LoginSequence::State::OpeningLink); }

    bool inputsEnabled() const
    {
        return frame.ConnectionTypeDropDownLabel->isEnabled() && frame.LanguageDropDownLabel->isEnabled() &&
               frame.ipAddressTextBox->isEnabled() && frame.tcpPortTextBox->isEnabled() &&
               frame.PortsDropDownLabel->isEnabled() && frame.unitTextBox->isEnabled() &&
               frame.GUIPasswordBox->isEnabled() && frame.levelPasswordBox->isEnabled();
    }
    // Not the negation of inputsEnabled: when only some inputs are enabled both return false, so a
    // test can tell a partly enabled frame apart.
    bool inputsDisabled() const
    {
        return !frame.ConnectionTypeDropDownLabel->isEnabled() && !frame.LanguageDropDownLabel->isEnabled() &&
               !frame.ipAddressTextBox->isEnabled() && !frame.tcpPortTextBox->isEnabled() &&
               !frame.PortsDropDownLabel->isEnabled() && !frame.unitTextBox->isEnabled() &&
               !frame.GUIPasswordBox->isEnabled() && !frame.levelPasswordBox->isEnabled();
    }
    // Logged out and ready for the next click.
    bool idleLoggedOut() const
    {
        // The text is compared with the translation of "Login" in the current language, so the
        // check holds whichever language is chosen.
        return frame.loginButton->text() == Language::instance().translate("Login") &&
               frame.loginButton->isEnabled() &&
               frame.loginButton->styleSheet() == Defines::activeButtonStyle && inputsEnabled() &&
               !frame.login.login_OK();
    }

    Client client{Language::instance()};
    std::shared_ptr<FakePorts> ports;
    ConnectionFrame frame;
    // The waits taken, by the state that waits.
    QList<LoginSequence::State> waits;
    // Starts at LoggedOut, so a changed signal that leaves the sequence logged out is not
    // recorded.
    LoginSequence::State shown = LoginSequence::State::LoggedOut;
    bool pollInVerdictWait = true;
    // One entry per settingsSignal, in the order emitted.
    std::vector<SettingsList> settings;
    QSignalSpy info{&frame, &ConnectionFrame::loginInfoSignal};
    QSignalSpy tabs{&frame, &ConnectionFrame::loginInfoSignalTabs};
    QSignalSpy check{&frame, &ConnectionFrame::startCheckSignal};
    QSignalSpy language{&frame, &ConnectionFrame::languageSignal};
};
