#pragma once
// Text for files meant for spreadsheets (the logbook export, the viewer's data export): a cell that a
// spreadsheet would run as a formula is neutralised, a cell holding the separator, a quote or a line
// break is quoted. Qt Core only.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace SpreadsheetCell {

// Leads the file so that spreadsheets read it as UTF-8.
inline const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A finite number as it stands ("-3.5", "+2") stays a number, with a decimal comma when asked.
QString of(QString text, QChar separator, bool decimalComma = false);

} // namespace SpreadsheetCell
