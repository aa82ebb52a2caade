/*
 * Turns the client's observer calls, and the record* calls made by pages and tools, into
 * LogbookEntry values filed under the current serial number. Each entry is built by entry() and
 * stored through the vector add(), which hands every stored entry to the recorded callback. For
 * configuration writes, the last written ApplyDict is kept per serial in known, so the next write
 * is logged as per-field old and new values rather than a full dump.
 */
#include "LogbookRecorder.h"

#include "registers/ParameterRecord.h"

#include "Logbook.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "text/NumberText.h"

#include <cmath>

namespace {

const QString ValidationRun = QStringLiteral("Validation run");
const QString Completed = QStringLiteral("completed");

// The staged values by register map name, in the order the form shows them.
std::vector<std::pair<QString, QString>> named(const ApplyDict &d)
{
    const auto n = NumberText::general12;
    // configurationApplied compares old and new values by position, so it relies on this order.
    // The two custom bound entries come last, so whether they are present never shifts an earlier
    // key.
    std::vector<std::pair<QString, QString>> out{
        {"Unit", n(d.unit)},
        {"ReferenceConditions", n(d.reference_condition)},
        {"ModbusMovingAverage", n(d.moving_avg_modbus)},
        {"ModbusMovingAverageCount", n(d.moving_avg_number_modbus)},
        {"4-20mAMovingAverage", n(d.moving_avg_analog)},
        {"4-20mAMovingAverageCount", n(d.moving_avg_number_analog)},
        {"CorrelativeModel", n(d.composition_range)},
        {"MNModel", n(d.mn_model)},
        {"4-20mAOutputParameter", n(d.analog_output)},
        {"AvgGranularity", n(d.avg_granularity)},
        {"VeldrinOnxModbusAddress", n(d.modbus_address)},
        {Reg::SerialNumberKey, n(static_cast<double>(d.system_serial))},
    };
    if (d.custom_analog_bound) {
        out.emplace_back("4mAEquivalent", n(d.custom_analog_min));
        out.emplace_back("20mAEquivalent", n(d.custom_analog_max));
    }
    return out;
}

const char *sensorCommandName(ClientObserver::SensorCommand c)
{
    switch (c) {
    case ClientObserver::SensorCommand::ZeroCO2:
        return "CO2 zero";
    case ClientObserver::SensorCommand::SpanCO2:
        return "CO2 span";
    case ClientObserver::SensorCommand::ZeroCH4:
        return "CH4 zero";
    case ClientObserver::SensorCommand::SpanCH4:
        return "CH4 span";
    }
    return "";
}

// Example: unlock answered, payload unanswered and relock answered gives "unlock acknowledged,
// payload no answer, relock acknowledged". When the unlock went unanswered, the payload shows as
// not sent, whatever its flag says.
QString stepsText(const WriteOutcome &o)
{
    const auto step = [](bool good) {
        return good ? QStringLiteral("acknowledged") : QStringLiteral("no answer");
    };
    const QString payload = o.unlocked ? step(o.payload) : QStringLiteral("not sent");
    QString text =
        QStringLiteral("unlock %1, payload %2, relock %3").arg(step(o.unlocked), payload, step(o.relocked));
    if (!o.relocked)
        text += QStringLiteral("; the device may be left unlocked");
    return text;
}

} // namespace

LogbookRecorder::LogbookRecorder(Client &sharedClient, Logbook &book) : client(sharedClient), logbook(book)
{
    // Setting the observer here and clearing it in the destructor stops the client from calling a
    // recorder that no longer exists.
    sharedClient.setObserver(this);
}

LogbookRecorder::~LogbookRecorder()
{
    client.setObserver(nullptr);
}

QString LogbookRecorder::serial() const
{
    const QString polled = client.get_Onx_serial_number();
    // A non-empty override set with setSerial takes precedence. The client's serial is still read
    // on every call.
    return serialOverride.isEmpty() ? polled : serialOverride;
}

