/*
 * Formats a run's messages from its duration in ticks, tick period and start time. The expected
 * end uses the period, while the minute marks and time left count one tick as one second.
 */
#include "RunProgressText.h"

#include "catalogue/KeyText.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int SecondsPerMinute = 60;

} // namespace

RunProgressText::RunProgressText(int durationTicks, std::chrono::milliseconds tickPeriod,
                                 const QDateTime &startTime)
    : duration(durationTicks), tick(tickPeriod), start(startTime)
{
}

QDateTime RunProgressText::expectedEnd() const
{
    // The run ends one tick after the last. For example, 300 ticks of 1000 ms from 10:00:00 give
    // 10:05:01.
    return start.addMSecs((duration + 1) * qint64(tick.count()));
}

QString RunProgressText::started(const QString &report) const
{
    return keyText(QStringLiteral("InfoValidationStarted"),
                   {QDir::toNativeSeparators(report), expectedEnd().toString(QStringLiteral("HH:mm:ss"))});
}

std::optional<QString> RunProgressText::minuteMark(int tickNumber) const
{
    // Only multiples of 60 strictly inside the run qualify. With duration 150, ticks 60 and 120
    // mark, and 150 does not.
    if (tickNumber <= 0 || tickNumber >= duration || tickNumber % SecondsPerMinute != 0)
        return std::nullopt;
    // Rounded up: 150 ticks show as 3 minutes. At tick 60, 91 seconds are left, shown as 1 minute
    // by integer division.
    const int minutes = (duration + SecondsPerMinute - 1) / SecondsPerMinute;
    return keyText(QStringLiteral("InfoValidationMinute"),
                   {QString::number(tickNumber / SecondsPerMinute), QString::number(minutes),
                    QString::number(secondsLeft(tickNumber) / SecondsPerMinute)});
}

QString RunProgressText::timeLeft(int tickNumber) const
{
    const int left = secondsLeft(tickNumber);
    // With 91 seconds left this gives "01:31".
    return keyText(QStringLiteral("ValidationTimeLeft"),
                   {QStringLiteral("%1:%2")
                        .arg(left / SecondsPerMinute, 2, 10, QLatin1Char('0'))
                        .arg(left % SecondsPerMinute, 2, 10, QLatin1Char('0'))});
}

int RunProgressText::secondsLeft(int tickNumber) const
{
    // Clamped at 0, so a tick past the end, such as 152 of 150, shows no time left.
    return std::max(0, duration + 1 - tickNumber);
}
