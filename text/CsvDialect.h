#pragma once
// The two dialects of the CSV files written here: the comma format (a comma between cells, a decimal
// point) and the semicolon format (a semicolon between cells, a decimal comma, for spreadsheets set up
// for the comma). With them the rules that every writer and reader of those files shares: the decimal
// mark, quoting, the neutralising of a cell a spreadsheet would run as a formula, and the UTF-8
// byte-order mark. Qt Core only; a value, any thread.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

class CsvDialect
{
public:
    static CsvDialect comma() { return CsvDialect(QLatin1Char(','), false); }
    static CsvDialect semicolon() { return CsvDialect(QLatin1Char(';'), true); }
    static CsvDialect of(bool commaFormat) { return commaFormat ? comma() : semicolon(); }
    // The dialect a data line was written in: only the semicolon format's lines hold a ";".
    static CsvDialect ofLine(const QString &line);

    QChar separator() const { return sep; }
    bool decimalComma() const { return commaDecimals; }

    // The text of a cell with this dialect's decimal mark: every point becomes a comma in the semicolon
    // format ("12.5" and "[60:14.696]" alike).
    QString withDecimalMark(QString text) const;
    // A list written with commas ("Date, Time") separated as this dialect separates cells.
    QString list(QString commaText) const;
    QString join(const QStringList &cells) const { return cells.join(sep); }
    // In double quotes, each quote doubled, when the text holds the separator, a quote or a line break.
    QString quoted(QString text) const;
    // A cell of a file meant for spreadsheets: a text a spreadsheet would run as a formula gets a leading
    // "'"; a finite number as it stands ("-3.5", "+2") stays a number, with this dialect's decimal mark;
    // then quoted().
    QString spreadsheetCell(QString text) const;

    // Leads a file meant for spreadsheets so that they read it as UTF-8.
    static const QByteArray Utf8Bom;
    // UTF-8 bytes as text, a leading byte-order mark skipped; nothing when the bytes are not UTF-8.
    static std::optional<QString> fromUtf8(const QByteArray &bytes);
    // A cell of either dialect with a decimal point, as the number readers take it.
    static QString withDecimalPoint(QString cell);
    // A cell of either dialect as a number; NaN when it holds none.
    static double numberOf(const QString &cell);

private:
    CsvDialect(QChar cellSeparator, bool commaMark) : sep(cellSeparator), commaDecimals(commaMark) {}

    QChar sep;
    bool commaDecimals;
};
