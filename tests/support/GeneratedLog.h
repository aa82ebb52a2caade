#pragma once
// Writes log, report or raw-sensor files row by row through the logger's own formatter, with
// continuation files once a file passes a size, as the logger does. Column c of a row holds
// `value + c`, so that a reader that takes the wrong column is seen. For tests and benchmarks.
#include <QDateTime>
#include <QFile>
#include <QString>

#include <memory>

class GeneratedLog
{
public:
    enum class Kind
    {
        Ordinary,
        Validation,
        Raw
    };

    GeneratedLog(const QString &path, Kind kind, bool comma, qint64 splitBytes = 10000000);

    // One row stamped `at` (wall clock), logged under `unitSystem` (1..4).
    void row(const QDateTime &at, double value, int unitSystem = 1);
    // `count` rows `step` seconds apart from `from`; value i is `base + i * slope`. The next free time.
    QDateTime rows(const QDateTime &from, int count, int step, double base, double slope = 0.0,
                   int unitSystem = 1);

private:
    void startFile();

    QString path;
    QString stem;
    Kind kind;
    bool comma;
    qint64 splitBytes;
    int fileNumber = 0;
    std::unique_ptr<QFile> file;
};
