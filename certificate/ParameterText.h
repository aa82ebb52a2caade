#pragma once
// The certificate's words for what a report's rows hold: the unit of each value under the file's unit
// system, and the names behind the codes and catalogue texts of the parameter columns, in the
// catalogue's current language. A log writes some of those columns as texts of the language current
// when it was written; they are named again in the certificate's language.
#include <QString>

class Language;

class ParameterText
{
public:
    explicit ParameterText(const Language &catalogue) : language(catalogue) {}

    // The unit of value column `valueKey` under unit system `unitCode`, as the device reports the value
    // (pressure in pascals in the metric systems); empty for a value without unit or an unknown code.
    static QString unitOf(const QString &valueKey, int unitCode);
    // Catalogue key of the label of parameter column `key`.
    static QString labelKey(const QString &key);
    // The name of a parameter cell; a cell with no known name is shown as it stands.
    QString valueOf(const QString &key, const QString &cell) const;

private:
    const Language &language;
};
