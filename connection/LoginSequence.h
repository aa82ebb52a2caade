#pragma once
// The login sequence and the logout: open the link, find the device's address (ModbusAddressThread),
// send both passwords, wait for the verdict, turn it into an access level. A state machine driven by its
// wait timer and the scan's signals; no step waits inside an event loop, so no step can run inside
// another. The connection frame shows its state and hands it the user's input; the rest of the program
// learns the outcome from its signals.
//
// A granted login first checks what the device held from an earlier session (ConnectionCheck): an open
// access lock is relocked there and then, a forced output is passed on.
//
// A logout or a changed device that comes during one of the waits ends the attempt at once: the wait is
// dropped and, when the passwords were already sent, the device's password registers are cleared first.
// A press that reaches it during a wait is ignored; the frame holds the user's own clicks back until then.
//
// Main thread only. The scan and the serial-port watcher reach it by queued signals.
#include "SerialPortEnumerator.h"
#include "device/ConnectionCheck.h"
#include "device/SettingsList.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Client;
class COMPortThread;
class Language;
class ModbusAddressThread;

class LoginSequence : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        LoggedOut,
        OpeningLink,       // the wait after opening a link
        Scanning,          // the address scan runs; a press cancels it
        CheckingPasswords, // the wait after the password writes, while the poll brings the verdict
        LoggedIn
    };

    struct Waits
    {
        std::chrono::milliseconds link{1000};
        std::chrono::milliseconds verdict{2000};
    };

    // What the user entered, taken when the button is pressed.
    struct Form
    {
        int portPosition = 0; // of the chosen serial port in the list, 1 for its first port; 0 for none
        QString portDevice;   // that port's device name
        QString unitText;
        QString host;
        QString tcpPort;
        QString guiPassword;
        QString levelPassword;
    };

    // `ports` lists the machine's serial ports for the watcher and must outlive the sequence.
    LoginSequence(Client &client, const SerialPortEnumerator &ports, QObject *parent = nullptr);
    ~LoginSequence() override;

    // ---- Input -------------------------------------------------------------------------------------------
    // The button: starts an attempt, cancels a scan, or logs out.
    void buttonPressed(const Form &form);
    // `message`: a text for the error field, already translated; none leaves the field as it is.
    void logout(const QString &message = {});
    // The identity watch saw another device: back to the login without the signals of a logout, so the
    // other pages keep their state.
    void identity_lost();

    // ---- Hooks -------------------------------------------------------------------------------------------
    void set_waits(Waits waits);
    // Called each time a link has opened, before the address scan; makes sure the device is being polled,
    // since the verdict of a login arrives through the poll.
    void set_acquisition_starter(std::function<void()> starter);

    // ---- What the frame shows ----------------------------------------------------------------------------
    State state() const { return current; }
    // The header line of every page for the login as it stands, in the current language.
    QString loginInfoText() const;
    bool waiting() const { return current == State::OpeningLink || current == State::CheckingPasswords; }
    // True from the moment the link is open until the attempt fails or a logout.
    bool login_OK() const
    {
        return current == State::Scanning || current == State::CheckingPasswords ||
               current == State::LoggedIn;
    }
    const char *buttonKey() const;
    // Enabled in the active style, or disabled in the inactive one.
    bool buttonEnabled() const { return current != State::OpeningLink; }
    bool inputsEnabled() const { return current != State::Scanning && current != State::LoggedIn; }
    const QString &errorText() const { return error; }
    // Counts every login and logout: an action that waited for the user can tell whether the login it
    // started under is still the current one (LoginTicket).
    quint64 loginNumber() const { return logins; }

    // The Modbus address text as a whole number; -1 outside 0 to 255, -2 when not a whole number.
    static int get_Modbus_address_login(const QString &text);
    static std::vector<quint16> convert_password(const QString &text);
    // The access level after a verdict that is neither a level nor a refusal.
    static constexpr int UnexpectedLevel = 333;

    QString Onx_serial_number = QStringLiteral("0");
    QString port_index;
    QString address;
    std::unique_ptr<COMPortThread> com_port_thread;
    std::unique_ptr<ModbusAddressThread> modbusAddressThread;

signals:
    // What the frame shows changed.
    void changed();
    // The scan found the device at `unit`.
    void unitFound(int unit);
    void loginInfoSignal(const QString &text);
    void loginInfoSignalTabs(int level, bool loggedIn);
    void startCheckSignal(bool start);
    void settingsSignal(const SettingsList &settings);
    // Sent while the link is still open, just before a logout closes it.
    void aboutToDisconnectSignal();
    // Sent when an attempt has an open link, before the password writes: the first moment a write can
    // reach the device again.
    void linkOpenedSignal();
    // After a granted login's signals: what the device held from an earlier session (its open access
    // lock is already relocked).
    void deviceCheckedSignal(const ConnectionCheck::Found &found);

private:
    enum class Link
    {
        Failed,
        Open,
        Opening
    };

    void enter(State next);
    void wait(State waitingState, std::chrono::milliseconds span);
    void showError(const QString &key);
    Link connect_to_COM_port(const Form &form);
    Link connect_to_TCP(const Form &form);
    Link openLink(const std::function<void()> &connectClient, const char *failureKey);
    bool reconnectIfChanged(const QString &port, const QString &addr);
    void waitOver();
    void linkOpened();
    void startScan();
    void receive_modbus_address(int unit);
    void continue_login(bool connected);
    bool check_Onx_password();
    void sendPasswords(const std::vector<quint16> &level, const std::vector<quint16> &gui);
    bool takeVerdict();
    void clearDevicePasswords();
    void finish(bool connected);
    // Ends a wait early; passwords already sent are cleared in the device.
    void dropWait();

    Client &client;
    Language &langua;
    Waits waits;
    std::function<void()> acquisitionStarter;
    State current = State::LoggedOut;
    quint64 logins = 0;
    QString error;
    Form form;                         // of the attempt in progress
    const char *linkFailure = nullptr; // the error key should the link opened not come up
    QTimer waitTimer;
    int scanGeneration = 0;
};
