/*
 * Builds the login panel and hands every user action to a LoginSequence, which owns the connection
 * state; the frame only reflects it. The constructor's order matters. geometry creates the
 * widgets. control sets the stored choices before connecting the handlers. appearance lays the
 * widgets out and applies the field visibility. passOnSignals forwards the sequence's signals, and
 * showState paints the first state. `comports` holds the port entries in drop-down order after a
 * leading placeholder, so drop-down index i maps to comports[i-1]. While the sequence waits,
 * heldInput holds user input.
 */
#include "ConnectionFrame.h"

#include "COMPortThread.h"
#include "QtSerialPortEnumerator.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"
#include "device/Client.h"
#include "registers/RegisterMap.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/SharedFont.h"

#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Index 0 is Serial and index 1 is TCP, matching current_connection_type - 1 and the test in
// update_input_fields.
const QStringList connectionTypes{QStringLiteral("Serial"), QStringLiteral("TCP")};
const QStringList languages{QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("中国人")};
const QString noPort{QStringLiteral("----")};

// The blocker keeps clear and addItems from firing currentIndexChanged. Otherwise the handlers
// would store a passing index as the language or connection type, and emit languageSignal. The
// list is the same, so the saved index is still valid.
void setItemsKeepingIndex(DropDownLabel *dropDown, const QStringList &items)
{
    const QSignalBlocker quiet(dropDown->dropDown);
    const int index = dropDown->dropDown->currentIndex();
    dropDown->dropDown->clear();
    dropDown->dropDown->addItems(items);
    dropDown->dropDown->setCurrentIndex(index);
}

} // namespace

// Without an enumerator, a QtSerialPortEnumerator is made. The login sequence is given that same
// enumerator.
ConnectionFrame::ConnectionFrame(Client &sharedClient, std::shared_ptr<const SerialPortEnumerator> portList,
                                 QWidget *parent)
    : QWidget(parent), client(sharedClient), langua(Language::instance()),
      ports(portList ? std::move(portList) : std::make_shared<QtSerialPortEnumerator>()),
      login(sharedClient, *ports), heldInput(*this)
{
    geometry();
    control();
    appearance();
    passOnSignals();
    showState();
}

ConnectionFrame::~ConnectionFrame() = default;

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
    // This is the list at construction; update_COM_ports replaces it when the watcher reports a
    // change.
    comports = ports->ports();
    // The placeholder at index 0 means no port is chosen.
    QStringList portItems{noPort};
    for (const SerialPortEntry &port : comports)
        portItems << port.text();
    PortsDropDownLabel =
        new DropDownLabel(langua.translate("COMPorts"), portItems, group, false, true, "InfoCOMPort");
    // The unit label starts in fixed English and gets its catalogue text in update_text.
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
    // The stored choices are 1-based, hence the -1. They are set before any handler is connected,
    // so they trigger neither on_language_changed nor update_input_fields.
    ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(langua.current_connection_type - 1);
    LanguageDropDownLabel->dropDown->setCurrentIndex(langua.current_language - 1);
    // The TCP port accepts 0-65535 and the unit accepts 0 to Reg::MaxUnit; the validators are
    // parented to their edits.
    tcpPortTextBox->lineEdit->setValidator(new QIntValidator(0, 65535, tcpPortTextBox->lineEdit));
    unitTextBox->lineEdit->setValidator(new QIntValidator(0, Reg::MaxUnit, unitTextBox->lineEdit));
    fill_remembered_passwords();
    OnxErrorMessageField->setWordWrap(true);

    connect(GUIPasswordBox->lineEdit, &QLineEdit::returnPressed, this,
            &ConnectionFrame::OnPasswordReturnPressed);
    connect(levelPasswordBox->lineEdit, &QLineEdit::returnPressed, this,
            &ConnectionFrame::OnPasswordReturnPressed);
    connect(loginButton, &QPushButton::clicked, this, &ConnectionFrame::on_loginButton_clicked);
    connect(LanguageDropDownLabel->dropDown, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConnectionFrame::on_language_changed);
    // Two handlers on one signal: one shows the fields for the type, the other stores the type.
    connect(ConnectionTypeDropDownLabel->dropDown, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConnectionFrame::update_input_fields);
    connect(ConnectionTypeDropDownLabel->dropDown, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ConnectionFrame::on_connection_type_changed);
    // The watcher belongs to the login sequence; the frame only listens to its reports.
    connect(login.com_port_thread.get(), &COMPortThread::COM_signal, this,
            &ConnectionFrame::update_COM_ports);
    connect(&login, &LoginSequence::changed, this, &ConnectionFrame::showState);
    // A unit found by the sequence is written into the unit box.
    connect(&login, &LoginSequence::unitFound, this,
            [this](int unit) { unitTextBox->lineEdit->setText(QString::number(unit)); });
}