LogbookEntry LogbookRecorder::entry(const char *kind, const QString &what,
                                    std::optional<bool> acknowledged) const
{
    LogbookEntry e;
    e.serial = serial();
    e.kind = QString::fromLatin1(kind);
    e.what = what;
    e.acknowledged = acknowledged;
    return e;
}

void LogbookRecorder::add(LogbookEntry e)
{
    add(std::vector<LogbookEntry>{std::move(e)});
}

void LogbookRecorder::add(std::vector<LogbookEntry> entries)
{
    // On failure, no entry reaches recorded. Each entry is printed with the logbook's last error,
    // and the operation that caused it carries on.
    if (!logbook.add(entries)) {
        for (const LogbookEntry &e : entries)
            custom_print(QStringLiteral("Logbook: not recorded (%1, %2: %3): %4")
                             .arg(e.kind, e.what, e.newValue, logbook.lastError()));
        return;
    }
    if (recorded)
        for (const LogbookEntry &e : entries)
            recorded(e);
}

void LogbookRecorder::recordLogin(int level)
{
    LogbookEntry e = entry(LogbookEntry::Login, QStringLiteral("Access level"));
    e.newValue = QString::number(level);
    add(e);
}

void LogbookRecorder::recordZeroSpanVerdict(const QString &procedure, bool passed)
{
    LogbookEntry e = entry(LogbookEntry::ZeroSpan, procedure);
    e.newValue = passed ? QStringLiteral("passed") : QStringLiteral("failed");
    e.verified = passed;
    add(e);
}

void LogbookRecorder::recordValidationRun(const RunTimeline &run)
{
    LogbookEntry e = entry(LogbookEntry::Validation, ValidationRun);
    e.newValue = run.reachedEnd ? Completed : QStringLiteral("stopped");
    e.detail = run.text();
    add(e);
}

std::optional<RunTimeline> LogbookRecorder::lastValidationRun() const
{
    // Validation output switches share the Validation kind, so only entries whose subject is the
    // run count. The first one in the order Logbook::entries returns is used, and its completed
    // flag comes from the stored newValue.
    for (const LogbookEntry &e : logbook.entries(serial(), QString::fromLatin1(LogbookEntry::Validation))) {
        if (e.what == ValidationRun)
            return RunTimeline::fromText(e.detail, e.newValue == Completed);
    }
    return std::nullopt;
}

void LogbookRecorder::recordVerification(const QString &source, bool verified, const QString &notTaken)
{
    LogbookEntry e = entry(LogbookEntry::Write, QStringLiteral("Configuration read-back"));
    e.newValue = verified ? QStringLiteral("verified") : QStringLiteral("not verified");
    e.verified = verified;
    e.detail = notTaken.isEmpty() ? source : source + QStringLiteral(": ") + notTaken;
    add(e);
}

void LogbookRecorder::recordConnectionCheck(const ConnectionCheck::Found &found, const QString &forcedAction)
{
    // forcedCode is dereferenced here, so this branch depends on forced() holding only when a code
    // is present.
    if (found.forced()) {
        LogbookEntry e = entry(LogbookEntry::Calibration, QStringLiteral("4-20 mA test found on"));
        e.newValue = QString::number(*found.forcedCode);
        e.detail = forcedAction;
        add(e);
    }
    if (!found.relockWritten)
        return;
    // An unreadable lock is relocked all the same, but not recorded as found open.
    LogbookEntry e = entry(LogbookEntry::Write, QStringLiteral("Access lock"), found.relocked);
    e.oldValue = found.leftUnlocked ? QStringLiteral("unlocked") : QString();
    e.newValue = QStringLiteral("relocked");
    e.detail = found.leftUnlocked ? QStringLiteral("left unlocked by a protected write that did not end")
                                  : QStringLiteral("lock state unreadable; relocked as a precaution");
    add(e);
}

