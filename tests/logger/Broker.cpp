/*
 * Runs a mosquitto broker and a mosquitto_sub subscriber as child processes for the logger tests,
 * with all their files kept in one temporary folder. The constructor picks a loopback port and
 * prepares the persistence folder. An optional requireLogin() writes a password file and remembers
 * the client options. start() then writes the configuration, launches the broker and polls until
 * the port accepts connections. subscribe() launches a long-running subscriber whose output
 * received() gathers, retained() runs a one-shot subscriber, and the destructor ends the
 * subscriber before the broker.
 */
#include "Broker.h"

#include "LoggerProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Binds a loopback socket to port 0 so the kernel chooses an unused port, reads that port back
// with getsockname and closes the socket. It returns 0 when bind or getsockname fails.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// True once a TCP connect to the loopback port succeeds; start() polls this to learn that the
// broker's listener is up.
bool listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<quint16>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Sends SIGTERM and waits up to 5 s, then kills and waits up to 2 s more; a process that is not
// running is left alone.
void end(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

} // namespace

Broker::Broker() : listenPort(freePort())
{
    // Started as root, mosquitto runs as its own user, which must reach the database folder.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
    // The db folder is the broker's persistence_location and must be writable by the broker's own
    // user, hence the rwx for others.
    QDir().mkdir(dir.filePath("db"));
    QFile::setPermissions(dir.filePath("db"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

void Broker::writeConfiguration()
{
    QFile conf(dir.filePath("mosquitto.conf"));
    conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    conf.write(QStringLiteral("listener %1 127.0.0.1\npersistence true\npersistence_location %2/\n")
                   .arg(listenPort)
                   .arg(dir.filePath("db"))
                   .toUtf8());
    // No credentials means requireLogin() was never called, so anonymous clients are allowed;
    // otherwise they are refused and the file requireLogin() wrote is named.
    conf.write(credentials.isEmpty() ? QByteArray("allow_anonymous true\n")
                                     : QStringLiteral("allow_anonymous false\npassword_file %1\n")
                                           .arg(dir.filePath("passwords"))
                                           .toUtf8());
}

Broker::~Broker()
{
    end(subscriber);
    end(broker);
}

QString Broker::program()
{
    // PATH is searched first; the sbin folders are a fallback for installs there when PATH lacks
    // them.
    const QString inPath = QStandardPaths::findExecutable("mosquitto");
    return inPath.isEmpty() ? QStandardPaths::findExecutable("mosquitto", {"/usr/sbin", "/usr/local/sbin"})
                            : inPath;
}

void Broker::requireLogin(const QString &user, const QString &password)
{
    const QString file = dir.filePath("passwords");
    // The exit status is not checked; the file is recreated with this single user on each call.
    QProcess::execute("mosquitto_passwd", {"-b", "-c", file, user, password});
    // Readable by others so that the broker, running as its own user, can read it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // These options are appended to every mosquitto_sub call in subscribe() and retained().
    credentials = QStringList{"-u", user, "-P", password};
}

bool Broker::start()
{
    // Written at each start, so the file reflects the credentials as they are now; requireLogin()
    // must therefore come before start() to take effect.
    writeConfiguration();
    broker.setProgram(program());
    broker.setArguments({"-c", dir.filePath("mosquitto.conf")});
    broker.setStandardOutputFile(QProcess::nullDevice());
    broker.setStandardErrorFile(dir.filePath("broker.log"), QIODevice::Append);
    broker.start();
    // waitForStarted only says the process launched; polling the port for up to 5 s confirms the
    // broker accepts connections.
    return broker.waitForStarted(5000) &&
           LoggerProcess::waitFor([this] { return listening(listenPort); }, 5s);
}

void Broker::stop()
{
    end(broker);
}

bool Broker::subscribe(const QString &topic)
{
    // With -c and a fixed client id, the broker keeps this subscription and its QoS 1 messages
    // across a broker stop and start; -v prefixes each payload with its topic.
    subscriber.setProgram("mosquitto_sub");
    subscriber.setProcessChannelMode(QProcess::MergedChannels); // its complaints show in a failure
    subscriber.setArguments(QStringList{"-h", "127.0.0.1", "-p", QString::number(listenPort), "-t", topic,
                                        "-q", "1", "-c", "-i", "onx-test-subscriber", "-v"} +
                            credentials);
    subscriber.start();
    return subscriber.waitForStarted(5000);
}

QStringList Broker::received()
{
    // Only complete lines are taken, and a partial one waits for the next call; lines accumulates,
    // so each call returns everything seen so far.
    while (subscriber.canReadLine())
        lines << QString::fromUtf8(subscriber.readLine()).trimmed();
    return lines;
}

QString Broker::retained(const QString &topic) const
{
    QProcess once;
    // -C 1 exits after one message and -W 1 after one second, so an unretained topic gives empty
    // output; without -v the output is the payload alone.
    once.start("mosquitto_sub", QStringList{"-h", "127.0.0.1", "-p", QString::number(listenPort), "-t", topic,
                                            "-C", "1", "-W", "1"} +
                                    credentials);
    once.waitForFinished(5000);
    return QString::fromUtf8(once.readAllStandardOutput()).trimmed();
}
