/*
 * Stores logbook entries in SQLite through Qt SQL, under a connection name unique to each
 * instance. Opening creates the folder and sets the busy timeout. It refuses a newer schema,
 * requires WAL, and creates tables, indexes and the version stamp in one transaction. A failed
 * open is retried by reopened() before each add or read. add() writes a batch in one transaction
 * and hands back ids and times only after the commit. page() reads newest first below a given id,
 * and exportCsv() writes entries as CSV without touching the database.
 */
#include "Logbook.h"

#include "text/CsvDialect.h"
#include "version/BuildVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// Without it a spreadsheet (Excel) reads the file in the system's code page and garbles every non-ASCII text.
const char *const Schema[] = {
    "CREATE TABLE IF NOT EXISTS entries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " at TEXT NOT NULL," // ISO 8601, UTC, milliseconds
    " serial TEXT NOT NULL,"
    " kind TEXT NOT NULL,"
    " what TEXT NOT NULL,"
    " old_value TEXT NOT NULL DEFAULT '',"
    " new_value TEXT NOT NULL DEFAULT '',"
    " acknowledged INTEGER," // NULL: not a device write
    " verified INTEGER,"     // NULL: not read back
    " detail TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS entries_by_device ON entries (serial, id)",
    // A page of one kind is found without stepping over the device's other entries.
    "CREATE INDEX IF NOT EXISTS entries_by_device_kind ON entries (serial, kind, id)",
};

QVariant flag(const std::optional<bool> &b)
{
    // An empty optional binds as a null Int, stored as SQL NULL in the nullable acknowledged and
    // verified columns.
    return b ? QVariant(*b ? 1 : 0) : QVariant(QVariant::Int);
}

// A null text would bind as SQL NULL.
QVariant text(const QString &s)
{
    // The text columns are NOT NULL, so an empty string is bound instead.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

std::optional<bool> flagOf(const QVariant &v)
{
    // A NULL column reads back as an empty optional, any nonzero value as true.
    return v.isNull() ? std::nullopt : std::optional<bool>(v.toInt() != 0);
}

QString flagText(const std::optional<bool> &b)
{
    // Unknown becomes an empty cell in the export.
    return b ? (*b ? QStringLiteral("yes") : QStringLiteral("no")) : QString();
}

} // namespace

QString Logbook::defaultPath(const QString &organization, const QString &application)
{
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Organization "A" and application "B" give <data folder>/A/B/logbook.sqlite.
    return data.filePath(organization + '/' + application + QStringLiteral("/logbook.sqlite"));
}

// The UUID keeps two instances in one process from sharing a Qt connection.
Logbook::Logbook(const QString &path, std::chrono::milliseconds busyTimeout)
    : file(path), connection(QStringLiteral("logbook-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      busyWait(busyTimeout)
{
    open = openDatabase();
}

bool Logbook::reopened() const
{
    if (open)
        return true;
    // Removing the failed connection lets openDatabase() register the same name again.
    QSqlDatabase::removeDatabase(connection); // the failed attempt's, if any
    open = openDatabase();
    return open;
}

Logbook::~Logbook()
{
    {
        // The handle lives in its own scope, so it is gone before removeDatabase(), which expects
        // no handle still in use.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool Logbook::fail(const QString &what, const QString &why) const
{
    error = QStringLiteral("%1: %2").arg(what, why);
    return false;
}

bool Logbook::openDatabase() const
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(file, QStringLiteral("the SQLite driver of Qt SQL is not installed"));
    // A folder that cannot be made shows up as the failure of db.open().
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    // The busy timeout goes to SQLite in milliseconds, 5000 by default.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyWait.count()));
    if (!db.open())
        return fail(file, db.lastError().text());
    QSqlQuery q(db);
    if (!q.exec("PRAGMA user_version") || !q.next())
        return fail(file, q.lastError().text());
    const int version = q.value(0).toInt();
    // A newer file is left alone. A new file has version 0 and is set up by the statements below.
    if (version > SchemaVersion)
        return fail(file, QStringLiteral("schema version %1 is newer than this program's %2")
                              .arg(version)
                              .arg(SchemaVersion));
    if (!q.exec("PRAGMA journal_mode=WAL") || !q.next() || q.value(0).toString() != QLatin1String("wal"))
        return fail(file, QStringLiteral("cannot use write-ahead logging: ") + q.lastError().text());
    if (!db.transaction())
        return fail(file, db.lastError().text());
    // IF NOT EXISTS lets the statements run on every open of an existing file.
    for (const char *statement : Schema)
        if (!q.exec(QString::fromLatin1(statement))) {
            db.rollback();
            return fail(file, q.lastError().text());
        }
    // The version stamp commits together with the schema, so a file never carries the version
    // without its tables.
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) || !db.commit()) {
        db.rollback();
        return fail(file, q.lastError().text());
    }
    return true;
}

bool Logbook::add(LogbookEntry &e)
{
    // The single entry takes the batch path and is overwritten only when the batch is recorded.
    std::vector<LogbookEntry> one{e};
    if (!add(one))
        return false;
    e = one.front();
    return true;
}

bool Logbook::add(std::vector<LogbookEntry> &entries)
{
    if (!reopened())
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction())
        return fail(file, db.lastError().text());
    QSqlQuery q(db);
    q.prepare(
        "INSERT INTO entries (at, serial, kind, what, old_value, new_value, acknowledged, verified, detail)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A copy is stamped, so on any failure the caller's entries keep no partial ids or times.
    std::vector<LogbookEntry> stamped = entries;
    for (LogbookEntry &e : stamped) {
        if (!e.at.isValid())
            e.at = QDateTime::currentDateTimeUtc();
        // The values' order matches the columns of the INSERT.
        const QVariant values[] = {e.at.toUTC().toString(Qt::ISODateWithMs),
                                   text(e.serial),
                                   text(e.kind),
                                   text(e.what),
                                   text(e.oldValue),
                                   text(e.newValue),
                                   flag(e.acknowledged),
                                   flag(e.verified),
                                   text(e.detail)};
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            // The reason is read before the rollback.
            const QString why = q.lastError().text();
            db.rollback();
            return fail(file, why);
        }
        // The AUTOINCREMENT id of the row just inserted.
        e.id = q.lastInsertId().toLongLong();
    }
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        return fail(file, why);
    }
    entries = std::move(stamped);
    return true;
}

