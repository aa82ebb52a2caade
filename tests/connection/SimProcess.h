#pragma once
// An onx-sim process for one test, over TCP on a free loopback port below 8000 (the connection frame
// refuses higher ports) or over a socat pseudo-terminal pair. Its write log is read back with writes().
// Every helper process is ended, by its own handle, when the object goes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SimProcess
{
public:
    enum Transport
    {
        Tcp,
        Rtu
    };

    // `args`: further options for onx-sim (unit, passwords, ...).
    SimProcess(Transport transport, const QStringList &args) : transport(transport)
    {
        if (transport == Rtu)
            startPtyPair();
        for (int attempt = 0; attempt < 20 && !ready; ++attempt)
            startSim(args);
    }
    ~SimProcess()
    {
        stop(sim.get());
        stop(socat.get());
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool isReady() const { return ready; }
    QString port() const { return QString::number(tcpPort); }
    // The path the program opens (the far end of the pty pair from the simulator).
    QString clientTty() const { return dir.filePath("ttyClient"); }

    // The write log: one line per write request, "W fc=16 unit=U start=S words=0x....".
    QStringList writes() const
    {
        QFile file(dir.filePath("writes.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QStringList writesTo(int start) const { return writes().filter(QStringLiteral(" start=%1 ").arg(start)); }

private:
    static void stop(QProcess *process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(2000)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    static bool portIsFree(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<uint16_t>(port));
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) == 0;
        ::close(fd);
        return free;
    }

    static int candidatePort()
    {
        for (int tries = 0; tries < 100; ++tries) {
            const int port = 2000 + static_cast<int>(QRandomGenerator::global()->bounded(6000));
            if (portIsFree(port))
                return port;
        }
        return 0;
    }

    void startPtyPair()
    {
        socat = std::make_unique<QProcess>();
        socat->start("socat",
                     {"pty,raw,echo=0,link=" + dir.filePath("ttySim"), "pty,raw,echo=0,link=" + clientTty()});
        for (int i = 0; i < 100 && !(QFile::exists(dir.filePath("ttySim")) && QFile::exists(clientTty()));
             ++i)
            QTest::qWait(20);
    }

    void startSim(const QStringList &args)
    {
        QStringList all;
        if (transport == Tcp) {
            tcpPort = candidatePort();
            all << "--tcp" << QStringLiteral("127.0.0.1:%1").arg(tcpPort);
        } else {
            all << "--rtu" << dir.filePath("ttySim");
        }
        all << "--write-log" << dir.filePath("writes.log") << args;
        stop(sim.get());
        sim = std::make_unique<QProcess>();
        sim->start(QCoreApplication::applicationDirPath() + "/onx-sim", all);
        while (sim->waitForReadyRead(5000)) {
            if (sim->readAll().contains("ready")) {
                ready = true;
                return;
            }
        }
    }

    const Transport transport;
    QTemporaryDir dir;
    std::unique_ptr<QProcess> socat;
    std::unique_ptr<QProcess> sim;
    int tcpPort = 0;
    bool ready = false;
};
