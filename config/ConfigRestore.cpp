/*
 * Plans and carries out a restore of a saved configuration onto the connected device. prepare
 * reads the device fresh, and RestorePlan::make walks every field through the keep rules (options,
 * access level, model lock, hourly averaging). It builds a target that is the device's
 * configuration with the taken file values laid over it, then stages only the taken keys. write
 * sends that staging in one protected write, optionally the calibration codes, follows a changed
 * Modbus address and retries an unanswered relock once; verify then reads back the planned keys.
 * The RestoreResult passed by reference carries the state between these steps, so prepare must
 * come first.
 */
#include "ConfigRestore.h"

#include "registers/ParameterRecord.h"

#include "ConfigFields.h"
#include "ConfigReader.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"

#include <algorithm>
#include <thread>

namespace {

namespace F = ConfigFields;

// The system serial travels through plan keys, kept lists and read-back rows under this key, next
// to the field keys, and notTaken tells it apart by it.
const QString SerialKey = QLatin1String(Reg::SerialNumberKey);

// The lowest access level at which the configuration form lets a value be changed.
int levelNeeded(const QString &key, const RestoreOptions &options, const char **excludedReason)
{
    *excludedReason = nullptr;
    // Address and calibration codes can be excluded by the options whatever the level: the reason
    // goes out through the pointer while a level is still returned.
    if (key == QLatin1String(F::ModbusAddress)) {
        if (!options.includeAddress)
            *excludedReason = "ConfigKeptDeviceOwn";
        return 3;
    }
    if (key == QLatin1String(F::DAC4mA) || key == QLatin1String(F::DAC20mA)) {
        if (!options.includeCalibration)
            *excludedReason = "ConfigKeptDeviceOwn";
        return 2;
    }
    // Both model fields need level 2 and every other field level 1, so with level 1 a differing
    // correlative model is kept with ConfigKeptLevel.
    if (key == QLatin1String(F::CorrelativeModel) || key == QLatin1String(F::MNModel))
        return 2;
    return 1;
}

// True only when the model number appears in the device's offered list; an empty list offers
// nothing.
bool offered(const DeviceIdentity &device, int model)
{
    const std::vector<int> models = device.offeredModels();
    return std::find(models.begin(), models.end(), model) != models.end();
}

// Why a differing file value is not written, or nullptr when it is.
const char *keepReason(const QString &key, double fileValue, const DeviceConfiguration &device,
                       const RestoreOptions &options, int level)
{
    const char *excluded = nullptr;
    const int needed = levelNeeded(key, options, &excluded);
    // An option exclusion wins over every other reason, so an address left out by the options
    // reports ConfigKeptDeviceOwn even at a level too low to write it.
    if (excluded)
        return excluded;
    if (level < needed)
        return "ConfigKeptLevel";
    // A locked model is kept even when the level would allow changing it.
    if (key == QLatin1String(F::CorrelativeModel) && device.identity.modelLocked)
        return "ConfigKeptLocked";
    const bool movingAverage =
        key == QLatin1String(F::ModbusMovingAverage) || key == QLatin1String(F::AnalogMovingAverage);
    // An hourly moving average in the file is kept for either average field, whatever the level.
    if (movingAverage && fileValue == Reg::MovingAverage::Hourly)
        return "ConfigKeptHourly";
    return nullptr;
}

std::optional<ConfigProblem> refusal(const DeviceConfiguration &file, const DeviceConfiguration &device,
                                     int level)
{
    // The password result for this level is tested before the level bound, so a level without
    // access reports ErrConfigLoginFirst rather than ErrConfigLevel.
    if (!Reg::accessLevel(Reg::passwordResultFor(level)))
        return ConfigProblem{QStringLiteral("ErrConfigLoginFirst"), {}};
    if (level < 1)
        return ConfigProblem{QStringLiteral("ErrConfigLevel"), {QString::number(level)}};
    // The hardware check comes last, so a login problem is reported ahead of a foreign file.
    if (file.identity.hardwareEdition != device.identity.hardwareEdition)
        return ConfigProblem{QStringLiteral("ErrConfigHardware"),
                             {file.identity.hardwareEditionName(), device.identity.hardwareEditionName()}};
    return std::nullopt;
}

} // namespace

