/*
 * Builds the Records pair that tests feed to the output page. Overrides are gathered key by key
 * through chained setters that return *this. build() then walks Defines::outputValues and
 * Defines::outputParams in their order, taking each key's override or else a default, and omitting
 * values named through without(). Keys that are in neither list are never emitted, and "Unit" is
 * inserted immediately after "CorrelativeModel".
 */
#pragma once
// Record triples as the distribution thread hands them to the output page: every measured value and
// parameter present, with defaults a test overrides key by key.
#include "catalogue/Defines.h"
#include "device/Records.h"

#include <QHash>
#include <QString>

struct PageRecords
{
    // Overrides keyed by name; a later insert for the same key replaces the earlier one.
    QHash<QString, RecordValue> values;
    QHash<QString, RecordValue> params;

    // "0b" + the 16 bits, most significant first, + " - 0x" + four upper-case hexadecimal digits.
    static QString statusText(quint16 word)
    {
        // statusText(0x8000) gives "0b1000000000000000 - 0x8000", and statusText(0) gives
        // "0b0000000000000000 - 0x0000".
        return QStringLiteral("0b") + QString::number(word, 2).rightJustified(16, QLatin1Char('0')) +
               QStringLiteral(" - 0x") +
               QString::number(word, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }

    PageRecords &value(const QString &key, RecordValue v)
    {
        values.insert(key, std::move(v));
        return *this;
    }
    PageRecords &param(const QString &key, RecordValue v)
    {
        params.insert(key, std::move(v));
        return *this;
    }
    PageRecords &unit(int code) { return param(QStringLiteral("Unit"), qint64(code)); }
    // Sets only the top status bit, 0x8000.
    PageRecords &boosting() { return param(QStringLiteral("Status1Register"), statusText(0x8000)); }
    PageRecords &serial(const QString &s) { return param(QStringLiteral("VeldrinOnxSerialNumber"), s); }
    // Leaves a measured value out, as the validation-mode record does with O2 and H2S.
    PageRecords &without(const QString &key)
    {
        omitted << key;
        return *this;
    }

    Records build() const
    {
        RecordBuilder data;
        for (const QString &key : Defines::outputValues) {
            if (omitted.contains(key))
                continue;
            const bool placeholder = key == QLatin1String("O2") || key == QLatin1String("H2S");
            // Without an override, O2 and H2S default to -1.0 and every other value to 10.5.
            data.add(key, values.value(key, RecordValue(placeholder ? -1.0 : 10.5)));
        }
        RecordBuilder param;
        for (const QString &key : Defines::outputParams) {
            param.add(key, params.value(key, defaultParam(key)));
            // "Unit" defaults to the integer 1 and is emitted only where "CorrelativeModel"
            // appears in the parameter list.
            if (key == QLatin1String("CorrelativeModel"))
                param.add(QStringLiteral("Unit"),
                          params.value(QStringLiteral("Unit"), RecordValue(qint64(1))));
        }
        Records records;
        records.DataDict = data.build();
        records.ParamDict = param.build();
        return records;
    }

private:
    // Fallback text per parameter; any key not named here gets "text of " plus its name.
    static RecordValue defaultParam(const QString &key)
    {
        if (key == QLatin1String("ReferenceConditions"))
            return QStringLiteral("[15:0]");
        if (key == QLatin1String("Status1Register") || key == QLatin1String("Status2Register"))
            return statusText(0);
        if (key == QLatin1String("VeldrinOnxSerialNumber"))
            return QStringLiteral("0001234");
        if (key == QLatin1String("4mAEquivalent"))
            return 4.12346;
        if (key == QLatin1String("ViscositySensorID"))
            return qint64(17);
        return QStringLiteral("text of ") + key;
    }

    // Checked only for measured values in build(); naming a key twice has the same effect as once.
    QStringList omitted;
};
