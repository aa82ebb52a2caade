/*
 * Turns records into log text. For each row, the value or parameter keys chosen by the flags are
 * looked up in a record, and each key present becomes a cell through NumberText. The cells are
 * joined by the dialect that the comma flag picks, and the row gets date and time in front and a
 * newline at the end. Header lines are catalogue texts, translated by the language and put into
 * list form by the same dialect.
 */
#include "LogFormatter.h"

#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "text/CsvDialect.h"
#include "text/NumberText.h"

namespace {

const QString FirmwareKey = QStringLiteral("FirmwareVersion");

QString joinedCells(const Record &record, const QStringList &keys, bool comma)
{
    const CsvDialect dialect = CsvDialect::of(comma);
    QStringList cells;
    for (const QString &key : keys) {
        const RecordValue *v = record.find(key);
        if (!v)
            continue;
        const QString cell = NumberText::cell(*v);
        // The firmware cell is kept exactly as NumberText wrote it; only the other cells get the
        // dialect's decimal mark, so the version text is never rewritten.
        cells << (key == FirmwareKey ? cell : dialect.withDecimalMark(cell));
    }
    return dialect.join(cells);
}

} // namespace

LogFormatter::LogFormatter(const Language &catalogue) : language(catalogue) {}

const QStringList &LogFormatter::validationValueKeys()
{
    // Built once, on the first call, from the measured values flagged for validation logging, in
    // table order; being a function-local static, the first build is thread-safe.
    static const QStringList keys = [] {
        QStringList k;
        for (const Reg::MeasuredValue &v : Reg::measuredValues)
            if (v.loggedInValidation)
                k << QString::fromLatin1(v.key);
        return k;
    }();
    return keys;
}

const QStringList &LogFormatter::outputParamsLog()
{
    static const QStringList keys = Reg::loggedParameterKeys();
    return keys;
}

QString LogFormatter::getValueFromDict(const Record &record, bool comma, bool validation, bool values)
{
    // With values false the parameter keys are used whatever validation says; with values true,
    // validation picks its subset or the full output values.
    const QStringList &keys =
        values ? (validation ? validationValueKeys() : Defines::outputValues) : outputParamsLog();
    return joinedCells(record, keys, comma);
}

QString LogFormatter::getVELRawFromDict(const Record &raw, bool comma)
{
    return joinedCells(raw, Defines::velRawValues, comma);
}

QString LogFormatter::catalogueText(const QString &key, bool comma) const
{
    return CsvDialect::of(comma).list(language.translate(key));
}

QString LogFormatter::mainHeader(bool comma, bool validation) const
{
    const QString gap = QString(CsvDialect::of(comma).separator()) + QLatin1Char(' ');
    const QString values = validation ? "OutputValueStringCommaValidation" : "OutputValueStringComma";
    const QString params = validation ? "OutputParamStringCommaValidation" : "OutputParamStringComma";
    // The header also ends with a separator and a space after the parameter texts, just before the
    // newline.
    return catalogueText("LogTimeFormatComma", comma) + gap + catalogueText(values, comma) + gap +
           catalogueText(params, comma) + gap + QLatin1Char('\n');
}

QString LogFormatter::rawHeader(bool comma) const
{
    return catalogueText("LogTimeFormatComma", comma) + CsvDialect::of(comma).separator() + QLatin1Char(' ') +
           catalogueText("OutputVELRawString", comma) + QLatin1Char('\n');
}

QString LogFormatter::mainRow(const Record &values, const Record &params, const QString &date,
                              const QString &time, bool comma, bool validation)
{
    const QChar sep = CsvDialect::of(comma).separator();
    return date + sep + time + sep + getValueFromDict(values, comma, validation, true) + sep +
           getValueFromDict(params, comma, validation, false) + QLatin1Char('\n');
}

QString LogFormatter::rawRow(const Record &raw, const QString &date, const QString &time, bool comma)
{
    const QChar sep = CsvDialect::of(comma).separator();
    return date + sep + time + sep + getVELRawFromDict(raw, comma) + QLatin1Char('\n');
}
