#pragma once
// The block where the user chooses the link (serial Modbus RTU or Modbus TCP), the language and the two
// passwords, and logs in and out. It owns the login sequence: open the link, find the device's address
// (ModbusAddressThread), send both passwords, wait for the verdict, turn it into an access level. The
// rest of the program learns the outcome only from its signals.
//
// Main thread only. The scan and the serial-port watcher reach it by queued signals. The 1 s and 2 s
// waits keep the window painting but hold user input back; calls that arrive from elsewhere during a
// login step (a forced logout, a scan result, a new port list) are put off until that step has ended,
// so a step never runs inside another.
#include "SerialPortEnumerator.h"
#include "SettingsList.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Client;
class COMPortThread;
class DropDownLabel;
class Language;
class LineLabel;
class ModbusAddressThread;
class QGroupBox;
class QLabel;
class QPushButton;

class ConnectionFrame : public QWidget
{
    Q_OBJECT
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;

    // `ports` lists the machine's serial ports (the operating system's by default).
    explicit ConnectionFrame(Client &client, std::shared_ptr<const SerialPortEnumerator> ports = {},
                             QWidget *parent = nullptr);
    ~ConnectionFrame() override;

    // ---- Reactions ---------------------------------------------------------------------------------------
    void on_loginButton_clicked();
    // `message`: a text to show in the error field, already translated; none leaves the field as it is.
    void logout(const QString &message = {});
    void receive_modbus_address(int unit);
    void receive_modbus_status(const QString &text);
    void update_COM_ports(const SerialPortList &ports);
    void update_input_fields(int index);
    void on_connection_type_changed();
    void on_language_changed();
    void OnPasswordReturnPressed();
    // Re-reads the titles from the catalogue after a language change.
    void update_text();
    // Enables or disables the eight input widgets.
    void set_inputs_enabled(bool enabled);

    // ---- Steps of the login sequence ---------------------------------------------------------------------
    bool connect_to_COM_port();
    bool connect_to_TCP();
    // The Modbus address field as a whole number; -1 outside 0 to 255, -2 when not a whole number.
    int get_Modbus_address_login() const;
    void continue_login();
    void check_Onx_password();
    static std::vector<quint16> convert_password(const QString &text);

    // ---- Hooks -------------------------------------------------------------------------------------------
    // Replaces the 1 s and 2 s waits (tests).
    void set_wait(Wait wait);
    // Called each time a link has opened, before the address scan; makes sure the device is being polled,
    // since the verdict of a login arrives through the poll.
    void set_acquisition_starter(std::function<void()> starter);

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

    // ---- State -------------------------------------------------------------------------------------------
    bool login_OK = false;
    QString Onx_serial_number = QStringLiteral("0");
    QString port_index;
    QString address;
    SerialPortList comports;
    std::unique_ptr<COMPortThread> com_port_thread;
    std::unique_ptr<ModbusAddressThread> modbusAddressThread;

    bool scanning() const { return scanRunning; }

    // The access level after a verdict that is neither a level nor a refusal.
    static constexpr int UnexpectedLevel = 333;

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

private:
    class BusyScope;

    void geometry();
    void control();
    void appearance();

    void startScan();
    // Runs `call` now, or after the login step in progress has ended.
    void whenIdle(std::function<void()> call);
    void setButton(const QString &text, bool enabled, const QString &style);
    void showError(const QString &key);
    bool reconnectIfChanged(const QString &port, const QString &addr);
    bool openLink(const std::function<void()> &connect, const char *failureKey);
    void sendPasswords(const std::vector<quint16> &level, const std::vector<quint16> &gui);
    void takeVerdict(const QString &gui, const QString &level);
    void clearDevicePasswords();

    Client &client;
    Language &langua;
    std::shared_ptr<const SerialPortEnumerator> ports;
    Wait wait;
    std::function<void()> acquisitionStarter;
    bool attempt_connected = false;
    bool scanRunning = false;
    int scanGeneration = 0;
    bool busy = false;
    std::vector<std::function<void()>> deferred;
};
