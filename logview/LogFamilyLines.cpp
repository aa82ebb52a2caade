/*
 * Reads a family of files as one stream of lines: the constructor keeps the non-archived members
 * that ReportFamily lists, in that order, with their sizes. read() streams each file through a
 * single reused buffer and carries a line cut at a block's end over to the next block.
 * middleFile() uses the recorded sizes to split the family for two readers, and tail() looks only
 * at the end of the last file.
 */
#include "LogFamilyLines.h"

#include "report/ReportFamily.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// 4 MiB per read; the buffer grows only when a single line is longer.
constexpr qint64 BlockBytes = 4 << 20;

} // namespace

LogFamilyLines::LogFamilyLines(const QString &path)
{
    // Archived members are counted for the caller but their sizes stay out of total.
    for (const ReportFamily::Member &member : ReportFamily::members(path)) {
        if (member.archived) {
            ++archived;
            continue;
        }
        readable << member.path;
        sizes << QFileInfo(member.path).size();
        total += sizes.last();
    }
}

// The first file where the running size reaches half the total. For sizes 10, 30 and 20 (total
// 60), the sums are 10 and then 40; 40 · 2 ≥ 60, so the answer is 1. With no files it returns -1.
int LogFamilyLines::middleFile() const
{
    qint64 done = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        done += sizes[i];
        if (done * 2 >= total)
            return i;
    }
    return int(sizes.size()) - 1;
}

bool LogFamilyLines::read(const Line &line, const std::function<void(qint64)> &progress,
                          const std::atomic<bool> *cancel, int first, int last) const
{
    QByteArray buffer(int(BlockBytes), Qt::Uninitialized);
    if (last < 0)
        last = int(readable.size()) - 1;
    for (int i = first; i <= last; ++i) {
        QFile file(readable[i]);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        qint64 carried = 0; // the start of a line that the last block cut
        for (;;) {
            // A buffer full of carried bytes means no newline was found in a whole block.
            if (carried == buffer.size())
                buffer.resize(buffer.size() * 2); // a line longer than a block: keep it whole
            const qint64 got = file.read(buffer.data() + carried, buffer.size() - carried);
            if (got < 0)
                return false;
            const char *begin = buffer.constData();
            const char *end = begin + carried + got;
            const char *from = begin;
            // Each line ends before its '\n'; a '\r' before it stays in the line.
            for (const char *nl;
                 (nl = static_cast<const char *>(std::memchr(from, '\n', std::size_t(end - from))));
                 from = nl + 1)
                line(from, nl);
            // At end of file a last line without a newline is still handed over.
            if (got == 0) {
                if (from < end)
                    line(from, end);
                break;
            }
            carried = end - from;
            // The unfinished line moves to the front, and the next read appends after it.
            std::memmove(buffer.data(), from, std::size_t(carried));
            if (progress)
                progress(got);
            // Cancel is checked once per block, so up to one block of lines is still handed over
            // after it is set.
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
    // For a 100000-byte file and 65536 bytes, reading starts at 34464. The first piece is dropped
    // because it is likely a partial line; a final newline leaves an empty last element.
    const qint64 from = std::max<qint64>(0, file.size() - bytes);
    file.seek(from);
    QList<QByteArray> lines = file.readAll().split('\n');
    if (from > 0 && !lines.isEmpty())
        lines.removeFirst(); // cut in the middle
    return lines;
}
