#pragma once
// A local UNIX stream socket at a given path that takes control commands, one per line, and writes
// one answer line per command. Several clients may be connected; each is served when the server loop
// finds its socket readable. Non-blocking; server thread only. A socket file that another process still
// serves is left alone; a stale one is replaced. The socket file is removed on close, if still ours.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <sys/types.h>
#include <sys/un.h>
#include <vector>

class ControlChannel
{
public:
    using Executor = std::function<QString(const QString &)>;

    // Throws StartError when the socket cannot be created at `path` or another process serves it.
    explicit ControlChannel(const QString &path);
    ~ControlChannel();
    ControlChannel(const ControlChannel &) = delete;
    ControlChannel &operator=(const ControlChannel &) = delete;

    std::vector<int> fds() const;
    // Accepts a client or serves the lines waiting on `fd`.
    void onReadable(int fd, const Executor &execute);

private:
    void serveClient(int fd, const Executor &execute);
    void dropClient(int fd);

    void removeStaleSocket(const QString &path, const sockaddr_un &addr) const;

    QByteArray socketPath;
    ino_t socketInode = 0;
    int listenFd = -1;
    std::map<int, QByteArray> pending; // client fd -> bytes of an unfinished line
};
