#include "ConnectionFrame.h"

#include "BusSession.h"
#include "COMPortThread.h"
#include "Client.h"
#include "Defines.h"
#include "DropDownLabel.h"
#include "GroupTitleStyle.h"
#include "KeyText.h"
#include "Language.h"
#include "LineLabel.h"
#include "LoginWait.h"
#include "ModbusAddressThread.h"
#include "MyQComboBox.h"
#include "QtSerialPortEnumerator.h"
#include "RegisterMap.h"
#include "SharedFont.h"
#include "custom_print.h"

#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QStringList connectionTypes{QStringLiteral("Serial"), QStringLiteral("TCP")};
const QStringList languages{QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("中国人")};
const QString noPort{QStringLiteral("----")};
constexpr int Serial = 1;
constexpr int PasswordLength = 6;

int characters(const QString &text)
{
    return text.toUcs4().size();
}

void setItemsKeepingIndex(DropDownLabel *dropDown, const QStringList &items)
{
    const QSignalBlocker quiet(dropDown->dropDown);
    const int index = dropDown->dropDown->currentIndex();
    dropDown->dropDown->clear();
    dropDown->dropDown->addItems(items);
    dropDown->dropDown->setCurrentIndex(index);
}

} // namespace

// Marks a login step in progress; calls put off meanwhile run when the outermost step ends.
class ConnectionFrame::BusyScope
{
public:
    explicit BusyScope(ConnectionFrame &frame) : frame(frame), outer(!frame.busy) { frame.busy = true; }
    ~BusyScope()
    {
        if (!outer)
            return;
        frame.busy = false;
        while (!frame.deferred.empty() && !frame.busy) {
            auto call = std::move(frame.deferred.front());
            frame.deferred.erase(frame.deferred.begin());
            call();
        }
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    ConnectionFrame &frame;
    const bool outer;
};

ConnectionFrame::ConnectionFrame(Client &client, std::shared_ptr<const SerialPortEnumerator> ports,
                                 QWidget *parent)
    : QWidget(parent), client(client), langua(Language::instance()),
      ports(ports ? std::move(ports) : std::make_shared<QtSerialPortEnumerator>()), wait(wait_keeping_paint)
{
    geometry();
    control();
    appearance();
    com_port_thread = std::make_unique<COMPortThread>(*this->ports);
    connect(com_port_thread.get(), &COMPortThread::COM_signal, this, &ConnectionFrame::update_COM_ports);
    com_port_thread->start();
}

ConnectionFrame::~ConnectionFrame()
{
    com_port_thread->stop();
    if (modbusAddressThread)
        modbusAddressThread->stop();
}

void ConnectionFrame::geometry()
{
    group = new QGroupBox(langua.translate("LoginTitle"), this);
    ConnectionTypeDropDownLabel = new DropDownLabel(langua.translate("CommunicationType"), connectionTypes,
                                                    group, false, true, "InfoCommunication");
    LanguageDropDownLabel =
        new DropDownLabel(langua.translate("Language"), languages, group, false, true, "InfoLanguage");
    ipAddressTextBox =
        new LineLabel(QStringLiteral("IP Address"), {}, false, group, false, true, "InfoIPAddress");
    tcpPortTextBox =
        new LineLabel(QStringLiteral("Port"), QStringLiteral("502"), false, group, false, true, "InfoIPPort");
    comports = ports->ports();
    QStringList portItems{noPort};
    for (const SerialPortEntry &port : comports)
        portItems << port.text();
    PortsDropDownLabel =
        new DropDownLabel(langua.translate("COMPorts"), portItems, group, false, true, "InfoCOMPort");
    unitTextBox =
        new LineLabel(QStringLiteral("Modbus address:"), QString::number(Reg::DefaultUnit), false, group);
    GUIPasswordBox =
        new LineLabel(langua.translate("InterfacePass"), {}, false, group, true, true, "InfoGUIPassword");
    levelPasswordBox =
        new LineLabel(langua.translate("LevelPass"), {}, false, group, true, true, "InfoAuthorizationEnter");
    OnxErrorMessageField = new QLabel(group);
    loginButton = new QPushButton(langua.translate("Login"), group);
}

void ConnectionFrame::control()
{
    ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(langua.current_connection_type - 1);
    LanguageDropDownLabel->dropDown->setCurrentIndex(langua.current_language - 1);
    tcpPortTextBox->lineEdit->setValidator(new QIntValidator(0, 65535, tcpPortTextBox->lineEdit));
    unitTextBox->lineEdit->setValidator(new QIntValidator(0, Reg::MaxUnit, unitTextBox->lineEdit));
    GUIPasswordBox->lineEdit->setText(client.raw_GUI_password.get().trimmed());
    levelPasswordBox->lineEdit->setText(client.raw_level0_password.get().trimmed());
    OnxErrorMessageField->setWordWrap(true);

    connect(GUIPasswordBox->lineEdit, &QLineEdit::returnPressed, this,
            &ConnectionFrame::OnPasswordReturnPressed);
    connect(levelPasswordBox->lineEdit, &QLineEdit::returnPressed, this,
            &ConnectionFrame::OnPasswordReturnPressed);
    connect(loginButton, &QPushButton::clicked, this, &ConnectionFrame::on_loginButton_clicked);
    connect(LanguageDropDownLabel->dropDown, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConnectionFrame::on_language_changed);
    connect(ConnectionTypeDropDownLabel->dropDown, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConnectionFrame::update_input_fields);
    connect(ConnectionTypeDropDownLabel->dropDown, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConnectionFrame::on_connection_type_changed);
}

void ConnectionFrame::appearance()
{
    group->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: "
                       "15px; margin-bottom: 0px}") +
        Defines::groupTitleStyle);
    group->setFont(shared_font());
    levelPasswordBox->lineEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 9679"));
    loginButton->setFixedSize(480, 30);
    loginButton->setStyleSheet(Defines::activeButtonStyle);

    auto *inner = new QVBoxLayout(group);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ConnectionTypeDropDownLabel, LanguageDropDownLabel, ipAddressTextBox, tcpPortTextBox,
             PortsDropDownLabel, unitTextBox, GUIPasswordBox, levelPasswordBox})
        inner->addWidget(widget);
    inner->addWidget(new QLabel(group));
    inner->addWidget(OnxErrorMessageField);
    inner->addWidget(loginButton, 0, Qt::AlignHCenter);
    inner->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);
    update_input_fields(langua.current_connection_type - 1);
}

