#pragma once
// Writes chosen columns of a log or report file, over a time range, as a spreadsheet-friendly CSV:
// UTF-8 with a byte order mark, comma-separated with decimal points, one ISO 8601 date-and-time
// column, and each column's unit in its title. A column is one series of the index: a row logged under
// another unit system leaves its cell empty. The log files themselves are left as they are.
// Synchronous; run it in a worker thread.
#include "LogIndex.h"

#include <QString>

#include <atomic>
#include <functional>

class LogCsvExport
{
public:
    struct Column
    {
        int column = 0; // in LogLayout::keys()
        QString unit;
        QString title; // shown before the unit
    };

    // Rows stamped from `from` to `to` (seconds, inclusive). False, with `error` set, when the source
    // cannot be read or the target cannot be written.
    static bool write(const QString &source, const QString &target, const LogLayout &layout,
                      const QList<Column> &columns, qint64 from, qint64 to, const QString &timeTitle,
                      QString *error, const std::atomic<bool> *cancel = nullptr);

    static QString titleOf(const Column &column);
};
