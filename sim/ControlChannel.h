#pragma once
// A local UNIX stream socket at a given path that takes control commands, one per line, and writes
// one answer line per command. Several clients may be connected; each is served when the server loop
// finds its socket readable. Non-blocking; server thread only. The socket file is removed on close.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class ControlChannel
{
public:
    using Executor = std::function<QString(const QString &)>;

    // Throws std::runtime_error when the socket cannot be created at `path`.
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

    QByteArray socketPath;
    int listenFd = -1;
    std::map<int, QByteArray> pending; // client fd -> bytes of an unfinished line
};
