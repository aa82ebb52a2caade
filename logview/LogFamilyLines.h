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

    // Hands each line (without its end) of files `first` to `last` (-1: the last one) to `line`;
    // `progress` gets the bytes read since its last call. False when a file could not be read or
    // `cancel` was set.
    bool read(const Line &line, const std::function<void(qint64)> &progress = {},
              const std::atomic<bool> *cancel = nullptr, int first = 0, int last = -1) const;
    // The index of the file where the family's bytes are cut in two halves.
    int middleFile() const;
    // The last lines of the last file, oldest first, from its final `bytes` at most.
    QList<QByteArray> tail(int bytes) const;

private:
    QStringList readable;
    QList<qint64> sizes;
    int archived = 0;
    qint64 total = 0;
};
