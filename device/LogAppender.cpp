#include "LogAppender.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace {

[[noreturn]] void fail(const char *what, const QString &path, const QString &reason)
{
    throw LogWriteError(QStringLiteral("cannot %1 %2: %3").arg(what, path, reason).toStdString());
}

} // namespace

void LogAppender::append(const QString &path, const QString &text)
{
    QFile file(path);
    // Unbuffered: the write reaches the system at once, so its failure and errno are seen here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        fail("open", path, file.errorString());
    const qint64 before = file.size();
    const QByteArray bytes = text.toLocal8Bit();
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return;
    // A short write sets no error on the file; the system's reason is in errno.
    const int error = errno;
    const QString reason = error != 0                       ? QString::fromLocal8Bit(std::strerror(error))
                           : file.error() != QFile::NoError ? file.errorString()
                                                            : QStringLiteral("the write was cut short");
    if (!file.resize(before))
        fail("cut back", path, reason + QStringLiteral("; ") + file.errorString());
    fail("write", path, reason);
}
