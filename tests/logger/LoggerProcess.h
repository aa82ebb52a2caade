#pragma once
// Test helper: onx-logger as a child process with a configuration in a temporary folder (logs beside
// it), the simulator's test passwords in its environment. Stopped by its own PID when destroyed.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

class LoggerProcess
{
public:
    // `config` is the file's text; "logs" is the log folder unless it names another.
    explicit LoggerProcess(const QByteArray &config);
    ~LoggerProcess();
    LoggerProcess(const LoggerProcess &) = delete;
    LoggerProcess &operator=(const LoggerProcess &) = delete;

    // Before start().
    void setEnvironment(const QString &name, const QString &value);
    bool start();
    // SIGTERM: the logger writes what waits and says goodbye; true for a clean exit 0.
    bool stop();
    void kill();

    QString logPath(const QString &name) const { return dir.filePath("logs/" + name); }
    // The data rows of a log file (its header left out).
    QStringList rows(const QString &sensor) const;
    QString header(const QString &sensor) const;
    QString events(const QString &name) const;
    QString errorOutput() const;

    // Waits, with the event loop running, until `done` holds or the time is up.
    static bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);

private:
    QTemporaryDir dir;
    QProcess process;
};
