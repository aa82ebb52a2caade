#pragma once
// Turns what the client did into logbook entries, for the device the client is connected to (its serial
// number as the poll or a configuration read last saw it). Installed as the client's observer; the
// pages and tools add logins, zero/span verdicts and restores through the record* calls. A logbook that
// cannot take an entry never stops anything: the console says what was not recorded. Runs in the thread
// of the device operations (the GUI thread, or a tool's main thread).
#include "LogbookEntry.h"
#include "device/ClientObserver.h"
#include "device/ConnectionCheck.h"
#include "report/RunTimeline.h"

#include <QString>

#include <functional>

#include <map>
#include <optional>
#include <vector>

class Client;
class Logbook;

class LogbookRecorder : public ClientObserver
{
public:
    // Installs itself as the client's observer; removes itself when destroyed.
    LogbookRecorder(Client &client, Logbook &logbook);
    ~LogbookRecorder() override;
    LogbookRecorder(const LogbookRecorder &) = delete;
    LogbookRecorder &operator=(const LogbookRecorder &) = delete;

    // The serial number entries go under, when the poll's is not yet known (tools read it themselves).
    void setSerial(const QString &serial) { serialOverride = serial; }
    // What the device `serial` holds before its next Apply, so that the entries show old and new values.
    void setKnownConfiguration(const QString &serial, const ApplyDict &values) { known[serial] = values; }

    void recordLogin(int level);
    void recordZeroSpanVerdict(const QString &procedure, bool passed);
    // A run's entry holds its report and timeline; the last one of the device is found after a restart.
    void recordValidationRun(const RunTimeline &run);
    std::optional<RunTimeline> lastValidationRun() const;
    // The outcome of a restore or clone whose Apply was recorded already: verified or the values that
    // did not take.
    void recordVerification(const QString &source, bool verified, const QString &notTaken);
    // What a connection found left over on the device and what was done about it; `forcedAction` says
    // what becomes of a forced output. Nothing is recorded when nothing was found or written.
    void recordConnectionCheck(const ConnectionCheck::Found &found, const QString &forcedAction);

    void configurationApplied(const ApplyDict &written, const WriteOutcome &outcome) override;
    void calibrationWritten(int code4mA, int code20mA, bool acknowledged) override;
    void clockSet(const QDateTime &time, bool acknowledged) override;
    void boostStarted(bool acknowledged) override;
    void sensorCommandSent(SensorCommand command, double molPercent, bool acknowledged) override;
    void validationOutputSet(bool on, bool acknowledged) override;
    void dacTestSet(int code, bool enable, bool acknowledged) override;

    // Called with each entry that was recorded (the logbook view shows it).
    std::function<void(const LogbookEntry &)> recorded;

private:
    QString serial() const;
    void add(LogbookEntry entry);
    void add(std::vector<LogbookEntry> entries);
    LogbookEntry entry(const char *kind, const QString &what,
                       std::optional<bool> acknowledged = std::nullopt) const;

    Client &client;
    Logbook &logbook;
    QString serialOverride;
    std::map<QString, ApplyDict> known; // by serial
};
