#pragma once
// Header lines and data rows of the measurement log file and its raw-sensor companion, in the comma or
// the semicolon format. Stateless apart from the catalogue it reads; used by the distribution thread.
#include "Record.h"

#include <QString>
#include <QStringList>

class Language;

class LogFormatter
{
public:
    explicit LogFormatter(const Language &language);

    static const QStringList &validationValueKeys();
    static const QStringList &outputParamsLog();

    // The cells of the value keys (values == true) or of the parameter keys, joined by the separator.
    // Absent keys leave no cell.
    static QString getValueFromDict(const Record &record, bool comma, bool validation, bool values);
    static QString getVELRawFromDict(const Record &raw, bool comma);

    QString mainHeader(bool comma, bool validation) const;
    QString rawHeader(bool comma) const;
    static QString mainRow(const Record &values, const Record &params, const QString &date,
                           const QString &time, bool comma, bool validation);
    static QString rawRow(const Record &raw, const QString &date, const QString &time, bool comma);

private:
    QString catalogueText(const QString &key, bool comma) const;

    const Language &language;
};
