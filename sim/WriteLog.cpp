/*
 * Writes one text line per write request, either to standard output or to a file opened for
 * appending. The constructor picks the stream and whether the destructor closes it; format builds
 * the line, and record prints it and flushes at once.
 */
#include "WriteLog.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <stdexcept>

WriteLog::WriteLog(const QString &path)
    : out(path.isEmpty() ? stdout : std::fopen(path.toLocal8Bit().constData(), "a")),
      ownsFile(!path.isEmpty())
{
    if (!out)
        throw std::runtime_error("cannot open the write log " + path.toStdString() + ": " +
                                 std::strerror(errno));
}

WriteLog::~WriteLog()
{
    if (ownsFile)
        std::fclose(out);
}

QString WriteLog::format(int function, int unit, int start, const std::vector<std::uint16_t> &words)
{
    QStringList hex;
    // Each word becomes 0x plus four zero-padded lowercase hex digits, so 19525 gives 0x4c45; an
    // empty vector leaves words= with nothing after it.
    for (std::uint16_t w : words)
        hex << QString("0x%1").arg(w, 4, 16, QChar('0'));
    return QString("W fc=%1 unit=%2 start=%3 words=%4").arg(function).arg(unit).arg(start).arg(hex.join(','));
}

void WriteLog::record(int function, int unit, int start, const std::vector<std::uint16_t> &words)
{
    std::fprintf(out, "%s\n", format(function, unit, start, words).toUtf8().constData());
    std::fflush(out);
}
