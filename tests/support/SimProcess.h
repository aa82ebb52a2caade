#pragma once
// Test helper: runs onx-sim as a child process with a private control socket and write log in a
// temporary folder, waits for its ready line, and terminates it by its own PID when destroyed.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SimProcess
{
public:
    // `args` name the transport and any further options; control socket and write log are added.
    explicit SimProcess(const QStringList &args);
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    static QString program();
    // A ready simulator over TCP on a random loopback port below 8000, the range the connection frame
    // accepts (so the system cannot choose the port); `args` are further options. Null if none started.
    static std::unique_ptr<SimProcess> onLowTcpPort(const QStringList &args = {});
    bool waitReady(int timeoutMs = 5000);
    int port() const; // TCP port from the ready line
    QString control(const QString &command);
    QStringList writeLog() const;
    QString errorOutput() const; // everything written to stderr so far
    // Stops the simulator with SIGTERM; returns its exit code, or -1 when it did not exit cleanly.
    int terminate();

    QProcess process;
    QString readyLine;
    QString controlPath() const { return dir.filePath("ctl"); }

private:
    QTemporaryDir dir;
};
