/*
 * Runs a login attempt as a chain of steps, each started by the one before, by the wait timer or
 * by a scan signal. buttonPressed() checks the form and opens a serial or TCP link; an opening
 * link waits in OpeningLink. linkOpened() then starts polling and the address scan. The scan's
 * answer leads to the password writes and the CheckingPasswords wait, and the end of that wait
 * reads the device's verdict and finishes. logout() and identity_lost() can cut in at any step.
 * The port watcher is stopped once logged in and restarted at logout.
 */
#include "LoginSequence.h"

#include "COMPortThread.h"
#include "ModbusAddressThread.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/BusSession.h"
#include "device/Client.h"
#include "registers/RegisterMap.h"

namespace {

// The value of langua.current_connection_type that selects the serial link; any other value means
// TCP.
constexpr int Serial = 1;
// After trimming, both passwords must be exactly this many characters.
constexpr int PasswordLength = 6;

int characters(const QString &text)
{
    // Counts code points, not UTF-16 units: a character outside the Basic Multilingual Plane
    // counts once, so five letters and one emoji make six.
    return text.toUcs4().size();
}

} // namespace

LoginSequence::LoginSequence(Client &sharedClient, const SerialPortEnumerator &ports, QObject *parent)
    : QObject(parent), client(sharedClient), langua(Language::instance())
{
    waitTimer.setSingleShot(true);
    connect(&waitTimer, &QTimer::timeout, this, &LoginSequence::waitOver);
    // The port watcher runs from construction, while logged out.
    com_port_thread = std::make_unique<COMPortThread>(ports);
    com_port_thread->start();
}

LoginSequence::~LoginSequence()
{
    // Stops the port watcher and any scan before the unique_ptrs destroy them.
    com_port_thread->stop();
    if (modbusAddressThread)
        modbusAddressThread->stop();
}

void LoginSequence::set_waits(Waits replacement)
{
    waits = replacement;
}

void LoginSequence::set_acquisition_starter(std::function<void()> starter)
{
    acquisitionStarter = std::move(starter);
}

const char *LoginSequence::buttonKey() const
{
    switch (current) {
    case State::Scanning:
    case State::CheckingPasswords:
        return "InfoLoginProcess";
    case State::LoggedIn:
        return "Logout";
    case State::LoggedOut:
    case State::OpeningLink:
        break;
    }
    return "Login";
}

void LoginSequence::enter(State next)
{
    // Only arrivals in LoggedIn or LoggedOut count, so intermediate steps leave loginNumber()
    // unchanged; entering LoggedOut again while already logged out still counts.
    if (next == State::LoggedIn || next == State::LoggedOut)
        ++logins;
    current = next;
    emit changed();
}

// The timer runs before anyone hears of the wait, so a logout that comes with the news can end it.
void LoginSequence::wait(State waitingState, std::chrono::milliseconds span)
{
    // Sets the state directly rather than through enter(), so a wait does not change
    // loginNumber().
    current = waitingState;
    waitTimer.start(span);
    emit changed();
}

void LoginSequence::showError(const QString &key)
{
    error = langua.translate(key);
}

// ---- The button ------------------------------------------------------------------------------------------

void LoginSequence::buttonPressed(const Form &entered)
{
    if (waiting())
        return;
    error.clear();
    // In Scanning or LoggedIn a press logs out; in Scanning that is the cancel of the scan.
    if (current != State::LoggedOut) {
        logout();
        return;
    }
    ++scanGeneration; // a scan cancelled earlier may still report: that is no answer to this attempt
    form = entered;
    Link link = Link::Failed;
    // A throw from either connect path counts as a failed link: it is printed, and the attempt
    // ends through continue_login(false).
    try {
        link = langua.current_connection_type == Serial ? connect_to_COM_port(form) : connect_to_TCP(form);
    } catch (const std::exception &failure) {
        custom_print(failure);
    }
    // Open means the client was still connected with an unchanged port and address, so the scan
    // starts without the link wait.
    if (link == Link::Opening) {
        wait(State::OpeningLink, waits.link);
    } else if (link == Link::Open) {
        linkOpened();
    } else {
        continue_login(false);
    }
}