std::vector<LogbookEntry> Logbook::entries(const QString &serial, const QString &kind) const
{
    // A LIMIT of -1 gives SQLite no limit, and beforeId 0 starts at the newest.
    return page(serial, kind, 0, -1);
}

std::vector<LogbookEntry> Logbook::page(const QString &serial, const QString &kind, qint64 beforeId,
                                        int limit) const
{
    std::vector<LogbookEntry> out;
    if (!reopened())
        return out;
    // Two statements rather than "(? = '' OR kind = ?)": SQLite picks its index per statement, and
    // only the kind's own index keeps a page of a rare kind from reading the whole device.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT id, at, serial, kind, what, old_value, new_value, acknowledged, verified,"
                       " detail FROM entries WHERE serial = ?%1 AND id < ? ORDER BY id DESC LIMIT ?")
            .arg(kind.isEmpty() ? QString() : QStringLiteral(" AND kind = ?")));
    q.addBindValue(text(serial));
    if (!kind.isEmpty())
        q.addBindValue(kind);
    // With beforeId 120 and limit 50, the page holds the 50 newest ids below 120. The last id on
    // the page is the beforeId of the next page.
    q.addBindValue(beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max());
    q.addBindValue(limit);
    if (!q.exec()) {
        // A failed read gives an empty page with lastError() set.
        fail(file, q.lastError().text());
        return out;
    }
    while (q.next()) {
        LogbookEntry e;
        e.id = q.value(0).toLongLong();
        // Stored as UTC with milliseconds, so the text parses back to the same instant.
        e.at = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        e.serial = q.value(2).toString();
        e.kind = q.value(3).toString();
        e.what = q.value(4).toString();
        e.oldValue = q.value(5).toString();
        e.newValue = q.value(6).toString();
        e.acknowledged = flagOf(q.value(7));
        e.verified = flagOf(q.value(8));
        e.detail = q.value(9).toString();
        out.push_back(e);
    }
    return out;
}

bool Logbook::exportCsv(const std::vector<LogbookEntry> &entries, const QString &path, bool commaFormat,
                        QString *error)
{
    const CsvDialect dialect = CsvDialect::of(commaFormat);
    // The first line names the release that exported the entries; the column header follows it.
    QStringList lines{
        BuildVersion::programLine(QStringLiteral("onx")),
        QStringList{"time", "serial", "kind", "what", "old", "new", "acknowledged", "verified", "detail"}
            .join(dialect.separator())};
    for (const LogbookEntry &e : entries) {
        // Exported times are local and without milliseconds, as Qt::ISODate gives them.
        const QString cells[] = {e.at.toLocalTime().toString(Qt::ISODate),
                                 e.serial,
                                 e.kind,
                                 e.what,
                                 e.oldValue,
                                 e.newValue,
                                 flagText(e.acknowledged),
                                 flagText(e.verified),
                                 e.detail};
        QStringList row;
        for (const QString &c : cells)
            row << dialect.spreadsheetCell(c);
        lines << dialect.join(row);
    }
    QSaveFile out(path);
    // The byte-order mark comes first and lines end in CRLF. Any failure to open, write or commit
    // leaves an existing file at `path` unchanged.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(CsvDialect::Utf8Bom + (lines.join("\r\n") + "\r\n").toUtf8()) < 0 || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
