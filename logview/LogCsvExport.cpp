/*
 * Writes the export through a QSaveFile: first a byte order mark and a title row, then one line
 * per data row that LogFamilyLines hands over, so the target is replaced only when everything was
 * written. Each row is first checked against the layout's cell count and the time range. Its
 * unit-system cell then decides which chosen columns get a value: a column whose unit differs
 * under that system gets an empty cell. A pressure cell is rescaled by the layout's factor; other
 * cells keep their logged text.
 */
#include "LogCsvExport.h"

#include "LogFamilyLines.h"
#include "LogRow.h"
#include "text/CsvDialect.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace {

// UTC without a zone suffix, for example 0 gives "1970-01-01T00:00:00".
QByteArray isoStamp(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        .toLatin1();
}

// A spreadsheet takes a title beginning with one of these as a formula.

QByteArray cellText(LogRow::Cell cell, double scale)
{
    if (scale != 1.0) {
        const double v = LogRow::number(cell);
        return std::isfinite(v) ? QByteArray::number(v * scale, 'g', QLocale::FloatingPointShortest)
                                : QByteArray();
    }
    QByteArray text(cell.begin, int(cell.end - cell.begin));
    return std::isfinite(LogRow::number(cell)) ? text.replace(',', '.') : QByteArray();
}

} // namespace

// For example title "Pressure" and unit "mbar" give "Pressure (mbar)"; an empty unit leaves the
// title alone.
QString LogCsvExport::titleOf(const Column &column)
{
    return column.unit.isEmpty() ? column.title : QStringLiteral("%1 (%2)").arg(column.title, column.unit);
}

bool LogCsvExport::write(const QString &source, const QString &target, const LogLayout &layout,
                         const QList<Column> &columns, qint64 from, qint64 to, const QString &timeTitle,
                         QString *error, const std::atomic<bool> *cancel)
{
    // QSaveFile writes to a temporary file, so the target keeps its old content until commit(),
    // and cancelWriting() leaves it untouched.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    const CsvDialect dialect = CsvDialect::comma();
    QStringList titles{dialect.spreadsheetCell(timeTitle)};
    for (const Column &c : columns)
        titles << dialect.spreadsheetCell(titleOf(c));
    // The byte order mark comes before the titles so that spreadsheets read the file as UTF-8.
    out.write(CsvDialect::Utf8Bom);
    out.write((dialect.join(titles) + QStringLiteral("\r\n")).toUtf8());

    LogRow row;
    // -1 matches no real unit-system code, so the first accepted row always fills inUnit.
    int unitSystem = -1;
    QList<bool> inUnit;
    QByteArray line;
    const bool read = LogFamilyLines(source).read(
        [&](const char *b, const char *e) {
            // Header lines do not parse, and rows of another cell count or stamped outside [from,
            // to] are dropped without a trace in the output.
            if (!row.parse(b, e) || int(row.cells().size()) != layout.keys().size() || row.seconds() < from ||
                row.seconds() > to)
                return;
            const auto &cells = row.cells();
            // Without a unit column every row counts as system 0.
            const double code =
                layout.unitColumn() >= 0 ? LogRow::number(cells[std::size_t(layout.unitColumn())]) : 0.0;
            const int system = std::isfinite(code) ? int(code) : 0;
            // inUnit is rebuilt only when the system changes between rows. inUnit[i] is true when
            // column i's unit under this system equals the unit the caller chose for it.
            if (system != unitSystem) {
                unitSystem = system;
                inUnit.clear();
                for (const Column &c : columns)
                    inUnit << (layout.unitOf(c.column, system) == c.unit);
            }
            line = isoStamp(row.seconds());
            for (int i = 0; i < columns.size(); ++i) {
                // The comma is written even for an empty cell, so the cells stay under their
                // titles.
                line += ',';
                if (inUnit[i])
                    line += cellText(cells[std::size_t(columns[i].column)],
                                     layout.scaleOf(columns[i].column, system));
            }
            line += "\r\n";
            out.write(line);
        },
        {}, cancel);
    // read() also returns false when cancel is set, so a cancelled export ends here too and the
    // target keeps its old content.
    if (!read) {
        *error = QStringLiteral("%1: cannot be read").arg(source);
        out.cancelWriting();
        return false;
    }
    // commit() moves the finished temporary file onto the target; if it fails, the target keeps
    // its old content.
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}
