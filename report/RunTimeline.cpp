/*
 * Turns a run's timeline into analysis options, and converts it to and from the one-line text kept
 * in the logbook. text() and fromText() round-trip a known timeline. Text that does not fit the
 * form gives a timeline marked unknown, with the whole text as reportFile.
 */
#include "RunTimeline.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString stamp(const QDateTime &t)
{
    // Converting to an explicit offset puts that offset into the ISO text.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime fromStamp(const QString &text)
{
    // toLocalTime brings a stamp written under another offset back to this machine's clock.
    return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

} // namespace

int RunTimeline::expectedRows() const
{
    // With one row per second, logging from 10:00:00 to an end at 10:10:00 is 600 s; less 5
    // skipped and 2 slack, that gives 593. When logging was never on, or the span is too short,
    // the result is 0.
    const qint64 recorded = recordingFrom.isValid() ? recordingFrom.secsTo(ended) : 0;
    return int(std::max<qint64>(0, recorded - SkippedRows - BoundarySlack));
}

AnalysisOptions RunTimeline::options() const
{
    AnalysisOptions o;
    // Only the flag is set, and notBefore stays invalid, so every row of the file is read.
    if (!known) {
        o.runTimelineUnknown = true;
        return o;
    }
    // Report rows carry the wall clock without a zone; so does the start they are compared with.
    o.notBefore = QDateTime(started.date(), started.time(), Qt::UTC);
    o.expectedRows = expectedRows();
    o.runReachedEnd = reachedEnd;
    return o;
}

QString RunTimeline::text() const
{
    const QString logging = recordingFrom.isValid() ? QStringLiteral("logging from ") + stamp(recordingFrom)
                                                    : QStringLiteral("logging off");
    return QStringLiteral("%1 (started %2; %3; ended %4)")
        .arg(reportFile, stamp(started), logging, stamp(ended));
}

RunTimeline RunTimeline::fromText(const QString &text, bool reachedEnd)
{
    // The greedy (.*) with the anchored suffix lets the report path itself contain spaces,
    // parentheses or newlines.
    static const QRegularExpression form(
        QStringLiteral("^(.*) \\(started (\\S+); logging (?:from (\\S+)|off); ended (\\S+)\\)$"),
        QRegularExpression::DotMatchesEverythingOption);
    RunTimeline run;
    run.reachedEnd = reachedEnd;
    const auto match = form.match(text);
    if (!match.hasMatch()) {
        run.reportFile = text;
        run.known = false;
        return run;
    }
    run.reportFile = match.captured(1);
    run.started = fromStamp(match.captured(2));
    run.recordingFrom = match.captured(3).isEmpty() ? QDateTime() : fromStamp(match.captured(3));
    run.ended = fromStamp(match.captured(4));
    // The timeline is known only when every stamp parses. A "logging from" stamp that fails to
    // parse makes it unknown, while "logging off" leaves recordingFrom invalid and is accepted.
    run.known = run.started.isValid() && run.ended.isValid() &&
                (match.captured(3).isEmpty() || run.recordingFrom.isValid());
    return run;
}
