#include "custom_print.h"

#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <streambuf>

namespace {

const QChar FolderMark(0x1f); // the unit separator of ASCII

// The output state is never destroyed: destructors of other statics, and the final flush of std::cout,
// may still print at exit.
std::mutex &outputLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

// Guarded by outputLock().
std::function<void(const QString &)> &installedWriter()
{
    static auto *writer = new std::function<void(const QString &)>;
    return *writer;
}

thread_local bool inWriter = false;

void writeLocked(const QString &text)
{
    auto &writer = installedWriter();
    if (writer) {
        inWriter = true;
        writer(text);
        inWriter = false;
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Unbuffered: every piece std::cout hands over goes to write_stdout at once, so it is serialised with
// custom_print and never kept back until a flush.
class StdoutForwarder : public std::streambuf
{
protected:
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        write_stdout(QString::fromUtf8(s, static_cast<int>(n)));
        return n;
    }

    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        write_stdout(QString::fromUtf8(&c, 1));
        return ch;
    }
};

void routeStdCoutOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { std::cout.rdbuf(new StdoutForwarder); });
}

// The time zone is read once, for cost only: QTime::currentTime calls tzset, which checks the zone file
// on every call, and the console prints often. (It would be safe: libc serialises its zone state.)
QTime localTimeNow()
{
    static const bool zoneRead = (tzset(), true);
    (void)zoneRead;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    return QTime(parts.tm_hour, parts.tm_min, parts.tm_sec);
}

} // namespace

QString time_stamped(const QTime &time, const QString &text)
{
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" : ") + text;
}

void custom_print(const QString &value)
{
    write_stdout(time_stamped(localTimeNow(), value));
}

void print_file_written(const QString &text, const QString &path)
{
    custom_print(text + FolderMark + QFileInfo(path).absolutePath());
}

std::optional<FileWritten> file_written_in(const QString &piece)
{
    const int mark = piece.indexOf(FolderMark);
    if (mark < 0)
        return std::nullopt;
    return FileWritten{piece.left(mark), piece.mid(mark + 1)};
}

void custom_print(const char *value)
{
    custom_print(QString::fromUtf8(value));
}

void custom_print(const std::string &value)
{
    custom_print(QString::fromStdString(value));
}

void custom_print(const std::exception &error)
{
    custom_print(error.what());
}

void write_stdout(const QString &text)
{
    std::lock_guard<std::mutex> guard(outputLock());
    writeLocked(text);
}

void install_stdout_writer(std::function<void(const QString &)> writer)
{
    routeStdCoutOnce();
    std::lock_guard<std::mutex> guard(outputLock());
    installedWriter() = std::move(writer);
}

bool stdout_writer_running()
{
    return inWriter;
}