ApplyDict ConfigRestore::applyDictOf(const DeviceConfiguration &c)
{
    ApplyDict d;
    d.unit = c.code(F::Unit);
    d.reference_condition = c.code(F::ReferenceConditions);
    d.moving_avg_modbus = c.code(F::ModbusMovingAverage);
    d.moving_avg_number_modbus = c.code(F::ModbusMovingAverageCount);
    d.moving_avg_analog = c.code(F::AnalogMovingAverage);
    d.moving_avg_number_analog = c.code(F::AnalogMovingAverageCount);
    d.composition_range = c.code(F::CorrelativeModel);
    d.mn_model = c.code(F::MNModel);
    d.analog_output = c.code(F::AnalogOutputParameter);
    // The device does not say whether its range is the default one: writing the reported bounds keeps
    // the output as it is and makes them read back exactly.
    d.custom_analog_bound = true;
    d.custom_analog_min = c.value(F::Equivalent4mA);
    d.custom_analog_max = c.value(F::Equivalent20mA);
    d.avg_granularity = c.code(F::AvgGranularity);
    d.modbus_address = c.code(F::ModbusAddress);
    // The serial comes from the identity, not the values map, so a plan that takes the file's
    // serial must set target.identity before this call.
    d.system_serial = c.identity.serialNumber;
    return d;
}

std::variant<RestorePlan, ConfigProblem> RestorePlan::make(const DeviceConfiguration &file,
                                                           const DeviceConfiguration &device,
                                                           const RestoreOptions &options, int level)
{
    if (auto problem = refusal(file, device, level))
        return *problem;
    RestorePlan plan;
    // Starting from the device's configuration means kept fields still carry the device's values
    // in the ApplyDict; staging later narrows it to the written keys.
    DeviceConfiguration target = device;
    for (const F::Field &f : F::all) {
        const QString key = QString::fromLatin1(f.key);
        const double wanted = file.value(f.key);
        const char *reason = keepReason(key, wanted, device, options, level);
        if (reason) {
            // A kept value is listed only when it differs from the device under F::same, so a file
            // equal to the device lists nothing.
            if (!F::same(key, wanted, device.value(f.key)))
                plan.kept.push_back({key, QString::fromLatin1(reason)});
            continue;
        }
        // The offered list is checked only when the model would change, so an unchanged model
        // passes. A refused model aborts the whole plan and nothing is written.
        if (key == QLatin1String(F::CorrelativeModel) && !F::same(key, wanted, device.value(f.key)) &&
            !offered(device.identity, static_cast<int>(wanted)))
            return ConfigProblem{QStringLiteral("ErrConfigModel"),
                                 {F::modelName(static_cast<int>(wanted), device.identity.hardwareEdition)}};
        // Each taken field is staged even when it already equals the device's value.
        target.values[key] = wanted;
        plan.keys.push_back(key);
    }
    // The serial needs the option and level 4; with the option at a lower level it is kept as
    // ConfigKeptLevel, without it as ConfigKeptDeviceOwn, and listed only when it differs.
    if (options.includeSerial && level >= 4) {
        target.identity.serialNumber = file.identity.serialNumber;
        plan.keys.push_back(SerialKey);
    } else if (file.identity.serialNumber != device.identity.serialNumber) {
        plan.kept.push_back({SerialKey, QString::fromLatin1(options.includeSerial ? "ConfigKeptLevel"
                                                                                  : "ConfigKeptDeviceOwn")});
    }
    QStringList written;
    for (const QString &key : plan.keys)
        written << key;
    // ApplyChoices::only takes a QStringList, hence the copy of the key vector.
    plan.staged = ApplyChoices::all(ConfigRestore::applyDictOf(target)).only(written);
    // Depends only on option and level, not on whether the DAC codes differ from the device.
    plan.writeCalibration = options.includeCalibration && level >= 2;
    return plan;
}

std::vector<ConfigRow> ConfigRestore::notTaken(const DeviceConfiguration &file,
                                               const DeviceConfiguration &after,
                                               const std::vector<QString> &keys)
{
    std::vector<ConfigRow> rows;
    for (const QString &key : keys) {
        // The serial is compared on the identity rather than the values map, and its row carries
        // no unit.
        if (key == SerialKey) {
            if (file.identity.serialNumber != after.identity.serialNumber)
                rows.push_back({key, {}, file.identity.serial, after.identity.serial});
            continue;
        }
        const auto wanted = file.values.find(key);
        const auto found = after.values.find(key);
        // A key missing on either side counts as not taken, as does a value F::same rejects; the
        // unit comes from the file's unit and analog output codes.
        if (wanted == file.values.end() || found == after.values.end() ||
            !F::same(key, wanted->second, found->second))
            rows.push_back({key, F::unitOf(key, file.code(F::Unit), file.code(F::AnalogOutputParameter)),
                            ConfigComparison::valueText(file, key), ConfigComparison::valueText(after, key)});
    }
    return rows;
}