void ConnectionFrame::passOnSignals()
{
    connect(&login, &LoginSequence::loginInfoSignal, this, &ConnectionFrame::loginInfoSignal);
    connect(&login, &LoginSequence::loginInfoSignalTabs, this, &ConnectionFrame::loginInfoSignalTabs);
    connect(&login, &LoginSequence::startCheckSignal, this, &ConnectionFrame::startCheckSignal);
    connect(&login, &LoginSequence::settingsSignal, this, &ConnectionFrame::settingsSignal);
    connect(&login, &LoginSequence::aboutToDisconnectSignal, this, &ConnectionFrame::aboutToDisconnectSignal);
    connect(&login, &LoginSequence::linkOpenedSignal, this, &ConnectionFrame::linkOpenedSignal);
    connect(&login, &LoginSequence::deviceCheckedSignal, this, &ConnectionFrame::deviceCheckedSignal);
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
    // An empty label gives a gap between the password boxes and the error text.
    inner->addWidget(new QLabel(group));
    inner->addWidget(OnxErrorMessageField);
    inner->addWidget(loginButton, 0, Qt::AlignHCenter);
    inner->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);
    // Field visibility is applied here because the stored type was set in control before
    // update_input_fields was connected.
    update_input_fields(langua.current_connection_type - 1);
}

void ConnectionFrame::set_inputs_enabled(bool enabled)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ConnectionTypeDropDownLabel, ipAddressTextBox, tcpPortTextBox, PortsDropDownLabel,
             LanguageDropDownLabel, unitTextBox, GUIPasswordBox, levelPasswordBox})
        widget->setEnabled(enabled);
}

// Redraws the button, inputs, error text and input hold from the sequence alone. It runs on every
// `changed` signal, so it must stay free of side effects on the sequence.
void ConnectionFrame::showState()
{
    loginButton->setText(langua.translate(login.buttonKey()));
    loginButton->setEnabled(login.buttonEnabled());
    loginButton->setStyleSheet(login.buttonEnabled() ? Defines::activeButtonStyle
                                                     : Defines::inactiveButtonStyle);
    set_inputs_enabled(login.inputsEnabled());
    OnxErrorMessageField->setText(login.errorText());
    if (login.waiting())
        heldInput.hold();
    else
        heldInput.release();
}

// ---- Widget reactions ------------------------------------------------------------------------------------

void ConnectionFrame::update_input_fields(int index)
{
    // Serial shows the port and unit; TCP shows host and port. The other rows are always shown.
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
    // The index is stored 1-based again, the form control reads.
    langua.current_connection_type = ConnectionTypeDropDownLabel->dropDown->currentIndex() + 1;
}

void ConnectionFrame::on_language_changed()
{
    langua.current_language = LanguageDropDownLabel->dropDown->currentIndex() + 1;
    emit languageSignal();
}

// Unlike setItemsKeepingIndex, this does not block signals. The selection goes to the placeholder,
// then the remembered device is chosen again. If that device is gone, the selection stays on the
// placeholder.
void ConnectionFrame::update_COM_ports(const SerialPortList &list)
{
    comports = list;
    QStringList items{noPort};
    for (const SerialPortEntry &port : list)
        items << port.text();
    MyQComboBox *dropDown = PortsDropDownLabel->dropDown;
    dropDown->clear();
    dropDown->addItems(items);
    dropDown->setCurrentIndex(0);
    choosePort(preferredPort);
}

// The name is remembered even when absent, so a later list that contains it selects it. An empty
// name never selects. With duplicate device names, the last match wins.
void ConnectionFrame::choosePort(const QString &deviceName)
{
    preferredPort = deviceName;
    for (int i = 0; i < comports.size(); ++i)
        if (!deviceName.isEmpty() && comports.at(i).deviceName == deviceName)
            PortsDropDownLabel->dropDown->setCurrentIndex(i + 1);
}

// This is empty while the placeholder, or a position past the list, is chosen.
QString ConnectionFrame::chosenPort() const
{
    return form().portDevice;
}

// Return in either box does nothing while both are empty. If only one is filled, its text is
// copied into the other, so one typed password serves both before the usual button action.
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
    loginButton->setText(langua.translate(login.buttonKey()));
    group->setTitle(langua.translate("LoginTitle"));
    // The pages' header line follows the language; a login under way says its own progress.
    if (login.state() == LoginSequence::State::LoggedIn || login.state() == LoginSequence::State::LoggedOut)
        emit loginInfoSignal(login.loginInfoText());
}

// The remembered passwords are used only when both boxes are empty, so typed text is never
// overwritten. Surrounding whitespace is trimmed.
void ConnectionFrame::fill_remembered_passwords()
{
    if (!GUIPasswordBox->lineEdit->text().isEmpty() || !levelPasswordBox->lineEdit->text().isEmpty())
        return;
    GUIPasswordBox->lineEdit->setText(client.raw_GUI_password.get().trimmed());
    levelPasswordBox->lineEdit->setText(client.raw_level0_password.get().trimmed());
}

// ---- Handing over to the sequence ------------------------------------------------------------------------

LoginSequence::Form ConnectionFrame::form() const
{
    LoginSequence::Form entered;
    // Position 0, the placeholder, or a position beyond `comports` leaves the port fields at their
    // defaults. For example, position 2 gives portPosition 2 and the device name of comports[1].
    const int position = PortsDropDownLabel->dropDown->currentIndex();
    if (position > 0 && position <= comports.size()) {
        entered.portPosition = position;
        entered.portDevice = comports.at(position - 1).deviceName;
    }
    entered.unitText = unitTextBox->lineEdit->text();
    entered.host = ipAddressTextBox->lineEdit->text();
    entered.tcpPort = tcpPortTextBox->lineEdit->text();
    entered.guiPassword = GUIPasswordBox->lineEdit->text();
    entered.levelPassword = levelPasswordBox->lineEdit->text();
    return entered;
}

void ConnectionFrame::on_loginButton_clicked()
{
    login.buttonPressed(form());
}

void ConnectionFrame::logout(const QString &message)
{
    login.logout(message);
}
