/*
 * Runs onx-logger from the test binary's own folder as a child process, with its configuration,
 * stdout and stderr in a temporary folder and logs under logs/ there. The constructor writes the
 * configuration and prepares the process; setEnvironment() must precede start(). The readers open
 * the log files afresh on each call, and waitFor() polls a condition while the event loop runs.
 */
#include "LoggerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// Gives an empty string when the file cannot be opened, so a log not yet created reads as empty.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

LoggerProcess::LoggerProcess(const QByteArray &config)
{
    QFile f(dir.filePath("logger.conf"));
    f.open(QIODevice::WriteOnly);
    // The check is a plain byte search, so any mention of log_dir skips the default; otherwise
    // "[sensor.a]…" becomes "[logger]\nlog_dir=logs\n[sensor.a]…".
    f.write(config.contains("log_dir") ? config : "[logger]\nlog_dir=logs\n" + config);
    f.close();
    process.setProgram(QCoreApplication::applicationDirPath() + "/onx-logger");
    process.setArguments({"--config", dir.filePath("logger.conf")});
    process.setStandardOutputFile(dir.filePath("stdout.log"));
    process.setStandardErrorFile(dir.filePath("stderr.log"));
    // The whole system environment is inherited; setEnvironment() reads this set back, so its
    // insertions add to it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ONX_GUI_PASSWORD", "ONXGUI");
    env.insert("ONX_LEVEL_PASSWORD", "LEVEL5");
    process.setProcessEnvironment(env);
}

LoggerProcess::~LoggerProcess()
{
    if (process.state() != QProcess::NotRunning)
        kill();
}

void LoggerProcess::setEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment env = process.processEnvironment();
    env.insert(name, value);
    process.setProcessEnvironment(env);
}

bool LoggerProcess::start()
{
    process.start();
    return process.waitForStarted(5000);
}

bool LoggerProcess::stop()
{
    process.terminate();
    // True only when the logger exits within 15 s, normally and with code 0.
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void LoggerProcess::kill()
{
    process.kill();
    process.waitForFinished(5000);
}

QStringList LoggerProcess::rows(const QString &sensor) const
{
    // SkipEmptyParts drops the empty piece after the final newline; the first line is the header,
    // and a missing file gives an empty list.
    QStringList lines = fileText(logPath(sensor + ".csv")).split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

QString LoggerProcess::header(const QString &sensor) const
{
    // The text before the first newline: the whole file when it has none, empty when the file is
    // missing.
    return fileText(logPath(sensor + ".csv")).section('\n', 0, 0);
}

QString LoggerProcess::events(const QString &name) const
{
    return fileText(logPath(name + ".events.csv"));
}

QString LoggerProcess::errorOutput() const
{
    return fileText(dir.filePath("stderr.log"));
}

bool LoggerProcess::waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the clock, so one that already holds returns true even with
    // a zero limit. Each round processes events for up to 50 ms and then sleeps 50 ms, which lets
    // QProcess buffers such as the subscriber's fill while waiting.
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}
