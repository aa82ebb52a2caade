/*
 * Lookups on a record's ordered entries: each call scans from the front, so a repeated key
 * resolves to its first entry; numeric reads turn whole numbers into doubles, while texts give the
 * caller's fallback, or NaN through recordNumber.
 */
#include "Record.h"

#include "text/NumberText.h"

#include <cmath>
#include <limits>

const RecordValue *Record::find(const QString &key) const
{
    for (const Entry &e : entries_)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

double Record::number(const QString &key, double fallback) const
{
    const RecordValue *v = find(key);
    if (!v || std::holds_alternative<QString>(*v))
        return fallback;
    return recordNumber(*v);
}

QString Record::text(const QString &key) const
{
    const RecordValue *v = find(key);
    return v ? NumberText::cell(*v) : QString();
}

double recordNumber(const RecordValue &value)
{
    if (const double *d = std::get_if<double>(&value))
        return *d;
    if (const qint64 *i = std::get_if<qint64>(&value))
        return static_cast<double>(*i);
    return std::numeric_limits<double>::quiet_NaN();
}
