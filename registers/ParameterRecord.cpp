/*
 * A constant table of parameter keys gives two views. The keys shown on the device panel, in
 * record order, and the logged keys, ordered by their log column.
 */
#include "ParameterRecord.h"

#include <QMap>

namespace Reg {

const std::array<ParameterKey, 24> parameterRecord{{
    {"ReferenceConditions", true, 0},
    {"ViscositySensorID", true, NotLogged},
    {"TCDSensorID", true, NotLogged},
    {"Status1Register", true, 2},
    {"Status2Register", true, 3},
    {"VeldrinOnxTime", true, NotLogged},
    {"VeldrinOnxDate", true, NotLogged},
    {"4mAEquivalent", true, NotLogged},
    {"20mAEquivalent", true, NotLogged},
    {"4mACalibrationCounter", true, NotLogged},
    {"20mACalibrationCounter", true, NotLogged},
    {"4-20mAOutputParameter", true, NotLogged},
    {"ModbusMovingAverage", true, 4},
    {"ModbusMovingAverageCount", true, 5},
    {"4-20mAMovingAverage", true, NotLogged},
    {"4-20mAMovingAverageCount", true, NotLogged},
    {"CorrelativeModel", true, 7},
    {"Unit", false, 6}, // the panel shows it in each value's unit instead
    {"FirmwareVersion", true, 8},
    {SerialNumberKey, true, 1},
    {"OnxBoardSerial", true, NotLogged},
    {"VeldrinOnxModbusAddress", true, NotLogged},
    {"VeldrinOnxHardwareModel", true, 9},
    {"MNModel", true, 10},
}};

QStringList shownParameterKeys()
{
    QStringList keys;
    for (const ParameterKey &p : parameterRecord)
        if (p.shown)
            keys << QString::fromLatin1(p.key);
    return keys;
}

// The QMap sorts by column, so the serial number (column 1) comes before Status1Register (column
// 2) although it is later in the record. A second key with the same column would replace the
// first.
QStringList loggedParameterKeys()
{
    QMap<int, QString> byColumn;
    for (const ParameterKey &p : parameterRecord)
        if (p.logColumn != NotLogged)
            byColumn.insert(p.logColumn, QString::fromLatin1(p.key));
    return byColumn.values();
}

} // namespace Reg
