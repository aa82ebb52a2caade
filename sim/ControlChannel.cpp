/*
 * Serves a line-based command socket on a Unix-domain path. The constructor binds and listens,
 * refusing a path held by a live server and clearing one left by a dead process; the destructor
 * unlinks the path only if it is still the socket this instance made. The owner polls every
 * descriptor from fds() and calls onReadable() for each ready one. Readiness on the listener
 * accepts a client, and readiness on a client reads bytes. Each complete line goes to the
 * executor, whose answer is sent back with a newline, while partial lines wait per client in
 * pending.
 */
#include "ControlChannel.h"

#include "StartError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so a caller that closes a descriptor first must restore errno, as the bind failure
// path does.
[[noreturn]] void fail(const QString &what)
{
    throw StartError(what.toStdString() + ": " + std::strerror(errno));
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

ControlChannel::ControlChannel(const QString &path) : socketPath(path.toLocal8Bit())
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero; addr was zeroed, so the copy below stays
    // terminated.
    if (socketPath.size() >= static_cast<int>(sizeof addr.sun_path)) {
        errno = ENAMETOOLONG;
        fail("control socket " + path);
    }
    std::memcpy(addr.sun_path, socketPath.constData(), static_cast<std::size_t>(socketPath.size()));
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        fail("control socket " + path);
    // Runs before bind, which would fail while a file exists at the path.
    removeStaleSocket(path, addr);
    if (::bind(listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 || ::listen(listenFd, 4) < 0) {
        const int err = errno;
        ::close(listenFd);
        errno = err;
        fail("control socket " + path);
    }
    setNonBlocking(listenFd);
    struct stat st
    {
    };
    // The inode lets the destructor tell whether the path still names this socket.
    if (::stat(socketPath.constData(), &st) == 0)
        socketInode = st.st_ino;
}

void ControlChannel::removeStaleSocket(const QString &path, const sockaddr_un &addr) const
{
    struct stat st
    {
    };
    if (::lstat(socketPath.constData(), &st) != 0)
        return; // nothing there
    const auto refuse = [&](const QString &why) {
        ::close(listenFd);
        throw StartError(("control socket " + path + ": " + why).toStdString());
    };
    if (!S_ISSOCK(st.st_mode))
        refuse("the path exists and is not a socket");
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect means a server is listening; a refused connect marks a file left by a
    // process that is gone.
    const bool live =
        probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    if (probe >= 0)
        ::close(probe);
    if (live)
        refuse("another simulator is serving it");
    ::unlink(socketPath.constData()); // left behind by a run that ended without cleaning up
}

ControlChannel::~ControlChannel()
{
    for (const auto &client : pending)
        ::close(client.first);
    ::close(listenFd);
    struct stat st
    {
    };
    // Another instance may have taken the path over after ours went stale.
    if (::stat(socketPath.constData(), &st) == 0 && st.st_ino == socketInode)
        ::unlink(socketPath.constData());
}

std::vector<int> ControlChannel::fds() const
{
    std::vector<int> all{listenFd};
    for (const auto &client : pending)
        all.push_back(client.first);
    return all;
}

void ControlChannel::onReadable(int fd, const Executor &execute)
{
    if (fd != listenFd) {
        serveClient(fd, execute);
        return;
    }
    // Clients are non-blocking so a read never stalls the owner's loop; a failed accept is simply
    // ignored.
    const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client >= 0)
        pending[client] = QByteArray();
}

void ControlChannel::serveClient(int fd, const Executor &execute)
{
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        // n == 0 is end of stream; EAGAIN and EINTR only mean there is no data now, so the client
        // stays.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            dropClient(fd);
        return;
    }
    QByteArray &line = pending[fd];
    line.append(buffer, static_cast<int>(n));
    for (int nl = line.indexOf('\n'); nl >= 0; nl = line.indexOf('\n')) {
        // Each line is trimmed before execution, so a trailing \r is dropped. "a\nb\n" arriving in
        // one read runs both commands.
        const QByteArray answer = execute(QString::fromUtf8(line.left(nl)).trimmed()).toUtf8() + '\n';
        line.remove(0, nl + 1);
        // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE. dropClient erases the buffer that
        // line refers to, so the loop must return at once.
        if (::send(fd, answer.constData(), static_cast<std::size_t>(answer.size()), MSG_NOSIGNAL) < 0) {
            dropClient(fd);
            return;
        }
    }
}

void ControlChannel::dropClient(int fd)
{
    ::close(fd);
    pending.erase(fd);
}
