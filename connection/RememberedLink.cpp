/*
 * Reads and writes the last link in a QSettings store under three fixed keys, and checks each
 * stored value before it reaches the connection frame. store() saves only the fields of the
 * connection type in use, so a serial login leaves the saved TCP address and port as they were,
 * and the reverse.
 */
#include "RememberedLink.h"

#include "ConnectionFrame.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QLineEdit>
#include <QSettings>

namespace {

const QString IpAddressKey = QStringLiteral("IP address");
const QString TcpPortKey = QStringLiteral("TCP port");
const QString SerialPortKey = QStringLiteral("serial port");
constexpr int TcpIndex = 1; // of the connection-type list
constexpr int LongestHostName = 253;

} // namespace

namespace RememberedLink {

void fill(ConnectionFrame &frame, const QSettings &settings)
{
    const QString address = settings.value(IpAddressKey).toString().trimmed();
    // An empty stored address, or one longer than the limit, leaves the field as the frame built
    // it.
    if (!address.isEmpty() && address.size() <= LongestHostName)
        frame.ipAddressTextBox->lineEdit->setText(address);
    bool number = false;
    const int port = settings.value(TcpPortKey).toString().toInt(&number);
    // Stored text such as "0", "70000" or "abc" fails this check and leaves the port field
    // unchanged.
    if (number && port > 0 && port <= 65535)
        frame.tcpPortTextBox->lineEdit->setText(QString::number(port));
    frame.choosePort(settings.value(SerialPortKey).toString());
}

void store(const ConnectionFrame &frame, QSettings &settings)
{
    if (frame.ConnectionTypeDropDownLabel->dropDown->currentIndex() == TcpIndex) {
        settings.setValue(IpAddressKey, frame.ipAddressTextBox->lineEdit->text().trimmed());
        settings.setValue(TcpPortKey, frame.tcpPortTextBox->lineEdit->text().trimmed());
    } else if (!frame.chosenPort().isEmpty()) {
        settings.setValue(SerialPortKey, frame.chosenPort());
    }
}

} // namespace RememberedLink
