/*
 * Lists a report file followed by its continuation files from the same directory, named stem_N
 * plus a three-character ending, where the stem is the chosen name without a trailing ".csv".
 * Continuations are sorted by N, and the chosen file itself is never marked archived.
 */
#include "ReportFamily.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

QList<ReportFamily::Member> ReportFamily::members(const QString &chosen)
{
    const QFileInfo info(chosen);
    if (!info.exists())
        return {};
    QString stemName = info.fileName();
    if (stemName.endsWith(QStringLiteral(".csv")))
        stemName.chop(4);

    // For "log.csv" this matches "log_2.csv" or "log_12.zip", capturing the number and the dotted
    // ending; any ending other than ".csv" marks the member archived.
    const QRegularExpression continuation(QLatin1Char('^') + QRegularExpression::escape(stemName) +
                                          QStringLiteral("_(\\d+)(\\..{3})$"));
    std::vector<std::pair<qint64, Member>> numbered;
    const QDir dir = info.dir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const auto m = continuation.match(name);
        bool ok = false;
        const qint64 number = m.hasMatch() ? m.captured(1).toLongLong(&ok) : -1;
        // A number that does not fit in qint64 fails to parse, so that file is skipped.
        if (ok)
            numbered.push_back({number, Member{dir.filePath(name), m.captured(2) != QStringLiteral(".csv")}});
    }
    std::sort(numbered.begin(), numbered.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    QList<Member> out{Member{chosen, false}};
    for (const auto &entry : numbered)
        out << entry.second;
    return out;
}
