#pragma once
// The service logbook: an SQLite database (WAL mode, schema version in user_version) of what was done
// to each device, kept across runs. One instance per thread that uses it (each has its own database
// connection). A logbook that cannot be opened or written says so through its return values and
// lastError(); it never throws, so callers can carry on with the device operation. One that could not
// be opened (locked by another program, say) is tried again at each use.
#include "LogbookEntry.h"

#include <QString>

#include <chrono>
#include <vector>

class Logbook
{
public:
    static constexpr int SchemaVersion = 1;

    // The logbook of this user: "logbook.sqlite" in the user's data folder of the organization and
    // application (the branding profile's names, so the window and onx-config share one logbook).
    static QString defaultPath(const QString &organization, const QString &application);

    // `busyWait`: how long a use waits for another program's lock before it fails.
    explicit Logbook(const QString &path, std::chrono::milliseconds busyWait = std::chrono::seconds(5));
    ~Logbook();
    Logbook(const Logbook &) = delete;
    Logbook &operator=(const Logbook &) = delete;

    bool isOpen() const { return open; }
    QString path() const { return file; }
    QString lastError() const { return error; }

    // Stamps the entry with its id and, when unset, the current time. False when not recorded.
    // Like `entries`, first opens a logbook that could not be opened so far.
    bool add(LogbookEntry &entry);
    // All of them or none, in one transaction: one write to the disk for the entries of one operation.
    bool add(std::vector<LogbookEntry> &entries);
    // The entries of one device, newest first; an empty kind means all kinds.
    std::vector<LogbookEntry> entries(const QString &serial, const QString &kind = {}) const;
    // At most `limit` of those entries, newest first, older than the entry `beforeId` (0: from the
    // newest). A view reads the logbook page by page with it: each page costs the same, however long
    // the logbook.
    std::vector<LogbookEntry> page(const QString &serial, const QString &kind, qint64 beforeId,
                                   int limit) const;

    // CSV: comma format (comma between fields, point as decimal sign) or semicolon format
    // (semicolon between fields, comma as decimal sign). False when the file could not be written.
    static bool exportCsv(const std::vector<LogbookEntry> &entries, const QString &path, bool commaFormat,
                          QString *error = nullptr);

private:
    bool openDatabase() const;
    bool reopened() const;
    bool fail(const QString &what, const QString &why) const;

    QString file;
    QString connection;
    std::chrono::milliseconds busyWait;
    mutable bool open = false;
    mutable QString error;
};
