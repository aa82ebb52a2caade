#pragma once
// Restoring or cloning a saved configuration onto the connected device: the plan (which values of the
// file are written, which are kept as the device has them and why), the one protected write of the
// staged configuration, and the read-back that says "verified" or lists each value that did not take.
// The Modbus address, the system serial and the 4-20 mA calibration codes belong to one particular
// device: they are kept unless the caller asks for them. Runs in the caller's thread and blocks it.
#include "ConfigComparison.h"
#include "ConfigProblem.h"
#include "DeviceConfiguration.h"
#include "device/ApplyChoices.h"
#include "device/WriteOutcome.h"

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

class Client;

struct RestoreOptions
{
    bool includeAddress = false;
    bool includeSerial = false;
    bool includeCalibration = false;
    bool verify = true; // read the configuration back after the write
    // The pause before the one second relock attempt after an unanswered relock (tests shorten it).
    std::chrono::milliseconds relockRetryAfter{1000};
};

struct KeptValue
{
    QString key;
    QString reasonKey; // catalogue key of the reason
};

struct RestorePlan
{
    ApplyChoices staged;         // the file's values that are written, laid over the device's at the write
    std::vector<QString> keys;   // the values taken from the file (the system serial under its identity key)
    std::vector<KeptValue> kept; // file values that differ from the device and are not written
    bool writeCalibration = false;

    // Refused (nothing to be written) for a foreign hardware edition, a model the device does not
    // offer, or an access level that may not write the configuration.
    static std::variant<RestorePlan, ConfigProblem> make(const DeviceConfiguration &file,
                                                         const DeviceConfiguration &device,
                                                         const RestoreOptions &options, int accessLevel);
};

struct RestoreResult
{
    enum class Outcome
    {
        Refused,     // nothing was written
        Verified,    // every planned value reads back as in the file
        NotVerified, // written, but the read-back failed or differs
        Written,     // written, read-back not asked for
        NotWritten   // a step of a protected write went unanswered: not written, partly, or left unlocked
    };
    Outcome outcome = Outcome::Refused;
    std::optional<ConfigProblem> problem;    // the refusal, or why the read-back failed
    std::optional<WriteOutcome> write;       // the configuration write; none when nothing was sent
    std::optional<WriteOutcome> calibration; // the calibration codes' write, when there was one
    bool relockRetried = false;              // a relock went unanswered and was written once more
    bool relockedOnRetry = false;            // and that one was answered

    // Every step of every write answered, the relock perhaps on the second attempt.
    bool acknowledged() const;
    // A relock that went unanswered, also on the second attempt.
    bool mayBeUnlocked() const;
    RestorePlan plan;
    std::vector<ConfigRow> notTaken; // key, unit, value in the file, value read back
    std::optional<DeviceConfiguration> before;
};

namespace ConfigRestore {

// prepare, then write; stops at a refusal.
RestoreResult run(Client &client, const DeviceConfiguration &file, const RestoreOptions &options);
// Reads the device fresh and plans; the outcome stays Refused (with a problem when there is one).
RestoreResult prepare(Client &client, const DeviceConfiguration &file, const RestoreOptions &options);
// Writes a prepared plan in one protected write (and the calibration codes when asked for, after a
// configuration write the device acknowledged), then reads back unless the options say not to or a step
// went unanswered. An unanswered relock is written once more after `relockRetryAfter`.
void write(Client &client, const DeviceConfiguration &file, const RestoreOptions &options,
           RestoreResult &result);
// Reads back and sets the outcome to Verified or NotVerified.
void verify(Client &client, const DeviceConfiguration &file, RestoreResult &result);

// The read-back after a write: each planned value that differs from the file.
std::vector<ConfigRow> notTaken(const DeviceConfiguration &file, const DeviceConfiguration &after,
                                const std::vector<QString> &keys);

// The staged configuration that writes `config` as it stands.
ApplyDict applyDictOf(const DeviceConfiguration &config);

} // namespace ConfigRestore