void LoginSequence::waitOver()
{
    // After the link wait, the client's connected flag decides: up goes on to the scan, down shows
    // the error key that openLink() chose.
    if (current == State::OpeningLink) {
        if (client.connected) {
            linkOpened();
            return;
        }
        showError(linkFailure);
        continue_login(false);
    } else if (current == State::CheckingPasswords) {
        // The verdict is read first; the device's password registers are then cleared whether or
        // not access was granted.
        const bool granted = takeVerdict();
        clearDevicePasswords();
        finish(granted);
    }
}

void LoginSequence::dropWait()
{
    if (!waiting())
        return;
    waitTimer.stop();
    // Passwords have been sent only in CheckingPasswords, so only that wait leaves registers to
    // clear.
    if (current == State::CheckingPasswords)
        clearDevicePasswords();
}

// ---- Opening the link ------------------------------------------------------------------------------------

int LoginSequence::get_Modbus_address_login(const QString &text)
{
    bool number = false;
    const int unit = text.trimmed().toInt(&number);
    if (!number)
        return -2;
    // Examples: " 17 " gives 17, a number above Reg::MaxUnit gives -1, and "1a" gives -2.
    return unit < 0 || unit > Reg::MaxUnit ? -1 : unit;
}

bool LoginSequence::reconnectIfChanged(const QString &port, const QString &addr)
{
    // An unchanged port and address keep the open link, so a repeat attempt on the same device can
    // skip the link wait; any change closes the link first.
    if (port == port_index && addr == address)
        return false;
    port_index = port;
    address = addr;
    client.disconnect();
    return true;
}

LoginSequence::Link LoginSequence::openLink(const std::function<void()> &connectClient,
                                            const char *failureKey)
{
    // An open link needs no wait; otherwise the connection is started, and waitOver() checks it
    // once waits.link has passed, reporting failureKey if it is down.
    if (client.connected)
        return Link::Open;
    connectClient();
    linkFailure = failureKey;
    return Link::Opening;
}

LoginSequence::Link LoginSequence::connect_to_COM_port(const Form &entered)
{
    const int unit = get_Modbus_address_login(entered.unitText);
    // 0 means no port is chosen; the list's first port is 1.
    if (entered.portPosition <= 0) {
        showError("ErrComPort");
        custom_print(langua.translate("ErrInvalidConnectionInfoText"));
        return Link::Failed;
    }
    if (unit < 0) {
        showError(unit == -1 ? "ErrModbusAddress" : "ErrModbusAddressInt");
        return Link::Failed;
    }
    // The change check compares the port's list position, not its device name.
    reconnectIfChanged(QString::number(entered.portPosition), QString::number(unit));
    const QString device = entered.portDevice;
    return openLink([this, unit, device] { client.connect(unit, device); }, "ErrModbusFail");
}

LoginSequence::Link LoginSequence::connect_to_TCP(const Form &entered)
{
    try {
        bool number = false;
        const int port = entered.tcpPort.toInt(&number);
        // Accepted TCP ports are 1 to 7999: "502" passes, while "8000" or "abc" fail.
        if (!number || port <= 0 || port >= 8000) {
            showError("ErrTCPPortRange");
            custom_print(QStringLiteral("TCP port \"%1\" refused: %2")
                             .arg(entered.tcpPort, langua.translate("ErrTCPPortRange")));
            return Link::Failed;
        }
        reconnectIfChanged(entered.tcpPort, entered.host);
        return openLink(
            [this, host = entered.host, portText = entered.tcpPort] { client.connect_tcp(host, portText); },
            "ErrTCPFail");
    } catch (const std::exception &failure) {
        write_stdout(QString::fromStdString(failure.what()));
        return Link::Failed;
    }
}

void LoginSequence::linkOpened()
{
    // Scanning is entered before the starter runs, so login_OK() is already true for anything the
    // starter triggers.
    enter(State::Scanning);
    if (acquisitionStarter)
        acquisitionStarter();
    startScan();
}

