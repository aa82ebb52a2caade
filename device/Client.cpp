/*
 * Client is the process-wide device session. connect and connect_tcp open a link that connectLink
 * installs under both locks. The settings form stages choices, which apply_config lays over the
 * configuration read from the device. Device operations run as protectedWrite sequences that
 * unlock, write and relock within one BusSession. getData polls by reading two input blocks under
 * the bus lock and publishes the decoded records into a shared buffer, and provideData takes them
 * from there for the logger and the boost button. Observers learn each operation's outcome through
 * notify().
 */
#include "Client.h"

#include "BusSession.h"
#include "LibModbusLink.h"
#include "PollDecoder.h"
#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "text/NumberText.h"
#include "threading/InMain.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <utility>

namespace {

// Each value must fit an unsigned 16-bit word; -1 or 70000, for example, throws EncodingError
// before any word of the list is returned.
Client::Words words(std::initializer_list<qint64> values)
{
    Client::Words out;
    for (const qint64 v : values) {
        if (v < 0 || v > 0xFFFF)
            throw EncodingError(QStringLiteral("%1 does not fit a register word").arg(v).toStdString());
        out.push_back(static_cast<Reg::Word>(v));
    }
    return out;
}

template <std::size_t N> Client::Words words(const std::array<Reg::Word, N> &block)
{
    return Client::Words(block.begin(), block.end());
}

} // namespace

Client &Client::instance()
{
    // Never destroyed: worker threads may still reach it while the process winds down.
    static Client *const client = new Client(Language::instance());
    return *client;
}

// monotonicNow starts as Clock::now and can be replaced through setMonotonicClock.
Client::Client(Language &catalogue, LogLimits logLimits)
    : compositionRange(Reg::textList(Reg::correlativeModelKeys)),
      hardwareEditionNames(catalogue.translate(Defines::hardwareModels)), language(catalogue),
      monotonicNow([] { return Clock::now(); }), pollTexts(catalogue), logger(catalogue, std::move(logLimits))
{
}

Client::~Client() = default;

QString Client::translate(const QString &key) const
{
    return language.translate(key);
}

// ---- Connection ------------------------------------------------------------------------------------------

void Client::connect(int unitId, const QString &portName, int baudrate)
{
    stale = 0;
    unit = unitId;
    port.set(portName);
    baud = baudrate;
    auto opened = LibModbusLink::rtu(portName, baudrate, responseTimeout);
    opened->watchWith(&linkDiagnostics, &traffic);
    opened->setWaits(lateAnswerLimit, deadlineMargin);
    if (!opened->isOpen())
        custom_print(QStringLiteral("Could not open %1: %2").arg(portName, opened->openError()));
    // The link is installed even when it failed to open; connectLink then leaves connected false,
    // so operations refuse with ConnectFirstText.
    connectLink(std::move(opened));
}

void Client::connect_tcp(const QString &host, const QString &portText)
{
    unit = Reg::DefaultUnit; // a unit found on an earlier link says nothing about this one
    auto opened = LibModbusLink::tcp(host, portText, responseTimeout);
    opened->watchWith(&linkDiagnostics, &traffic);
    opened->setWaits(lateAnswerLimit, deadlineMargin);
    if (!opened->isOpen())
        custom_print(
            QStringLiteral("Could not connect to %1:%2: %3").arg(host, portText, opened->openError()));
    connectLink(std::move(opened));
}

void Client::connectLink(std::unique_ptr<ModbusLink> opened)
{
    // Poll lock first, then bus lock, the same order getData and readPoll use, so the two cannot
    // deadlock and no poll straddles the swap of the link.
    std::lock_guard<std::mutex> poll(pollLock);
    std::lock_guard<std::mutex> bus(lock);
    const bool open = opened && opened->isOpen();
    link = std::move(opened);
    // Bumped for every link installed, including one that failed to open.
    ++generation;
    linkLostSeen = false;
    linkLostEvent = false;
    linkDown = false;
    stale = 0; // the stale polls of an earlier link must not count towards this one's logout
    linkDiagnostics.reset();
    // The last poll belonged to the old link, so the buffered records stay not fresh until the new
    // link has polled.
    buffer.update([](Acquired &a) { a.latestGood = false; });
    connected = open;
}

