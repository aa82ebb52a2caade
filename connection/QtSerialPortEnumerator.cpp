/*
 * Builds the list from QSerialPortInfo in the order Qt reports the ports, pairing each
 * platform-specific openable name with its description.
 */
#include "QtSerialPortEnumerator.h"

#include <QSerialPortInfo>

SerialPortList QtSerialPortEnumerator::ports() const
{
    SerialPortList list;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
#ifdef Q_OS_WIN
        const QString deviceName = info.portName();
#else
        const QString deviceName = info.systemLocation();
#endif
        list.append({deviceName, info.description()});
    }
    return list;
}
