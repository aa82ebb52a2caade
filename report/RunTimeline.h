#pragma once
// What the certificate of a validation run knows of the run beyond its report: when it started, when
// logging started (never, when the login ended first), when it ended and whether it reached its planned
// end. Its text form follows the report's path in the run's logbook entry, so that the run can still be
// certified after a restart; an entry written before timelines were kept holds the path alone.
#include "ReportAnalyzer.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

struct RunTimeline
{
    // Rows a run leaves out right after logging starts, and the boundary seconds at both ends.
    static constexpr int SkippedRows = 5;
    static constexpr int BoundarySlack = 2;

    QString reportFile;
    QDateTime started;       // the local clock, as are the others
    QDateTime recordingFrom; // invalid: logging was never on
    QDateTime ended;
    bool reachedEnd = false;
    bool known = true; // false: read from an entry without its timeline

    int expectedRows() const;
    // The options of the run's certificate: its rows only, as many as its timeline makes due.
    AnalysisOptions options() const;

    // "PATH (started T; logging from T; ended T)", "logging off" when it never was on.
    QString text() const;
    static RunTimeline fromText(const QString &text, bool reachedEnd);
};
Q_DECLARE_METATYPE(RunTimeline)
