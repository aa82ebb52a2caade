/*
 * Implements the two CSV dialects: cell separator and decimal mark for writing, formula
 * neutralising and quoting for spreadsheet cells, UTF-8 decoding and decimal-comma tolerant
 * numbers for reading. Writers pass each cell through spreadsheetCell, which quotes last; readers
 * go fromUtf8, then numberOf.
 */
#include "CsvDialect.h"

#include <QTextCodec>

#include <cmath>

namespace {

bool runsAsFormula(const QString &text)
{
    static const QString leads = QStringLiteral("=+-@\t\r");
    // Only a text led by = + - @ tab or CR can run; it is kept when it reads as a finite number
    // with no outer space: "-3.5" stays, "-inf" and "\t5" do not.
    if (text.isEmpty() || !leads.contains(text.front()))
        return false;
    bool number = false;
    const double value = text.toDouble(&number);
    return !number || !std::isfinite(value) || text != text.trimmed();
}

} // namespace

const QByteArray CsvDialect::Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

CsvDialect CsvDialect::ofLine(const QString &line)
{
    return line.contains(QLatin1Char(';')) ? semicolon() : comma();
}

QString CsvDialect::withDecimalMark(QString text) const
{
    // Every point changes, not only a decimal one: "12.5" becomes "12,5".
    return commaDecimals ? text.replace(QLatin1Char('.'), QLatin1Char(',')) : text;
}

QString CsvDialect::list(QString commaText) const
{
    return commaText.replace(QLatin1Char(','), sep);
}

QString CsvDialect::quoted(QString text) const
{
    // A quote is doubled inside the wrapping quotes: a"b becomes "a""b".
    if (text.contains(sep) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
}

QString CsvDialect::spreadsheetCell(QString text) const
{
    bool number = false;
    text.toDouble(&number);
    // The formula check comes first, so a neutralised cell never gets the decimal mark; "-3.5" is
    // a number and becomes "-3,5" in the semicolon dialect.
    if (runsAsFormula(text))
        text.prepend(QLatin1Char('\''));
    else if (number)
        text = withDecimalMark(text);
    return quoted(text);
}

std::optional<QString> CsvDialect::fromUtf8(const QByteArray &bytes)
{
    // The codec would skip a mark by itself; it is skipped here, once, whatever the codec does.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // A cut sequence at the very end is left in the state rather than counted as invalid.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    // Strips a mark the codec may have left, so no caller ever sees one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString CsvDialect::withDecimalPoint(QString cell)
{
    return cell.replace(QLatin1Char(','), QLatin1Char('.'));
}

double CsvDialect::numberOf(const QString &cell)
{
    bool ok = false;
    const double v = withDecimalPoint(cell).toDouble(&ok);
    // "12,5" gives 12.5; "abc" gives NaN instead of 0, so an empty reading is not mistaken for
    // zero.
    return ok ? v : std::nan("");
}