void ConnectionFrame::set_wait(Wait replacement)
{
    wait = std::move(replacement);
}

void ConnectionFrame::set_acquisition_starter(std::function<void()> starter)
{
    acquisitionStarter = std::move(starter);
}

void ConnectionFrame::whenIdle(std::function<void()> call)
{
    if (busy)
        deferred.push_back(std::move(call));
    else
        call();
}

void ConnectionFrame::set_inputs_enabled(bool enabled)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ConnectionTypeDropDownLabel, ipAddressTextBox, tcpPortTextBox, PortsDropDownLabel,
             LanguageDropDownLabel, unitTextBox, GUIPasswordBox, levelPasswordBox})
        widget->setEnabled(enabled);
}

void ConnectionFrame::setButton(const QString &text, bool enabled, const QString &style)
{
    loginButton->setText(text);
    loginButton->setEnabled(enabled);
    loginButton->setStyleSheet(style);
}

void ConnectionFrame::showError(const QString &key)
{
    OnxErrorMessageField->setText(langua.translate(key));
}

// ---- Widget reactions ------------------------------------------------------------------------------------

void ConnectionFrame::update_input_fields(int index)
{
    const bool serial = index == 0;
    LanguageDropDownLabel->setVisible(true);
    PortsDropDownLabel->setVisible(serial);
    unitTextBox->setVisible(serial);
    ipAddressTextBox->setVisible(!serial);
    tcpPortTextBox->setVisible(!serial);
    GUIPasswordBox->setVisible(true);
    levelPasswordBox->setVisible(true);
}

