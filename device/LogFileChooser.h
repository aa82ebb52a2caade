#pragma once
// Picks the file of a log family that the next row goes to: the configured name, or the highest
// numbered continuation (name_1.csv, name_2.csv, ...), or a new continuation once the last one has
// passed the size limit or was archived under another ending. The directory is listed only when the
// configured name changes or the remembered member vanishes; each row costs a few file tests.
// Used by the distribution thread only.
#include <QString>
#include <QtGlobal>

class LogFileChooser
{
public:
    static constexpr qint64 DefaultSizeLimit = 10'000'000;

    explicit LogFileChooser(qint64 maxFileSize = DefaultSizeLimit) : sizeLimit(maxFileSize) {}

    struct Choice
    {
        QString path;
        bool starting = false; // a new or empty file: it gets the header line
    };
    Choice choose(const QString &configured);

    // Name of the raw-sensor companion of a log file: its ".csv" ending becomes ".VELRaw.csv".
    static QString companionOf(const QString &logPath);

private:
    struct Member
    {
        int number = -1;
        QString path;
        bool archived = false; // another four-character ending than ".csv", or not a file: taken
    };

    void rescan(const QString &configured);
    void followNewer();
    Member nextFree() const;
    QString continuation(int number) const;

    const qint64 sizeLimit;
    QString cachedName; // the configured name that `top` belongs to
    QString stem;       // the configured name without ".csv", with its directory
    Member top;         // the highest numbered member known
};
