#pragma once
// The block where the user chooses the link (serial Modbus RTU or Modbus TCP), the language and the two
// passwords, and logs in and out. It shows the state of its LoginSequence, which runs the login, and
// hands it the user's input; the rest of the program learns the outcome from the signals it passes on.
//
// Main thread only. During the sequence's waits the window keeps painting, but the user's input to the
// frame is held back (HeldInput) and handled once the wait is over.
#include "HeldInput.h"
#include "LoginSequence.h"
#include "SerialPortEnumerator.h"
#include "device/SettingsList.h"

#include <QString>
#include <QWidget>

#include <memory>

class Client;
class DropDownLabel;
class Language;
class LineLabel;
class QGroupBox;
class QLabel;
class QPushButton;

class ConnectionFrame : public QWidget
{
    Q_OBJECT
    // Before the sequence, which watches these ports.
    Client &client;
    Language &langua;
    std::shared_ptr<const SerialPortEnumerator> ports;

public:
    // `ports` lists the machine's serial ports (the operating system's by default).
    explicit ConnectionFrame(Client &client, std::shared_ptr<const SerialPortEnumerator> ports = {},
                             QWidget *parent = nullptr);
    ~ConnectionFrame() override;

    // ---- Reactions ---------------------------------------------------------------------------------------
    void on_loginButton_clicked();
    // `message`: a text to show in the error field, already translated; none leaves the field as it is.
    void logout(const QString &message = {});
    void update_COM_ports(const SerialPortList &ports);
    void update_input_fields(int index);
    void on_connection_type_changed();
    void on_language_changed();
    void OnPasswordReturnPressed();
    // Re-reads the titles from the catalogue after a language change.
    void update_text();
    // Shows the client's remembered passwords once the store has answered, unless the user has typed one.
    void fill_remembered_passwords();
    // Selects the serial port `deviceName` now, and again whenever the port list changes while it is
    // listed: a remembered port whose converter is plugged in later is chosen then.
    void choosePort(const QString &deviceName);
    // The device name of the chosen serial port; empty for none.
    QString chosenPort() const;

    // ---- Widgets -----------------------------------------------------------------------------------------
    QGroupBox *group = nullptr;
    DropDownLabel *ConnectionTypeDropDownLabel = nullptr;
    DropDownLabel *LanguageDropDownLabel = nullptr;
    LineLabel *ipAddressTextBox = nullptr;
    LineLabel *tcpPortTextBox = nullptr;
    DropDownLabel *PortsDropDownLabel = nullptr;
    LineLabel *unitTextBox = nullptr;
    LineLabel *GUIPasswordBox = nullptr;
    LineLabel *levelPasswordBox = nullptr;
    QLabel *OnxErrorMessageField = nullptr;
    QPushButton *loginButton = nullptr;

    // The serial ports behind the port list: list item i (i >= 1) is entry i - 1.
    SerialPortList comports;
    LoginSequence login;

signals:
    void loginInfoSignal(const QString &text);
    void loginInfoSignalTabs(int level, bool loggedIn);
    void startCheckSignal(bool start);
    void settingsSignal(const SettingsList &settings);
    void languageSignal();
    // Sent while the link is still open, just before a logout closes it.
    void aboutToDisconnectSignal();
    // Sent when a login attempt has an open link, before the password writes: the first moment a
    // write can reach the device again.
    void linkOpenedSignal();
    // After a granted login: what the device held from an earlier session.
    void deviceCheckedSignal(const ConnectionCheck::Found &found);

private:
    void geometry();
    void control();
    void appearance();
    void passOnSignals();

    // Shows the sequence's state: the button, the input widgets, the error field; holds input in waits.
    void showState();
    void set_inputs_enabled(bool enabled);
    LoginSequence::Form form() const;

    HeldInput heldInput;
    QString preferredPort;
};