void ConnectionFrame::on_connection_type_changed()
{
    langua.current_connection_type = ConnectionTypeDropDownLabel->dropDown->currentIndex() + 1;
}

void ConnectionFrame::on_language_changed()
{
    langua.current_language = LanguageDropDownLabel->dropDown->currentIndex() + 1;
    emit languageSignal();
}

void ConnectionFrame::update_COM_ports(const SerialPortList &list)
{
    whenIdle([this, list] {
        comports = list;
        QStringList items{noPort};
        for (const SerialPortEntry &port : list)
            items << port.text();
        MyQComboBox *dropDown = PortsDropDownLabel->dropDown;
        dropDown->clear();
        dropDown->addItems(items);
        dropDown->setCurrentIndex(0);
    });
}

void ConnectionFrame::OnPasswordReturnPressed()
{
    QLineEdit *gui = GUIPasswordBox->lineEdit;
    QLineEdit *level = levelPasswordBox->lineEdit;
    if (gui->text().isEmpty() && level->text().isEmpty())
        return;
    if (gui->text().isEmpty())
        gui->setText(level->text());
    if (level->text().isEmpty())
        level->setText(gui->text());
    on_loginButton_clicked();
}

void ConnectionFrame::update_text()
{
    ConnectionTypeDropDownLabel->label->setText(langua.translate("CommunicationType"));
    setItemsKeepingIndex(ConnectionTypeDropDownLabel, connectionTypes);
    LanguageDropDownLabel->label->setText(langua.translate("Language"));
    setItemsKeepingIndex(LanguageDropDownLabel, languages);
    PortsDropDownLabel->label->setText(langua.translate("COMPorts"));
    unitTextBox->label->setText(langua.translate("ModbusAddress"));
    GUIPasswordBox->label->setText(langua.translate("InterfacePass"));
    levelPasswordBox->label->setText(langua.translate("LevelPass"));
    loginButton->setText(langua.translate("Login"));
    group->setTitle(langua.translate("LoginTitle"));
}

// ---- The button ------------------------------------------------------------------------------------------

void ConnectionFrame::on_loginButton_clicked()
{
    if (busy)
        return;
    BusyScope step(*this);
    OnxErrorMessageField->clear();
    loginButton->setEnabled(false);
    loginButton->setStyleSheet(Defines::inactiveButtonStyle);
    if (scanRunning || login_OK) {
        logout();
        return;
    }
    attempt_connected = false;
    try {
        attempt_connected =
            langua.current_connection_type == Serial ? connect_to_COM_port() : connect_to_TCP();
    } catch (const std::exception &error) {
        custom_print(error);
    }
    if (!attempt_connected) {
        continue_login();
        return;
    }
    login_OK = true;
    set_inputs_enabled(false);
    setButton(langua.translate("InfoLoginProcess"), true, Defines::activeButtonStyle);
    if (acquisitionStarter)
        acquisitionStarter();
    startScan();
}

void ConnectionFrame::startScan()
{
    const int generation = ++scanGeneration;
    modbusAddressThread = std::make_unique<ModbusAddressThread>(client);
    ModbusAddressThread *scan = modbusAddressThread.get();
    connect(scan, &ModbusAddressThread::modbus_address_signal, this, [this, generation, scan](int unit) {
        // Results of an earlier attempt's scan are of no use any more; a cancelled scan found nothing.
        if (generation == scanGeneration)
            receive_modbus_address(scan->isCancelled() ? -1 : unit);
    });
    connect(scan, &ModbusAddressThread::modbus_text_signal, this, [this, generation](const QString &text) {
        if (generation == scanGeneration && scanRunning)
            receive_modbus_status(text);
    });
    scanRunning = true;
    scan->start();
}

// ---- Opening the link ------------------------------------------------------------------------------------

int ConnectionFrame::get_Modbus_address_login() const
{
    bool number = false;
    const int unit = unitTextBox->lineEdit->text().trimmed().toInt(&number);
    if (!number)
        return -2;
    return unit < 0 || unit > Reg::MaxUnit ? -1 : unit;
}

