#pragma once
// Every line of a log or report file and its continuation files, in the order they were written, read
// in blocks of bounded size whatever the files' sizes. Members archived under another ending are
// counted, not read. One thread.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class LogFamilyLines
{
public:
    using Line = std::function<void(const char *begin, const char *end)>;

    explicit LogFamilyLines(const QString &path);

    const QStringList &files() const { return readable; }
    int archivedFiles() const { return archived; }
    qint64 totalBytes() const { return total; }

    // Hands each line (without its end) to `line`; `progress` gets the share of bytes read in percent.
    // False when a file could not be read or `cancel` was set.
    bool read(const Line &line, const std::function<void(int)> &progress = {},
              const std::atomic<bool> *cancel = nullptr) const;
    // The last lines of the last file, oldest first, from its final `bytes` at most.
    QList<QByteArray> tail(int bytes) const;

private:
    QStringList readable;
    int archived = 0;
    qint64 total = 0;
};
