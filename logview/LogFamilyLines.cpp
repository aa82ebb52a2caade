#include "LogFamilyLines.h"

#include "ReportFamily.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 BlockBytes = 4 << 20;

} // namespace

LogFamilyLines::LogFamilyLines(const QString &path)
{
    for (const ReportFamily::Member &member : ReportFamily::members(path)) {
        if (member.archived) {
            ++archived;
            continue;
        }
        readable << member.path;
        total += QFileInfo(member.path).size();
    }
}

bool LogFamilyLines::read(const Line &line, const std::function<void(int)> &progress,
                          const std::atomic<bool> *cancel) const
{
    QByteArray buffer(int(BlockBytes), Qt::Uninitialized);
    qint64 done = 0;
    int lastPercent = -1;
    for (const QString &path : readable) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        qint64 carried = 0; // the start of a line that the last block cut
        for (;;) {
            if (carried == buffer.size())
                buffer.resize(buffer.size() * 2); // a line longer than a block: keep it whole
            const qint64 got = file.read(buffer.data() + carried, buffer.size() - carried);
            if (got < 0)
                return false;
            const char *begin = buffer.constData();
            const char *end = begin + carried + got;
            const char *from = begin;
            for (const char *nl;
                 (nl = static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from))));
                 from = nl + 1)
                line(from, nl);
            if (got == 0) {
                if (from < end)
                    line(from, end);
                break;
            }
            carried = end - from;
            std::memmove(buffer.data(), from, std::size_t(carried));
            done += got;
            const int percent = int(done * 100 / std::max<qint64>(1, total));
            if (progress && percent != lastPercent)
                progress(percent);
            lastPercent = percent;
            if (cancel && cancel->load())
                return false;
        }
    }
    return true;
}

QList<QByteArray> LogFamilyLines::tail(int bytes) const
{
    if (readable.isEmpty())
        return {};
    QFile file(readable.last());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 from = std::max<qint64>(0, file.size() - bytes);
    file.seek(from);
    QList<QByteArray> lines = file.readAll().split('\n');
    if (from > 0 && !lines.isEmpty())
        lines.removeFirst(); // cut in the middle
    return lines;
}
