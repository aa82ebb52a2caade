/*
 * Turns one fresh record into the published JSON. Each measured value becomes an object holding
 * its value and, for keys known to the measured-value table, a unit text chosen by the record's
 * Unit code. The parameters are limited to the keys in the parameter log list that the record
 * holds. The top level is joined by hand so its keys keep a fixed order, while the nested objects
 * come from QJsonDocument.
 */
#include "RecordJson.h"

#include "EventLog.h"
#include "device/LogFormatter.h"
#include "registers/MeasuredValues.h"
#include "registers/ParameterRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace RecordJson {

namespace {

QJsonValue jsonOf(const RecordValue &v)
{
    // Text values stay strings; every other value goes through recordNumber.
    if (const auto *text = std::get_if<QString>(&v))
        return *text;
    const double number = recordNumber(v);
    // JSON has no NaN: a value the device could not give is null.
    return std::isfinite(number) ? QJsonValue(number) : QJsonValue();
}

QJsonObject values(const Record &data, int unitCode)
{
    QJsonObject out;
    for (const auto &[key, value] : data.entries()) {
        const Reg::MeasuredValue *row = Reg::measuredValue(key);
        QJsonObject cell{{QStringLiteral("value"), jsonOf(value)}};
        // Keys missing from the measured-value table carry their value only.
        if (row)
            cell.insert(QStringLiteral("unit"), Reg::unitText(unitCode, row->unitColumn));
        out.insert(key, cell);
    }
    return out;
}

QJsonObject parameters(const Record &params)
{
    QJsonObject out;
    for (const QString &key : LogFormatter::outputParamsLog())
        if (const RecordValue *v = params.find(key))
            out.insert(key, jsonOf(*v));
    return out;
}

} // namespace

QDateTime rowTime(const QString &date, const QString &time)
{
    // Text that does not match "yyyy:MM:dd HH:mm:ss" gives an invalid QDateTime.
    return QDateTime::fromString(date + ' ' + time, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QByteArray payload(const QString &sensor, const Records &records, const QDateTime &time)
{
    // Written by hand at the top level, so that the identity of a record comes first on a line.
    const Record &params = *records.ParamDict;
    // The string is wrapped in a one-element array and the brackets are stripped, which leaves a
    // quoted, JSON-escaped string: north gives ["north"] and then "north".
    const auto text = [](const QString &s) {
        const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        return a.mid(1, a.size() - 2);
    };
    const auto object = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    return "{\"sensor\":" + text(sensor) +
           ",\"serial\":" + text(params.text(QString::fromLatin1(Reg::SerialNumberKey))) +
           ",\"time\":" + text(EventLog::isoTime(time)) + ",\"values\":" +
           object(values(*records.DataDict, static_cast<int>(params.number(QStringLiteral("Unit"))))) +
           ",\"parameters\":" + object(parameters(params)) + '}';
}

} // namespace RecordJson
