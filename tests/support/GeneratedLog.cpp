/*
 * The constructor opens the first file at once. Each row first checks the current file's size and,
 * past splitBytes, opens the next numbered continuation; it then builds a value record and a
 * parameter record and formats them with LogFormatter according to kind. rows repeats row with a
 * fixed time step and a linear value.
 */
#include "GeneratedLog.h"

#include "catalogue/Defines.h"
#include "device/LogFormatter.h"
#include "device/Record.h"
#include "text/CsvDialect.h"

namespace {

RecordPtr numbered(const QStringList &keys, double value)
{
    RecordBuilder b;
    // Column c gets value + c: value 10.0 over keys {A, B, C} gives 10, 11, 12.
    for (int c = 0; c < keys.size(); ++c)
        b.add(keys[c], value + c);
    return b.build();
}

RecordPtr params(int unitSystem)
{
    RecordBuilder b;
    // Every parameter column holds a fixed value except Unit, so rows differ only in time, values
    // and unit system.
    for (const QString &key : LogFormatter::outputParamsLog()) {
        if (key == QLatin1String("Unit"))
            b.add(key, qint64(unitSystem));
        else if (key == QLatin1String("ReferenceConditions"))
            b.add(key, QStringLiteral("[60:14.696]"));
        else if (key == QLatin1String("FirmwareVersion"))
            b.add(key, QStringLiteral("v4.0.4b7"));
        else if (key.startsWith(QLatin1String("Status")))
            b.add(key, QStringLiteral("0b0000000000000000"));
        else
            b.add(key, qint64(7));
    }
    return b.build();
}

} // namespace

GeneratedLog::GeneratedLog(const QString &filePath, Kind logKind, bool commaSeparated, qint64 splitAt)
    : path(filePath), stem(filePath.chopped(4)), kind(logKind), comma(commaSeparated), splitBytes(splitAt)
{
    startFile();
}

void GeneratedLog::startFile()
{
    // The first file keeps the given path; continuations use the path less its last four
    // characters, e.g. log.csv, then log_1.csv, log_2.csv.
    const QString name = fileNumber == 0 ? path : QStringLiteral("%1_%2.csv").arg(stem).arg(fileNumber);
    file = std::make_unique<QFile>(name);
    file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QChar sep = CsvDialect::of(comma).separator();
    // The header line uses the dialect's separator, so it matches the rows written with the same
    // comma flag.
    file->write(QStringLiteral("Date:Time%1 Hs%1 Hi%1 and so on\n").arg(sep).toUtf8());
}

void GeneratedLog::row(const QDateTime &at, double value, int unitSystem)
{
    // The size is checked before writing, so a file may pass splitBytes by one row: with
    // splitBytes 100, a file at 95 bytes takes a 40-byte row, reaches 135, and the next row opens
    // file 1.
    if (file->size() > splitBytes) {
        ++fileNumber;
        startFile();
    }
    const QString date = at.toString(QStringLiteral("yyyy:MM:dd"));
    const QString time = at.toString(QStringLiteral("HH:mm:ss"));
    QString line;
    switch (kind) {
    case Kind::Ordinary:
        line = LogFormatter::mainRow(*numbered(Defines::outputValues, value), *params(unitSystem), date, time,
                                     comma, false);
        break;
    case Kind::Validation:
        line = LogFormatter::mainRow(*numbered(LogFormatter::validationValueKeys(), value),
                                     *params(unitSystem), date, time, comma, true);
        break;
    case Kind::Raw:
        line = LogFormatter::rawRow(*numbered(Defines::velRawValues, value), date, time, comma);
        break;
    }
    file->write(line.toUtf8());
}

QDateTime GeneratedLog::rows(const QDateTime &from, int count, int step, double base, double slope,
                             int unitSystem)
{
    QDateTime at = from;
    // at advances after each row: from 12:00:00 with count 3 and step 10, rows are stamped
    // 12:00:00, 12:00:10, 12:00:20 and 12:00:30 is returned.
    for (int i = 0; i < count; ++i, at = at.addSecs(step))
        row(at, base + i * slope, unitSystem);
    return at;
}