bool ConnectionFrame::reconnectIfChanged(const QString &port, const QString &addr)
{
    if (port == port_index && addr == address)
        return false;
    port_index = port;
    address = addr;
    client.disconnect();
    return true;
}

bool ConnectionFrame::openLink(const std::function<void()> &connectClient, const char *failureKey)
{
    if (client.connected)
        return true;
    connectClient();
    wait(1s);
    if (client.connected)
        return true;
    showError(failureKey);
    return false;
}

bool ConnectionFrame::connect_to_COM_port()
{
    const int position = PortsDropDownLabel->dropDown->currentIndex();
    const int unit = get_Modbus_address_login();
    if (position <= 0 || position > comports.size()) {
        showError("ErrComPort");
        custom_print(langua.translate("ErrInvalidConnectionInfoText"));
        return false;
    }
    if (unit < 0) {
        showError(unit == -1 ? "ErrModbusAddress" : "ErrModbusAddressInt");
        return false;
    }
    reconnectIfChanged(QString::number(position), QString::number(unit));
    const QString device = comports.at(position - 1).deviceName;
    return openLink([this, unit, device] { client.connect(unit, device); }, "ErrModbusFail");
}

bool ConnectionFrame::connect_to_TCP()
{
    try {
        const QString host = ipAddressTextBox->lineEdit->text();
        const QString portText = tcpPortTextBox->lineEdit->text();
        bool number = false;
        const int port = portText.toInt(&number);
        if (!number || port <= 0 || port >= 8000) {
            showError("ErrTCPPortRange");
            custom_print(QStringLiteral("TCP port \"%1\" refused: %2")
                             .arg(portText, langua.translate("ErrTCPPortRange")));
            return false;
        }
        reconnectIfChanged(portText, host);
        return openLink([this, host, portText] { client.connect_tcp(host, portText); }, "ErrTCPFail");
    } catch (const std::exception &error) {
        write_stdout(QString::fromStdString(error.what()));
        return false;
    }
}

// ---- Scan outcome and the rest of the sequence -----------------------------------------------------------

void ConnectionFrame::receive_modbus_status(const QString &text)
{
    OnxErrorMessageField->setText(text);
}

void ConnectionFrame::receive_modbus_address(int unit)
{
    whenIdle([this, unit] {
        BusyScope step(*this);
        scanRunning = false;
        set_inputs_enabled(true);
        attempt_connected = unit != -1;
        if (attempt_connected) {
            client.unit = unit;
            unitTextBox->lineEdit->setText(QString::number(unit));
        } else {
            showError(langua.current_connection_type == Serial ? "ErrModbusCom" : "ErrTCPFail");
        }
        continue_login();
    });
}

void ConnectionFrame::continue_login()
{
    if (attempt_connected) {
        emit linkOpenedSignal();
        check_Onx_password();
    }
    QString loginText;
    if (attempt_connected) {
        OnxErrorMessageField->clear();
        Onx_serial_number = client.get_Onx_serial_number();
        loginText = keyText("InfoLogin", {Onx_serial_number, QString::number(client.authorization_level)});
        set_inputs_enabled(false);
        loginButton->setText(langua.translate("Logout"));
        emit startCheckSignal(true);
        com_port_thread->stop();
    } else {
        login_OK = false;
        set_inputs_enabled(true);
        loginButton->setText(langua.translate("Login"));
        emit startCheckSignal(false);
        loginText = langua.translate("InfoNotLogin");
    }
    emit loginInfoSignal(loginText);
    emit loginInfoSignalTabs(client.authorization_level, attempt_connected);
    setButton(loginButton->text(), true, Defines::activeButtonStyle);
}

std::vector<quint16> ConnectionFrame::convert_password(const QString &text)
{
    const Reg::PasswordWords words = Reg::passwordWords(text);
    return {words.begin(), words.end()};
}

