#pragma once
// onx-config: save, compare and restore device configurations from the command line, over Modbus TCP or
// RTU, with the device layer and file format of the window. Passwords come from the environment
// (ONX_GUI_PASSWORD, ONX_LEVEL_PASSWORD) or, with --passwords-stdin, from two lines of standard input;
// there is no option that takes a password. Results go to standard output; errors and console messages
// to standard error. A file is read and checked before the device is touched: a refused file costs no
// connection, no login and no write. A restore is recorded in the service logbook. Every command that reaches
// a device first checks what an earlier session left on it: an open access lock is relocked and a forced 4-20
// mA output reported (not released), both on standard error and in the logbook. Main thread only.
#include "device/Client.h"

#include <QStringList>
#include <QTextStream>

#include <chrono>

class Language;
class LogbookRecorder;
struct ConfigProblem;
struct DeviceConfiguration;
struct KeptValue;
struct RestoreOptions;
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
        OutputError = 7, // the configuration file could not be written
        NotWritten = 8   // a write step went unanswered: not written, partly written, or maybe left unlocked
    };

    ConfigTool(Language &language, QTextStream &out, QTextStream &err, QTextStream &in);
    int run(const QStringList &arguments);

    // The wait between the login writes and reading the verdict (tests shorten it).
    std::chrono::milliseconds verdictWait{2000};
    // The pause before a second relock after an unanswered one.
    std::chrono::milliseconds relockRetryAfter{1000};
    // How long the link waits for each answer: the client's own time-out unless a test shortens it.
    std::chrono::milliseconds responseTimeout{Client::DefaultResponseTimeout};

private:
    int save(Client &client, const QString &target);
    int compare(Client *client, const DeviceConfiguration &left, const DeviceConfiguration *right);
    int loginAndRestore(Client &client, const DeviceConfiguration &wanted, const QString &source,
                        bool fromStdin, const RestoreOptions &options);
    int restore(Client &client, const DeviceConfiguration &wanted, const QString &source,
                const RestoreOptions &options);
    int report(const RestoreResult &result, LogbookRecorder &recorder, const QString &source);
    void reportUnanswered(const RestoreResult &result);
    QString keptText(const KeptValue &kept) const;
    bool connect(Client &client, const QString &tcp, const QString &rtu, int unit);
    void checkDevice(Client &client);
    QString logbookPath() const;
    bool passwords(QString &gui, QString &level, bool fromStdin);
    int fail(const ConfigProblem &problem, int code);

    Language &language;
    QTextStream &out;
    QTextStream &err;
    QTextStream &in;
};
