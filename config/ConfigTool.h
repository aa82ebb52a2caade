#pragma once
// onx-config: save, compare and restore device configurations from the command line, over Modbus TCP or
// RTU, with the device layer and file format of the window. Passwords come from the environment
// (ONX_GUI_PASSWORD, ONX_LEVEL_PASSWORD) or, with --passwords-stdin, from two lines of standard input;
// there is no option that takes a password. Results go to standard output, console messages to
// standard error. A restore is recorded in the service logbook. Every command that reaches a device
// first checks what an earlier session left on it: an open access lock is relocked and a forced 4-20 mA
// output reported (not released), both on standard error and in the logbook. Main thread only.
#include <QStringList>
#include <QTextStream>

#include <chrono>

class Client;
class Language;
class LogbookRecorder;
struct ConfigProblem;
struct RestoreResult;

class ConfigTool
{
public:
    enum Exit
    {
        Ok = 0,          // saved; no differences; restore verified (or written, without --verify)
        Differences = 1, // compare found differing values
        Usage = 2,       // bad command line
        DeviceError = 3, // no connection, or the device could not be read
        FileRefused = 4, // file unreadable, not a configuration, unknown version, foreign device or model
        LoginFailed = 5, // passwords missing or refused, or an access level that may not write
        NotVerified = 6, // written, but the read-back failed or differs
        OutputError = 7  // the configuration file could not be written
    };

    ConfigTool(Language &language, QTextStream &out, QTextStream &in);
    int run(const QStringList &arguments);

    // The wait between the login writes and reading the verdict (tests shorten it).
    std::chrono::milliseconds verdictWait{2000};

private:
    int save(Client &client, const QString &target);
    int compare(Client *client, const QStringList &files);
    int loginAndRestore(Client &client, const QString &file, bool verify, bool fromStdin,
                        const QStringList &includes);
    int restore(Client &client, const QString &file, bool verify, const QStringList &includes);
    int report(const RestoreResult &result, LogbookRecorder &recorder, const QString &source);
    bool connect(Client &client, const QString &tcp, const QString &rtu, int unit);
    void checkDevice(Client &client);
    QString logbookPath() const;
    bool passwords(QString &gui, QString &level, bool fromStdin);
    int fail(const ConfigProblem &problem, int code);

    Language &language;
    QTextStream &out;
    QTextStream &in;
};
