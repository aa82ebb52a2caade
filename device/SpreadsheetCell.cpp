/*
 * Makes one text safe as a spreadsheet cell in two steps: a leading quote for text that would run
 * as a formula, then CSV quoting.
 */
#include "SpreadsheetCell.h"

#include <cmath>

namespace SpreadsheetCell {

namespace {

bool runsAsFormula(const QString &text)
{
    static const QString leads = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !leads.contains(text.front()))
        return false;
    bool number = false;
    const double value = text.toDouble(&number);
    // A lead such as '-' is harmless only on a finite number with no surrounding blanks: "-3.5"
    // stays, "=1+1", "-inf" and "-3 " get the quote.
    return !number || !std::isfinite(value) || text != text.trimmed();
}

} // namespace

QString of(QString text, QChar separator, bool decimalComma)
{
    bool number = false;
    text.toDouble(&number);
    // The number test comes before any prefix, so only an untouched number gets the decimal comma.
    if (runsAsFormula(text))
        text.prepend('\'');
    else if (decimalComma && number)
        text.replace('.', ',');
    // Embedded quotes are doubled inside the surrounding quotes.
    if (text.contains(separator) || text.contains('"') || text.contains('\n') || text.contains('\r'))
        text = '"' + text.replace('"', "\"\"") + '"';
    return text;
}

} // namespace SpreadsheetCell
