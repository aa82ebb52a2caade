/*
 * Appends one CSV event line per call to a file, writing the header first when the file is empty
 * or absent.
 */
#include "EventLog.h"

#include "device/LogAppender.h"
#include "text/CsvDialect.h"

#include <QFileInfo>

#include <cstdio>

QString EventLog::isoTime(const QDateTime &t)
{
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

void EventLog::write(const QString &event, const QString &detail, const QDateTime &at) const
{
    const QString cell = CsvDialect::comma().quoted(QString(detail).replace('\n', ' '));
    const QString line = isoTime(at) + ',' + event + ',' + cell + '\n';
    try {
        // QFileInfo reports size 0 for a missing file too, so a new log starts with the header.
        const bool fresh = QFileInfo(path).size() == 0;
        LogAppender::append(path, fresh ? QStringLiteral("time,event,detail\n") + line : line);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n%s", e.what(), qPrintable(line));
    }
}