void Client::disconnect()
{
    // Returns at once when not connected, without taking the bus lock; otherwise the link is
    // closed under the lock, between transactions.
    if (!connected)
        return;
    std::lock_guard<std::mutex> bus(lock);
    if (link)
        link->close();
    connected = false;
}

// ---- Staged configuration --------------------------------------------------------------------------------

namespace {

// The count of a moving average as typed; nothing when it is not a register word.
std::optional<int> countFromText(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // For example, " 12 " gives 12, while "-1", "70000" or "abc" give nothing, and the staged
    // count stays as it was.
    if (!ok || n < 0 || n > 0xFFFF)
        return std::nullopt;
    return n;
}

std::optional<double> realFromText(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void printNotStaged(const char *what, const QString &text)
{
    custom_print(QStringLiteral("%1 \"%2\" is not valid; the device keeps its own").arg(what, text));
}

} // namespace

void Client::setUnitSelection(int position)
{
    // Positions count from 0 and device codes from 1: position 0 stages code 1.
    staged.unit = position + 1;
}

void Client::setReferenceConditionSelection(int position)
{
    staged.reference_condition = position + 1;
}

void Client::setMoving_AVG_Modbus(int state, const QString &count)
{
    staged.moving_avg_modbus = state;
    if (const auto n = countFromText(count))
        staged.moving_avg_number_modbus = *n;
    else
        printNotStaged("Modbus moving-average count", count);
}

void Client::setMoving_AVG_Analog(int state, const QString &count)
{
    staged.moving_avg_analog = state;
    if (const auto n = countFromText(count))
        staged.moving_avg_number_analog = *n;
    else
        printNotStaged("4-20 mA moving-average count", count);
}

int Client::modelCode(const QString &shownName) const
{
    // The first code in correlativeModelMatchOrder whose translated name equals the shown text
    // wins; a name that matches none stages 0.
    const auto match =
        std::find_if(Reg::correlativeModelMatchOrder.begin(), Reg::correlativeModelMatchOrder.end(),
                     [&](int code) { return translate(compositionRange[code]) == shownName; });
    return match == Reg::correlativeModelMatchOrder.end() ? 0 : *match;
}

void Client::setCompositionRangeSelection(const QString &shownName)
{
    staged.composition_range = modelCode(shownName);
}

void Client::setMNcalcSelection(int position)
{
    // Here the position itself is staged as the code, with no offset.
    staged.mn_model = position;
}

void Client::setAnalogOutputSelection(int codeMinusOne)
{
    staged.analog_output = codeMinusOne + 1;
}

void Client::setCustomAnalogBounds(bool on)
{
    // Turning bounds on stages nothing by itself, since only typed values do; turning them off
    // drops both chosen bounds, so over() writes no bounds.
    if (on)
        return;
    staged.custom_analog_min.reset();
    staged.custom_analog_max.reset();
}

void Client::setCustomAnalogMin(const QString &text)
{
    // Unparsable text is printed, and the bound staged earlier stays.
    if (const auto v = realFromText(text))
        staged.custom_analog_min = *v;
    else
        printNotStaged("Analog minimum", text);
}

void Client::setCustomAnalogMax(const QString &text)
{
    if (const auto v = realFromText(text))
        staged.custom_analog_max = *v;
    else
        printNotStaged("Analog maximum", text);
}

void Client::setAvgGranularitySelection(int seconds)
{
    staged.avg_granularity = seconds;
}

void Client::setModbusAddressSelection(int address)
{
    staged.modbus_address = address;
}

void Client::SetModbusSystemSerial(qint64 serial)
{
    staged.system_serial = serial;
}

void Client::stage(const ApplyChoices &choices)
{
    // Replaces every staged choice, so a field not chosen in `choices` is unchosen afterwards.
    staged = choices;
}

// ---- Device operations -----------------------------------------------------------------------------------

bool Client::requireConnection() const
{
    if (!connected)
        custom_print(translate("ConnectFirstText"));
    return connected;
}

bool Client::unlock(BusSession &bus)
{
    const Words password = level_password_words.get();
    // An empty password sends nothing and counts as a refused unlock.
    return !password.empty() && bus.write(Reg::Holding::AccessLock, password);
}

bool Client::relock(BusSession &bus)
{
    return bus.write(Reg::Holding::AccessLock, words(Reg::RelockWords));
}

WriteOutcome Client::protectedWrite(const char *unlockFailedKey, bool needsUnlock,
                                    const std::function<void(BusSession &)> &payload)
{
    BusSession bus(*this);
    return protectedWrite(bus, unlockFailedKey, needsUnlock, payload);
}

WriteOutcome Client::protectedWrite(BusSession &bus, const char *unlockFailedKey, bool needsUnlock,
                                    const std::function<void(BusSession &)> &payload)
{
    WriteOutcome outcome;
    // The unlock is always tried; the payload then runs if the unlock succeeded or if the
    // operation does not need it.
    outcome.unlocked = unlock(bus);
    if (!outcome.unlocked && unlockFailedKey)
        custom_print(translate(unlockFailedKey));
    if (outcome.unlocked || !needsUnlock) {
        // Failures are counted from here, so a failed unlock earlier in the same session does not
        // count against the payload.
        const int failedBefore = bus.failedWrites();
        try {
            payload(bus);
            outcome.payload = bus.failedWrites() == failedBefore;
        } catch (const std::exception &e) {
            // A throwing payload stops at that write and is printed; the relock below still runs.
            custom_print(e);
        }
    }
    // The relock is tried on every path, even after a refused unlock.
    outcome.relocked = relock(bus);
    return outcome;
}

bool Client::relock_now()
{
    BusSession bus(*this);
    return relock(bus);
}

void Client::printSteps(const WriteOutcome &outcome)
{
    const auto step = [this](bool good) { return translate(good ? "StepAcknowledged" : "StepNotAnswered"); };
    // After a refused unlock the payload step is reported as StepNotSent, whatever the payload
    // did.
    const QString payload = outcome.unlocked ? step(outcome.payload) : translate("StepNotSent");
    custom_print(
        keyText(language, "InfoWriteSteps", {step(outcome.unlocked), payload, step(outcome.relocked)}));
    if (!outcome.relocked)
        custom_print(translate("WarnMayBeUnlocked"));
}

void Client::setObserver(ClientObserver *newObserver)
{
    observer = newObserver;
}

void Client::notify(const std::function<void(ClientObserver &)> &tell)
{
    // The observer is read once, so the null check and the call use the same pointer.
    ClientObserver *const o = observer;
    if (!o)
        return;
    // An exception from the observer is printed here and never reaches the device operation.
    try {
        tell(*o);
    } catch (const std::exception &e) {
        custom_print(e);
    }
}

void Client::setTime(const QDateTime &t)
{
    if (!requireConnection())
        return;
    const bool acknowledged = writeTime(t);
    notify([&](ClientObserver &o) { o.clockSet(t, acknowledged); });
}

bool Client::writeTime(const QDateTime &t)
{
    // Not a protectedWrite: a refused unlock returns at once without a relock, and the result is
    // true only when the unlock, the date write and the relock were all answered.
    BusSession bus(*this);
    if (!unlock(bus)) {
        custom_print(translate("ErrWriteTimeDate"));
        return false;
    }
    const QDate d = t.date();
    const QTime h = t.time();
    // Six words from year to second, one each; a value outside a register word throws.
    if (!bus.write(Reg::Holding::DateTime,
                   words({d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second()})))
        custom_print(translate("ErrWriteTimeDate"));
    if (!relock(bus))
        custom_print(translate("ErrResetRegister"));
    return bus.failedWrites() == 0;
}

void Client::sensorCommand(Reg::Word command, const char *sentText)
{
    if (!requireConnection())
        return;
    // needsUnlock is false, so the command goes out even when the unlock is refused.
    const bool acknowledged = protectedWrite(nullptr, false, [&](BusSession &bus) {
                                  bus.write(Reg::Holding::SensorCommand, {command});
                                  if (sentText)
                                      custom_print(sentText);
                              }).acknowledged();
    // NaN marks a zero command, which carries no concentration.
    notifySensorCommand(command, std::numeric_limits<double>::quiet_NaN(), acknowledged);
}

void Client::notifySensorCommand(Reg::Word command, double molPercent, bool acknowledged)
{
    using C = ClientObserver::SensorCommand;
    // Any command other than the first three maps to SpanCH4.
    const C which = command == Reg::SensorCommand::ZeroCO2   ? C::ZeroCO2
                    : command == Reg::SensorCommand::SpanCO2 ? C::SpanCO2
                    : command == Reg::SensorCommand::ZeroCH4 ? C::ZeroCH4
                                                             : C::SpanCH4;
    notify([&](ClientObserver &o) { o.sensorCommandSent(which, molPercent, acknowledged); });
}

void Client::span(double molPercent, Reg::Word command, const char *sentText)
{
    if (!requireConnection())
        return;
    const bool acknowledged = protectedWrite(nullptr, false, [&](BusSession &bus) {
                                  const Words concentration = words(Reg::holdingWords(molPercent));
                                  bus.write(Reg::Holding::SpanConcentration, concentration);
                                  // These sleeps happen while the session holds the bus lock, so
                                  // the poll and every other operation wait for the whole span
                                  // sequence.
                                  std::this_thread::sleep_for(spanWait);
                                  bus.write(Reg::Holding::SpanConcentration, concentration);
                                  std::this_thread::sleep_for(spanWait);
                                  bus.write(Reg::Holding::SensorCommand, {command});
                                  if (sentText)
                                      custom_print(sentText);
                              }).acknowledged();
    notifySensorCommand(command, molPercent, acknowledged);
}

void Client::zero_CO2_sensor()
{
    sensorCommand(Reg::SensorCommand::ZeroCO2, "Sent zero CO2 command");
}

void Client::span_CO2_sensor(double molPercent)
{
    span(molPercent, Reg::SensorCommand::SpanCO2, "Sent span CO2 command");
}

void Client::zero_CH4_sensor()
{
    sensorCommand(Reg::SensorCommand::ZeroCH4, nullptr);
}

void Client::span_CH4_sensor(double molPercent)
{
    span(molPercent, Reg::SensorCommand::SpanCH4, nullptr);
}

Client::ApplyResult Client::apply_config(const HeldConfiguration &readHeld)
{
    // Not connected gives an empty result, and no observer is told.
    if (!requireConnection())
        return {};
    custom_print(translate("InfoApplyConfig"));
    ApplyDict a;
    ApplyResult result;
    {
        // One session holds the bus from the held read, through the write, to the read-back, so no
        // poll or other operation reaches the device in between.
        BusSession bus(*this);
        const std::optional<ApplyDict> held = readHeld(bus);
        // Without the held configuration nothing is written, since the unchosen fields could not
        // go back as the device has them.
        if (!held) {
            custom_print(translate("ErrConfigNotWritten"));
            return {};
        }
        // For example, with only the unit chosen as 2 and the device holding unit 1 and reference
        // 3, the write sends unit 2 and sends reference 3 back unchanged.
        a = staged.over(*held);
        result.write = protectedWrite(bus, "ErrWriteConfig", true,
                                      [&](BusSession &session) { writeConfiguration(session, a); });
        printSteps(*result.write);
        // The read-back happens only after an acknowledged write; taken stays false otherwise.
        result.taken = result.write->acknowledged() && readBack(bus, readHeld, a);
    }
    // The observer is told after the session has closed, so it never runs while the bus lock is
    // held.
    notify([&](ClientObserver &o) { o.configurationApplied(a, *result.write); });
    return result;
}

void Client::writeConfiguration(BusSession &bus, const ApplyDict &a)
{
    namespace H = Reg::Holding;
    // Unit and reference condition go as one two-word write, and the four moving-average words
    // likewise.
    bus.write(H::Unit, words({a.unit, a.reference_condition}));
    bus.write(H::ModbusMovingAverage, words({a.moving_avg_modbus, a.moving_avg_number_modbus,
                                             a.moving_avg_analog, a.moving_avg_number_analog}));
    bus.write(H::CorrelativeModel, words({a.composition_range}));
    bus.write(H::MNModel, words({a.mn_model}));
    bus.write(H::AnalogOutputParameter, words({a.analog_output}));
    bus.write(H::AvgGranularity, words(Reg::holdingWords(a.avg_granularity)));
    bus.write(H::SystemSerial, words(Reg::holdingWordsUnsigned(a.system_serial)));
    bus.write(H::ModbusAddress, words({a.modbus_address}));
    if (a.custom_analog_bound) {
        custom_print(translate("InfoSetAnalogBounds"));
        bus.write(H::Custom4mA, words(Reg::holdingWords(a.custom_analog_min)));
        bus.write(H::Custom20mA, words(Reg::holdingWords(a.custom_analog_max)));
    }
}

// The device answers at a new address only from the next request on, so a moved device is not read.
bool Client::readBack(BusSession &bus, const HeldConfiguration &readHeld, const ApplyDict &written)
{
    // For example, a client at unit 18 that wrote address 5 returns false without a read.
    if (written.modbus_address != unit) {
        custom_print(QStringLiteral("The device moves to Modbus address %1; not read back here")
                         .arg(written.modbus_address));
        return false;
    }
    const std::optional<ApplyDict> after = readHeld(bus);
    // Only the staged choices are compared, not the whole written block, so only fields the user
    // chose can be reported as not taken.
    const QStringList notTaken = after ? staged.notTaken(*after) : QStringList{};
    if (after && notTaken.isEmpty())
        return true;
    custom_print(after
                     ? QStringLiteral("Not taken by the device: %1").arg(notTaken.join(QStringLiteral(", ")))
                     : QStringLiteral("The configuration could not be read back"));
    return false;
}

std::optional<WriteOutcome> Client::set_DAC_calibration(int code4mA, int code20mA)
{
    // nullopt means nothing was attempted, which the caller can tell apart from an outcome with
    // failed steps.
    if (!requireConnection())
        return std::nullopt;
    custom_print(translate("InfoApplyDACCalibration"));
    const WriteOutcome outcome = protectedWrite("ErrWriteDACCalibration", true, [&](BusSession &bus) {
        // Both DAC codes go in one two-word write starting at DAC4mA.
        bus.write(Reg::Holding::DAC4mA, words({code4mA, code20mA}));
    });
    notify([&](ClientObserver &o) { o.calibrationWritten(code4mA, code20mA, outcome.acknowledged()); });
    return outcome;
}

bool Client::set_DAC_test_code(int code, bool enable)
{
    if (!requireConnection())
        return false;
    bool flagTaken = false;
    const bool acknowledged =
        protectedWrite("ErrWriteDACOverwrite", true, [&](BusSession &bus) {
            custom_print(translate(enable ? "InfoStartAnalogTest" : "InfoStoppedAnalogTest"));
            // The method returns this flag write's result alone, not the outcome of the whole
            // operation.
            flagTaken = bus.write(Reg::Holding::DACTestEnable, {enable ? Reg::On : Reg::Off});
            bus.write(Reg::Holding::DACTestCode, words({code}));
        }).acknowledged();
    notify([&](ClientObserver &o) { o.dacTestSet(code, enable, acknowledged); });
    return flagTaken;
}

void Client::boost()
{
    const bool boosting = get_sensor_boosting();
    if (!requireConnection())
        return;
    if (boosting) {
        custom_print(translate("WarnAlreadyBoosting"));
        return;
    }
    const bool acknowledged = protectedWrite("ErrWriteBoost", true, [&](BusSession &bus) {
                                  bus.write(Reg::Holding::Boost, {Reg::On});
                                  // Stamped inside the payload, while the bus lock is held, with
                                  // the replaceable clock that boostButtonText also reads.
                                  boostStart.set(monotonicNow.get()());
                              }).acknowledged();
    notify([&](ClientObserver &o) { o.boostStarted(acknowledged); });
}

void Client::set_validation_output(bool on)
{
    if (!requireConnection())
        return;
    const bool acknowledged = protectedWrite(nullptr, false, [&](BusSession &bus) {
                                  bus.write(Reg::Holding::ValidationOutput, {on ? Reg::On : Reg::Off});
                              }).acknowledged();
    notify([&](ClientObserver &o) { o.validationOutputSet(on, acknowledged); });
}

// ---- Boost and DAC buttons -------------------------------------------------------------------------------

void Client::attachBoostButton(InMain *mainThread, ButtonTextSetter setText)
{
    boostButton.set(BoostButton{mainThread, std::move(setText)});
}

void Client::attachDACButton(QObject *button)
{
    // Held as a QPointer, so dacButton() gives null once the button object has been destroyed.
    dacButtonRef.set(QPointer<QObject>(button));
}

QObject *Client::dacButton() const
{
    return dacButtonRef.get().data();
}

void Client::setMonotonicClock(std::function<Clock::time_point()> now)
{
    monotonicNow.set(std::move(now));
}

QString Client::boostButtonText() const
{
    if (!get_sensor_boosting())
        return translate("Boost5Min");
    const std::optional<Clock::time_point> start = boostStart.get();
    if (start) {
        // For example, 12.3 s into a 300 s boost the remaining time is 287.7 and is shown with one
        // decimal; a negative remainder, or no recorded start, falls back to the plain boosting
        // text.
        const std::chrono::duration<double> elapsed = monotonicNow.get()() - *start;
        const double remaining = std::chrono::duration<double>(BoostDuration).count() - elapsed.count();
        if (remaining >= 0.0)
            return keyText(language, "InfoBoostingSeconds", {QString::number(remaining, 'f', 1)});
    }
    return translate("InfoBoosting");
}

void Client::front_action()
{
    // The text is built before the button's lock is taken, so the translation and the clock reads
    // happen outside it.
    const QString text = boostButtonText();
    // Handed over under the button's lock: a page that detaches its button waits for a hand-over in
    // progress, so its dispatcher is never used once the page has gone.
    boostButton.with([&text](const BoostButton &button) {
        if (button.mainThread && button.setText)
            button.mainThread->call([setText = button.setText, text] { setText(text); });
    });
}

// ---- Acquisition -----------------------------------------------------------------------------------------

int Client::getData(const QString &, const QString &)
{
    // While a scan runs the stale count is returned unchanged, so the probes' time-outs never push
    // it towards a logout.
    if (!connected || address_scans > 0)
        return stale;
    // pollLock keeps connectLink from swapping the link between this poll's read and its
    // publication.
    std::lock_guard<std::mutex> poll(pollLock);
    Words regs(Reg::InputCount, 0);
    const PollRead read = readPoll(regs);
    // A Disconnected read returns the count unchanged; only a Failed read adds a stale poll.
    if (read != PollRead::Done)
        return read == PollRead::Failed ? stalePoll() : stale.load();
    // Decoded and published off the bus: a device operation waits for the two reads only.
    const bool validation = get_validation_running();
    try {
        const PollDecoder::Result decoded = PollDecoder(*this, regs.data()).run(validation);
        // Settings are published only when the decoder produced some, so an empty list leaves the
        // last snapshot in place.
        publish(decoded.records, decoded.settings.empty() ? nullptr : &decoded.settings);
    } catch (const std::exception &e) {
        custom_print(QStringLiteral("Could not decode the poll: %1").arg(QString::fromLocal8Bit(e.what())));
        // A decoding error counts as a stale poll, the same as a failed read.
        return stalePoll();
    }
    linkDiagnostics.polled(true);
    stale = 0;
    return stale;
}

Client::PollRead Client::readPoll(Words &regs)
{
    BusSession bus(*this);
    // Checked again under the bus lock, since disconnect() may have run between getData's test and
    // this point.
    if (!connected)
        return PollRead::Disconnected;
    const auto readBlock = [&](int block) {
        Words words;
        const int count = Reg::pollReadCount(block);
        const ModbusLink::Result r = bus.readInputRegisters(Reg::pollReadStart(block), count, words);
        noteLinkState(r);
        // A short answer counts as a failure even when the link reported success.
        if (!r.ok() || words.size() != std::size_t(count))
            return false;
        // Each block lands at its own start within regs, so regs is indexed by the same offsets
        // the reads use.
        std::copy(words.begin(), words.end(), regs.begin() + Reg::pollReadStart(block));
        return true;
    };
    // A failed first block makes the poll stale already; reading the second would only add a time-out.
    return readBlock(0) && readBlock(1) ? PollRead::Done : PollRead::Failed;
}

void Client::noteLinkState(const ModbusLink::Result &r)
{
    // linkDown holds the previous result, so "Link lost" and "Link open again" print once per
    // change rather than once per poll.
    const bool lost = r.outcome == ModbusLink::Outcome::LinkLost;
    if (lost && !linkDown)
        custom_print(QStringLiteral("Link lost: %1").arg(r.error));
    else if (!lost && linkDown)
        custom_print(QStringLiteral("Link open again"));
    linkDown = lost;
    // A link that reconnects gets the stale allowance to come back (DataDownloader).
    if (lost && !linkLostSeen && !(link && link->reconnects())) {
        // linkLostSeen lets the event fire once per link; connectLink clears both flags for the
        // next link.
        linkLostSeen = true;
        linkLostEvent = true;
    }
}

int Client::stalePoll()
{
    // Marks the buffer not fresh, so provideData treats nothing as new until a good poll arrives.
    buffer.update([](Acquired &a) { a.latestGood = false; });
    linkDiagnostics.polled(false);
    // Each failed poll adds one; only a good poll or a new link resets the count.
    ++stale;
    custom_print(translate("WarnStaleData"));
    return stale;
}

void Client::publish(const Records &records, const SettingsList *snapshot)
{
    if (snapshot) {
        settings_list.set(*snapshot);
        settings_refreshed = true;
    }
    Records previous;
    buffer.update([&](Acquired &a) {
        a.latestGood = true;
        // An empty data or parameter dictionary still marks the buffer good, but keeps the
        // previous records and does not advance the count.
        if (records.DataDict->isEmpty() || records.ParamDict->isEmpty())
            return;
        ++a.goodPolls;
        previous = std::exchange(a.records, records); // released outside the buffer lock
    });
}

LogSettings Client::logSettings() const
{
    LogSettings s;
    s.logging = get_is_logging();
    s.identityOk = get_password_OK();
    s.granularity = get_log_granularity();
    s.validation = get_validation_running();
    s.fileName = get_log_file_name();
    s.comma = get_log_format();
    return s;
}

Records Client::provideData(const QString &date, const QString &time)
{
    const Acquired latest = buffer.get();
    // Fresh means a good poll arrived since the previous pass: counts of 7 then 7 give false, and
    // 7 then 8 give true.
    const bool fresh = latest.latestGood && latest.goodPolls != lastPassPoll;
    lastPassPoll = latest.goodPolls;
    // The logger takes every pass, fresh or not, with the latest records.
    logger.step(latest.records, fresh, date, time, logSettings());
    if (fresh && freshSink)
        freshSink(latest.records, date, time);
    // Every pass refreshes the boost button's text, so its countdown advances with the passes.
    front_action();
    return latest.records;
}

bool Client::busFree()
{
    // Reports only whether the lock was free at that moment; another thread may take it right
    // after.
    if (!lock.try_lock())
        return false;
    lock.unlock();
    return true;
}