void ConnectionFrame::check_Onx_password()
{
    const QString gui = GUIPasswordBox->lineEdit->text().trimmed();
    const QString level = levelPasswordBox->lineEdit->text().trimmed();
    const char *lengthError = characters(gui) != PasswordLength     ? "ErrPass"
                              : characters(level) != PasswordLength ? "ErrLevelPass"
                                                                    : nullptr;
    if (lengthError) {
        OnxErrorMessageField->setText(keyText(lengthError, {Onx_serial_number}));
        client.authorization_level = Reg::PasswordResult::LevelRefused;
        attempt_connected = false;
        return;
    }
    const std::vector<quint16> levelWords = convert_password(level);
    const std::vector<quint16> guiWords = convert_password(gui);
    client.level_password_words.set(levelWords);
    client.gui_password_words.set(guiWords);
    sendPasswords(levelWords, guiWords);
    wait(2s);
    takeVerdict(gui, level);
    clearDevicePasswords();
}

void ConnectionFrame::sendPasswords(const std::vector<quint16> &level, const std::vector<quint16> &gui)
{
    if (!client.connected)
        return;
    BusSession bus(client);
    // A verdict or a settings snapshot read before these writes belongs to an earlier login, perhaps to
    // another device (the identity watch's logout keeps the snapshot).
    client.set_Onx_password_result(std::nullopt);
    client.forget_settings_list();
    if (!bus.write(Reg::Holding::LevelPassword, level))
        custom_print(langua.translate("ErrWriteLevelPass"));
    if (!bus.write(Reg::Holding::GuiPassword, gui))
        custom_print(langua.translate("ErrWritePass"));
}

void ConnectionFrame::takeVerdict(const QString &gui, const QString &level)
{
    const std::optional<int> result = client.get_Onx_password_result();
    const std::optional<int> granted = result ? Reg::accessLevel(*result) : std::nullopt;
    if (granted) {
        client.authorization_level = *granted;
        custom_print(langua.translate(QStringLiteral("InfoLevel%1").arg(*granted)));
        if (*granted == 0) {
            client.raw_GUI_password.set(gui);
            client.raw_level0_password.set(level);
        }
        emit settingsSignal(client.get_settings_list());
        return;
    }
    attempt_connected = false;
    if (result == Reg::PasswordResult::LevelRefused) {
        client.authorization_level = Reg::PasswordResult::LevelRefused;
        showError("ErrLevelPassNoID");
    } else if (result == Reg::PasswordResult::GuiRefused) {
        client.authorization_level = Reg::PasswordResult::GuiRefused;
        showError("ErrPassNoID");
    } else {
        client.authorization_level = UnexpectedLevel;
        custom_print(
            keyText("ErrUnexpected", {result ? QString::number(*result) : QStringLiteral("Not assigned")}));
        showError("ErrLoginFailed");
    }
}

void ConnectionFrame::clearDevicePasswords()
{
    if (!client.connected)
        return;
    BusSession bus(client);
    const std::vector<quint16> zeros(Reg::ClearPasswordWords.begin(), Reg::ClearPasswordWords.end());
    if (!bus.write(Reg::ClearPasswordsStart, zeros))
        custom_print(langua.translate("ErrResetRegister"));
}

// ---- Logout ----------------------------------------------------------------------------------------------

void ConnectionFrame::logout(const QString &message)
{
    whenIdle([this, message] {
        if (scanRunning) {
            modbusAddressThread->stop();
            scanRunning = false;
        }
        if (client.connected)
            emit aboutToDisconnectSignal();
        client.disconnect();
        client.settings_refreshed = false;
        client.set_is_logging(false);
        client.set_validation_running(false);
        set_inputs_enabled(true);
        loginButton->setText(langua.translate("Login"));
        login_OK = false;
        emit loginInfoSignal(langua.translate("InfoNotLogin"));
        emit loginInfoSignalTabs(client.authorization_level, false);
        emit startCheckSignal(false);
        setButton(loginButton->text(), true, Defines::activeButtonStyle);
        com_port_thread->start();
        if (!message.isEmpty())
            OnxErrorMessageField->setText(message);
    });
}
