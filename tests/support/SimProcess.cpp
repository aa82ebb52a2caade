/*
 * Starts the simulator program from the test binary's folder as a child process, and adds to its
 * arguments a control-socket path and a write-log path inside a temporary folder that belongs to
 * this object; stderr goes to a file in that folder. waitReady reads stdout lines until one
 * starting with "ready " arrives, and port() parses the TCP port from that line, so callers must
 * call waitReady before port(). control() sends one command line over the Unix socket and returns
 * the first reply line. writeLog and errorOutput read the files back from the temporary folder.
 * The destructor kills the child if it is still running.
 */
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

SimProcess::SimProcess(const QStringList &args)
{
    process.setProgram(program());
    // Only stderr goes to a file; stdout stays a pipe so that waitReady can read the ready line
    // from it.
    process.setStandardErrorFile(dir.filePath("stderr.log"));
    process.setArguments(args +
                         QStringList{"--control", controlPath(), "--write-log", dir.filePath("writes.log")});
    // Starting is asynchronous and nothing waits here, so callers use waitReady before relying on
    // the simulator.
    process.start();
}

SimProcess::~SimProcess()
{
    // terminate() may already have stopped the child. The kill is followed by a wait of at most 3
    // s so that teardown cannot hang.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QString SimProcess::program()
{
    return QCoreApplication::applicationDirPath() + "/onx-sim";
}

std::unique_ptr<SimProcess> SimProcess::onLowTcpPort(const QStringList &args)
{
    // Up to 20 attempts. bounded(6000) yields 0..5999, so the port lies in 2000..7999. When an
    // attempt fails, its SimProcess is destroyed at the end of the iteration, which kills that
    // child.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = 2000 + static_cast<int>(QRandomGenerator::global()->bounded(6000));
        auto sim = std::make_unique<SimProcess>(
            QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(port)} + args);
        if (sim->waitReady())
            return sim;
    }
    return nullptr;
}

bool SimProcess::waitReady(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // A line that is already buffered is read before the exit check, so a ready line printed just
    // before the process ended still counts. Other lines are skipped, and each idle turn waits up
    // to 50 ms for more output.
    while (timer.elapsed() < timeoutMs) {
        if (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith("ready ")) {
                readyLine = line;
                return true;
            }
            continue;
        }
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(50);
    }
    return false;
}

int SimProcess::port() const
{
    // A ready line containing ":4242 unit" gives 4242; without a stored ready line the result is
    // -1.
    const auto m = QRegularExpression(":(\\d+) unit").match(readyLine);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString SimProcess::control(const QString &command)
{
    const QByteArray path = controlPath().toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy stops one byte short of sun_path, so the zero-initialised address keeps a
    // terminating zero byte.
    std::memcpy(addr.sun_path, path.constData(),
                std::min(sizeof addr.sun_path - 1, std::size_t(path.size())));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The 2 s receive timeout makes a silent simulator end the read loop with a failed read
    // instead of blocking.
    const timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        // Each connection carries one newline-terminated command. MSG_NOSIGNAL keeps a closed peer
        // from raising SIGPIPE in the test.
        const QByteArray line = command.toUtf8() + '\n';
        ::send(fd, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL);
        char c = 0;
        // Bytes are read one at a time until a newline, end of stream, an error or the timeout, so
        // only the first reply line is kept.
        while (::read(fd, &c, 1) == 1 && c != '\n')
            answer.append(c);
    } else {
        answer = "no control socket";
    }
    ::close(fd);
    return QString::fromUtf8(answer).trimmed();
}

namespace {
QString fileText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, for example one not written yet, reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

QStringList SimProcess::writeLog() const
{
    return fileText(dir.filePath("writes.log")).split('\n', Qt::SkipEmptyParts);
}

QString SimProcess::errorOutput() const
{
    return fileText(dir.filePath("stderr.log"));
}

int SimProcess::terminate()
{
    // SIGTERM is followed by a wait of at most 3 s; a timeout or a crash exit both give -1.
    process.terminate();
    if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}
