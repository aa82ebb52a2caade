#pragma once
// What a validation run says while it runs: its report and expected end when it starts, a mark at each
// full minute, and the time left after each tick. A tick is one second of the run (its progress timer's
// period); the run ends with the tick after the last one, as its timer's last value comes then.
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

class RunProgressText
{
public:
    RunProgressText(int durationTicks, std::chrono::milliseconds tick, const QDateTime &start);

    QDateTime expectedEnd() const;
    QString started(const QString &report) const;
    // After tick `tick` (1 for the first): the mark of the minute it completes, if it completes one
    // before the end.
    std::optional<QString> minuteMark(int tick) const;
    // After tick `tick`: "mm:ss left".
    QString timeLeft(int tick) const;

private:
    int secondsLeft(int tick) const;

    int duration;
    std::chrono::milliseconds tick;
    QDateTime start;
};