void LoginSequence::startScan()
{
    // buttonPressed() and identity_lost() raise scanGeneration, so this value tells an answer from
    // this scan apart from one from an older scan.
    const int generation = scanGeneration;
    modbusAddressThread = std::make_unique<ModbusAddressThread>(client);
    ModbusAddressThread *scan = modbusAddressThread.get();
    connect(scan, &ModbusAddressThread::modbus_address_signal, this, [this, generation, scan](int unit) {
        // A cancelled scan found nothing.
        if (generation == scanGeneration)
            receive_modbus_address(scan->isCancelled() ? -1 : unit);
    });
    connect(scan, &ModbusAddressThread::modbus_text_signal, this, [this, generation](const QString &text) {
        // Progress text is shown only while scanning, so after a logout it cannot replace the
        // logout's message.
        if (generation == scanGeneration && current == State::Scanning) {
            error = text;
            emit changed();
        }
    });
    scan->start();
}

// ---- Scan outcome and the rest of the sequence -----------------------------------------------------------

// Comes in the scanning state, or after a logout cancelled the scan.
void LoginSequence::receive_modbus_address(int unit)
{
    // -1 means no device was found, whether the scan failed or was cancelled.
    const bool connected = unit != -1;
    if (connected) {
        // The client then addresses the unit the scan found.
        client.unit = unit;
        emit unitFound(unit);
    } else {
        showError(langua.current_connection_type == Serial ? "ErrModbusCom" : "ErrTCPFail");
    }
    continue_login(connected);
}

void LoginSequence::continue_login(bool connected)
{
    if (!connected) {
        finish(false);
        return;
    }
    // Sent before the password-length check, so it goes out even when no password is written.
    emit linkOpenedSignal();
    if (check_Onx_password())
        wait(State::CheckingPasswords, waits.verdict);
    else
        finish(false);
}

QString LoginSequence::loginInfoText() const
{
    if (current != State::LoggedIn)
        return langua.translate("InfoNotLogin");
    // For example, serial 1234 and level 2 fill InfoLogin's %1 and %2 in that order.
    return keyText("InfoLogin", {Onx_serial_number, QString::number(client.authorization_level)});
}

void LoginSequence::finish(bool connected)
{
    ConnectionCheck::Found found;
    if (connected) {
        // The check of the earlier session runs first, on the open link, but its result is sent
        // last, after the login signals.
        found = ConnectionCheck::run(client);
        error.clear();
        Onx_serial_number = client.get_Onx_serial_number();
        enter(State::LoggedIn);
        emit startCheckSignal(true);
        // Once logged in, the port list is no longer watched; logout() starts the watcher again.
        com_port_thread->stop();
    } else {
        enter(State::LoggedOut);
        emit startCheckSignal(false);
    }
    // Both outcomes send the header text and the tabs' level; a failure leaves authorization_level
    // as the failed step set it.
    emit loginInfoSignal(loginInfoText());
    emit loginInfoSignalTabs(client.authorization_level, connected);
    if (connected)
        emit deviceCheckedSignal(found);
}

std::vector<quint16> LoginSequence::convert_password(const QString &text)
{
    const Reg::PasswordWords words = Reg::passwordWords(text);
    return {words.begin(), words.end()};
}

// False when a password has the wrong length; nothing is sent then.
bool LoginSequence::check_Onx_password()
{
    // Trimmed, so spaces around a password neither count toward its length nor reach the device.
    const QString gui = form.guiPassword.trimmed();
    const QString level = form.levelPassword.trimmed();
    // The GUI password is checked first, so when both are wrong ErrPass is shown.
    const char *lengthError = characters(gui) != PasswordLength     ? "ErrPass"
                              : characters(level) != PasswordLength ? "ErrLevelPass"
                                                                    : nullptr;
    if (lengthError) {
        error = keyText(lengthError, {Onx_serial_number});
        // A wrong length is recorded as a level refusal; the error carries the serial number of
        // the last granted login, or "0" before any.
        client.authorization_level = Reg::PasswordResult::LevelRefused;
        return false;
    }
    const std::vector<quint16> levelWords = convert_password(level);
    const std::vector<quint16> guiWords = convert_password(gui);
    client.level_password_words.set(levelWords);
    client.gui_password_words.set(guiWords);
    sendPasswords(levelWords, guiWords);
    return true;
}

