#pragma once
// The published form of one fresh record: a JSON object with the sensor's name, the device serial, the
// row's time in ISO 8601 with its zone offset, every measured value with its unit, and the parameters.
//   {"sensor":"north","serial":"1234567","time":"2026-12-15T22:01:03+01:00",
//    "values":{"Hs":{"value":11.19,"unit":"kWh/m³"},...},"parameters":{"Status1Register":"0b0 - 0x0",...}}
// Pure; any thread.
#include "device/Records.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace RecordJson {

// The local time of a row's date "2024:03:07" and time "09:05:03" texts.
QDateTime rowTime(const QString &date, const QString &time);
QByteArray payload(const QString &sensor, const Records &records, const QDateTime &time);

} // namespace RecordJson
