#pragma once
// An event log: one CSV line per event, "time,event,detail", the time in ISO 8601 with its zone offset.
// Each line is appended whole (LogAppender); a line that cannot be written goes to standard error, so no
// event is lost silently. Any thread.
#include <QDateTime>
#include <QString>

class EventLog
{
public:
    explicit EventLog(QString filePath) : path(std::move(filePath)) {}

    void write(const QString &event, const QString &detail = {},
               const QDateTime &at = QDateTime::currentDateTime()) const;
    const QString &file() const { return path; }

    // "2026-12-15T22:01:03+01:00".
    static QString isoTime(const QDateTime &t);

private:
    QString path;
};