// Each entry of one write carries what the device answered to its steps: a write whose relock went
// unanswered may have left the device unlocked, one whose payload went unanswered may be partly written.
void LogbookRecorder::configurationApplied(const ApplyDict &written, const WriteOutcome &outcome)
{
    // All entries of one write share this acknowledgement and step text, so each changed field
    // shows how the write as a whole went.
    const bool acknowledged = outcome.acknowledged();
    const QString detail = stepsText(outcome);
    const auto previous = known.find(serial());
    const auto now = named(written);
    std::vector<LogbookEntry> entries;
    // This local add shadows the member add and only collects entries. The member is reached
    // through this->add at the end, so one write is stored as one batch.
    const auto add = [&](LogbookEntry e) {
        e.detail = detail;
        entries.push_back(std::move(e));
    };
    if (previous == known.end()) {
        QStringList all;
        for (const auto &[key, value] : now)
            all << key + "=" + value;
        LogbookEntry e = entry(LogbookEntry::Write, QStringLiteral("Configuration"), acknowledged);
        e.newValue = all.join("; ");
        add(e);
    } else {
        const auto before = named(previous->second);
        bool changed = false;
        for (std::size_t i = 0; i < now.size(); ++i) {
            // An old value is taken only when the same key sits at the same index in both lists;
            // otherwise it is empty. For example, custom bounds present for the first time show an
            // empty old value.
            const QString old =
                i < before.size() && before[i].first == now[i].first ? before[i].second : QString();
            // Example: Unit formatted as 1 before and 2 now yields one Write entry for Unit with
            // old 1 and new 2. Unchanged fields produce nothing.
            if (old == now[i].second)
                continue;
            LogbookEntry e = entry(LogbookEntry::Write, now[i].first, acknowledged);
            e.oldValue = old;
            e.newValue = now[i].second;
            add(e);
            changed = true;
        }
        // The write happened all the same.
        if (!changed) {
            LogbookEntry e = entry(LogbookEntry::Write, QStringLiteral("Configuration"), acknowledged);
            e.newValue = QStringLiteral("no value changed");
            add(e);
        }
    }
    this->add(std::move(entries));
    // The written values become the baseline for the next comparison, whether or not the device
    // acknowledged them or the logbook stored the entries.
    known[serial()] = written;
}

void LogbookRecorder::calibrationWritten(int code4mA, int code20mA, bool acknowledged)
{
    LogbookEntry e =
        entry(LogbookEntry::Calibration, QStringLiteral("4-20 mA calibration codes"), acknowledged);
    e.newValue = QStringLiteral("%1 / %2").arg(code4mA).arg(code20mA);
    add(e);
}

void LogbookRecorder::clockSet(const QDateTime &time, bool acknowledged)
{
    LogbookEntry e = entry(LogbookEntry::Clock, QStringLiteral("Device clock"), acknowledged);
    e.newValue = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    add(e);
}

void LogbookRecorder::boostStarted(bool acknowledged)
{
    add(entry(LogbookEntry::Boost, QStringLiteral("Sensor boost"), acknowledged));
}

void LogbookRecorder::sensorCommandSent(SensorCommand command, double molPercent, bool acknowledged)
{
    LogbookEntry e =
        entry(LogbookEntry::ZeroSpan, QString::fromLatin1(sensorCommandName(command)), acknowledged);
    // A NaN concentration means the command carries no value, so the entry just says sent.
    e.newValue =
        std::isnan(molPercent) ? QStringLiteral("sent") : NumberText::general6(molPercent) + " mol %";
    add(e);
}

void LogbookRecorder::validationOutputSet(bool on, bool acknowledged)
{
    LogbookEntry e = entry(LogbookEntry::Validation, QStringLiteral("Validation output"), acknowledged);
    e.newValue = on ? QStringLiteral("on") : QStringLiteral("off");
    add(e);
}

void LogbookRecorder::dacTestSet(int code, bool enable, bool acknowledged)
{
    LogbookEntry e = entry(LogbookEntry::Calibration, QStringLiteral("4-20 mA test"), acknowledged);
    e.newValue = enable ? QString::number(code) : QStringLiteral("off");
    add(e);
}
