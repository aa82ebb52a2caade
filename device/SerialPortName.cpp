/*
 * Only a plain COM name, in any case, gets the device-namespace prefix under Windows naming;
 * anything else is returned unchanged.
 */
#include "SerialPortName.h"

#include <QRegularExpression>

QString modbus_serial_device(const QString &port, PortNaming naming)
{
    static const QRegularExpression plainCom(QStringLiteral("^COM[0-9]+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (naming == PortNaming::Windows && plainCom.match(port).hasMatch())
        return QStringLiteral("\\\\.\\") + port;
    return port;
}
