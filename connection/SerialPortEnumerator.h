#pragma once
// Where the serial-port list comes from. The program asks the operating system (QtSerialPortEnumerator);
// tests hand in their own list, since pseudo-terminals are never enumerated. Implementations are called
// from the serial-port watcher's thread and from the main thread: they must be safe for that.
#include <QList>
#include <QMetaType>
#include <QString>

struct SerialPortEntry
{
    QString deviceName;  // what the Modbus client opens
    QString description; // may be empty

    // The text shown in the port list: device name, " : ", description.
    QString text() const { return deviceName + QStringLiteral(" : ") + description; }
    bool operator==(const SerialPortEntry &other) const
    {
        return deviceName == other.deviceName && description == other.description;
    }
};
using SerialPortList = QList<SerialPortEntry>;
Q_DECLARE_METATYPE(SerialPortEntry)
Q_DECLARE_METATYPE(SerialPortList)

class SerialPortEnumerator
{
public:
    virtual ~SerialPortEnumerator() = default;
    // The machine's serial ports in enumeration order.
    virtual SerialPortList ports() const = 0;
};
