#include "LogFileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString CsvEnding = QStringLiteral(".csv");

QString withoutCsv(const QString &name)
{
    return name.endsWith(CsvEnding) ? name.chopped(CsvEnding.size()) : name;
}

// The number that a name whose stem ends in "_<digits>" carries itself; 0 otherwise.
int ownNumber(const QString &stemName)
{
    static const QRegularExpression tail(QStringLiteral("_(\\d+)$"));
    const auto m = tail.match(stemName);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

QString LogFileChooser::companionOf(const QString &logPath)
{
    return withoutCsv(logPath) + QStringLiteral(".VELRaw.csv");
}

QString LogFileChooser::continuation(int number) const
{
    return stem + QLatin1Char('_') + QString::number(number) + CsvEnding;
}

void LogFileChooser::rescan(const QString &configured)
{
    cachedName = configured;
    stem = withoutCsv(configured);
    const QFileInfo info(configured);
    const QString stemName = withoutCsv(info.fileName());
    top = Member{ownNumber(stemName), configured, false};

    const QRegularExpression member(QLatin1Char('^') + QRegularExpression::escape(stemName) +
                                    QStringLiteral("_(\\d+)(\\..{3})$"));
    const QDir dir = info.dir();
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const auto m = member.match(name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int number = m.captured(1).toInt(&ok);
        if (!ok)
            continue;
        const bool archived = m.captured(2) != CsvEnding || !QFileInfo(dir.filePath(name)).isFile();
        // On a tie the archived member wins: its number is taken and the family moves on.
        if (number > top.number || (number == top.number && archived))
            top = Member{number, dir.filePath(name), archived};
    }
}

void LogFileChooser::followNewer()
{
    while (QFileInfo::exists(continuation(top.number + 1)))
        top = Member{top.number + 1, continuation(top.number + 1),
                     !QFileInfo(continuation(top.number + 1)).isFile()};
}

LogFileChooser::Member LogFileChooser::nextFree() const
{
    // A name taken by anything but a file (a folder, say) is passed over, never written to.
    int number = top.number + 1;
    while (QFileInfo::exists(continuation(number)))
        ++number;
    return Member{number, continuation(number), false};
}

LogFileChooser::Choice LogFileChooser::choose(const QString &configured)
{
    if (!QFileInfo::exists(configured)) {
        cachedName.clear();
        return {configured, true};
    }
    if (configured != cachedName || !QFileInfo::exists(top.path))
        rescan(configured);
    else
        followNewer();
    const QFileInfo candidate(top.path);
    // An empty file has no header yet: its first write failed and was cut back, or it was emptied.
    if (!top.archived && candidate.isFile() && candidate.size() <= sizeLimit)
        return {top.path, candidate.size() == 0};
    top = nextFree();
    return {top.path, true};
}