RestoreResult ConfigRestore::prepare(Client &client, const DeviceConfiguration &file,
                                     const RestoreOptions &options)
{
    RestoreResult result;
    // The device is read afresh, and that reading becomes result.before, so callers see exactly
    // what the plan was made against.
    auto before = ConfigReader::read(client);
    if (auto *problem = std::get_if<ConfigProblem>(&before)) {
        result.problem = *problem;
        return result;
    }
    result.before = std::get<DeviceConfiguration>(before);
    // The level is the client's current authorization level, so a login must come before prepare
    // or the plan is refused.
    auto plan = RestorePlan::make(file, *result.before, options, client.authorization_level);
    if (auto *problem = std::get_if<ConfigProblem>(&plan))
        result.problem = *problem;
    else
        result.plan = std::get<RestorePlan>(plan);
    return result;
}

bool RestoreResult::acknowledged() const
{
    const auto good = [this](const WriteOutcome &o) {
        // A write counts when it was unlocked, its payload answered, and its relock answered
        // either directly or by the shared retry; no calibration write at all does not count
        // against the result.
        return o.unlocked && o.payload && (o.relocked || relockedOnRetry);
    };
    // Without a configuration write there is nothing acknowledged.
    return write && good(*write) && (!calibration || good(*calibration));
}

bool RestoreResult::mayBeUnlocked() const
{
    // An unanswered relock on either write is enough, unless the single retry was answered.
    const bool unanswered = (write && !write->relocked) || (calibration && !calibration->relocked);
    return unanswered && !relockedOnRetry;
}

namespace {

// The link may be back by now (a lost TCP link is remade by the next request).
void retryRelock(Client &client, const RestoreOptions &options, RestoreResult &result)
{
    // Only one retry is ever made, and only when a relock was left unanswered.
    if (!result.mayBeUnlocked())
        return;
    std::this_thread::sleep_for(options.relockRetryAfter);
    result.relockRetried = true;
    result.relockedOnRetry = client.relock_now();
}

} // namespace

void ConfigRestore::write(Client &client, const DeviceConfiguration &file, const RestoreOptions &options,
                          RestoreResult &result)
{
    // The outcome is raised to Written only after every step is acknowledged, so each early return
    // leaves NotWritten.
    result.outcome = RestoreResult::Outcome::NotWritten;
    client.stage(result.plan.staged);
    result.write = client.apply_config(ConfigReader::held).write;
    // No write outcome means nothing was sent, and the relock retry is skipped as well.
    if (!result.write)
        return;
    // Calibration codes go only after an acknowledged configuration write.
    if (result.write->acknowledged() && result.plan.writeCalibration)
        result.calibration = client.set_DAC_calibration(file.code(F::DAC4mA), file.code(F::DAC20mA));
    // The device answers at its new address from now on.
    if (const std::optional<int> address = result.plan.staged.modbus_address;
        result.write->payload && address && *address != client.unit) {
        custom_print(QStringLiteral("Reading back at the new Modbus address %1").arg(*address));
        client.unit = *address;
    }
    // After the address switch, so the retry reaches the device at its new address.
    retryRelock(client, options, result);
    if (!result.acknowledged())
        return;
    result.outcome = RestoreResult::Outcome::Written;
    if (options.verify)
        verify(client, file, result);
}

void ConfigRestore::verify(Client &client, const DeviceConfiguration &file, RestoreResult &result)
{
    // Set first, so a failed read-back leaves this outcome.
    result.outcome = RestoreResult::Outcome::NotVerified;
    auto after = ConfigReader::read(client);
    if (auto *problem = std::get_if<ConfigProblem>(&after)) {
        // Only the first argument of the read problem is carried into the read-back problem.
        result.problem = ConfigProblem{QStringLiteral("ErrConfigReadBack"), {problem->args.value(0)}};
        return;
    }
    // Only planned keys are compared, so kept values that still differ do not stop Verified.
    result.notTaken = notTaken(file, std::get<DeviceConfiguration>(after), result.plan.keys);
    if (result.notTaken.empty())
        result.outcome = RestoreResult::Outcome::Verified;
}

RestoreResult ConfigRestore::run(Client &client, const DeviceConfiguration &file,
                                 const RestoreOptions &options)
{
    RestoreResult result = prepare(client, file, options);
    // A problem from prepare stops before any write, leaving the outcome Refused.
    if (!result.problem)
        write(client, file, options, result);
    return result;
}