void LoginSequence::sendPasswords(const std::vector<quint16> &level, const std::vector<quint16> &gui)
{
    if (!client.connected)
        return;
    BusSession bus(client);
    // A verdict or a settings snapshot read before these writes belongs to an earlier login, perhaps to
    // another device (the identity watch's reaction keeps the snapshot).
    client.set_Onx_password_result(std::nullopt);
    client.forget_settings_list();
    // The level password is written first, then the GUI one. A failed write is only printed, and
    // the attempt still waits for a verdict.
    if (!bus.write(Reg::Holding::LevelPassword, level))
        custom_print(langua.translate("ErrWriteLevelPass"));
    if (!bus.write(Reg::Holding::GuiPassword, gui))
        custom_print(langua.translate("ErrWritePass"));
}

// True when the device granted a level.
bool LoginSequence::takeVerdict()
{
    const std::optional<int> result = client.get_Onx_password_result();
    // No result yet, or a result that is not a level, gives no grant.
    const std::optional<int> granted = result ? Reg::accessLevel(*result) : std::nullopt;
    if (granted) {
        client.authorization_level = *granted;
        custom_print(langua.translate(QStringLiteral("InfoLevel%1").arg(*granted)));
        // Only a level-0 grant keeps the raw passwords in the client, trimmed as they were sent.
        if (*granted == 0) {
            client.raw_GUI_password.set(form.guiPassword.trimmed());
            client.raw_level0_password.set(form.levelPassword.trimmed());
        }
        // The settings list goes out as the client holds it after the password writes dropped the
        // old one.
        emit settingsSignal(client.get_settings_list());
        return true;
    }
    if (result == Reg::PasswordResult::LevelRefused) {
        client.authorization_level = Reg::PasswordResult::LevelRefused;
        showError("ErrLevelPassNoID");
    } else if (result == Reg::PasswordResult::GuiRefused) {
        client.authorization_level = Reg::PasswordResult::GuiRefused;
        showError("ErrPassNoID");
    } else {
        // A result that is neither a level nor a known refusal, including no answer within the
        // verdict wait, sets UnexpectedLevel; the raw value, or "Not assigned", is printed.
        client.authorization_level = UnexpectedLevel;
        custom_print(
            keyText("ErrUnexpected", {result ? QString::number(*result) : QStringLiteral("Not assigned")}));
        showError("ErrLoginFailed");
    }
    return false;
}

void LoginSequence::clearDevicePasswords()
{
    if (!client.connected)
        return;
    BusSession bus(client);
    // Reg::ClearPasswordWords is written from Reg::ClearPasswordsStart to clear the device's
    // password registers.
    const std::vector<quint16> zeros(Reg::ClearPasswordWords.begin(), Reg::ClearPasswordWords.end());
    if (!bus.write(Reg::ClearPasswordsStart, zeros))
        custom_print(langua.translate("ErrResetRegister"));
}

// ---- Logout and the changed device -----------------------------------------------------------------------

void LoginSequence::logout(const QString &message)
{
    // The wait is dropped first, so passwords already sent are cleared while the link is still
    // open.
    dropWait();
    // scanGeneration is not raised here: the stopped scan's answer still arrives, counts as not
    // found, and runs finish(false).
    if (current == State::Scanning)
        modbusAddressThread->stop();
    // Only sent when there is a link to close.
    if (client.connected)
        emit aboutToDisconnectSignal();
    client.disconnect();
    // These client flags are reset so the next login starts with no settings refresh, logging or
    // validation running.
    client.settings_refreshed = false;
    client.set_is_logging(false);
    client.set_validation_running(false);
    if (!message.isEmpty())
        error = message;
    enter(State::LoggedOut);
    emit loginInfoSignal(loginInfoText());
    emit loginInfoSignalTabs(client.authorization_level, false);
    emit startCheckSignal(false);
    // The port watcher resumes; finish(true) had stopped it.
    com_port_thread->start();
}

void LoginSequence::identity_lost()
{
    dropWait();
    if (current == State::Scanning) {
        modbusAddressThread->stop();
        ++scanGeneration; // its result would log in to a link that is gone
    }
    client.disconnect();
    // Unlike logout(), this sends none of the login signals, leaves the client's flags alone and
    // does not restart the port watcher.
    showError("ErrWrongOnx");
    enter(State::LoggedOut);
}
