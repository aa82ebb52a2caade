#pragma once
// The one object that talks to the device. It owns the Modbus link and the bus lock, performs every
// protected write, stages the configuration until Apply, decodes the once-a-second poll into records
// and hands them, through the logging step, to the output page.
//
// Threads: device operations and setters run in the GUI thread, getData in the polling thread,
// provideData in the distribution thread. Invariants: every Modbus transaction is made while holding
// `lock` (the bus lock, not recursive; a holder keeps it for its whole sequence and never calls another
// operation that takes it); a thread holding the bus lock takes at most one value lock at a time, and
// no thread takes the bus lock while it holds a value lock. Published records are never changed.
#include "ApplyChoices.h"
#include "ClientObserver.h"
#include "LinkDiagnostics.h"
#include "MeasurementLogger.h"
#include "ModbusLink.h"
#include "Records.h"
#include "SettingsList.h"
#include "TrafficMonitor.h"
#include "TranslationCache.h"
#include "WriteOutcome.h"
#include "registers/RegisterMap.h"
#include "threading/Guarded.h"

#include "catalogue/LinkStatus.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class InMain;
class Language;

class Client : public LinkStatus
{
public:
    using Words = ModbusLink::Words;
    using Clock = std::chrono::steady_clock;
    using ButtonTextSetter = std::function<void(const QString &)>;

    static constexpr int DefaultBaudrate = 19200;
    static constexpr int InitialAuthorizationLevel = 111;
    static constexpr std::chrono::seconds BoostDuration{300};

    // The process's client; the first call creates it with the process's catalogue.
    static Client &instance();
    // A private client (tests, benchmarks); the process's one is instance().
    explicit Client(Language &language, LogLimits logLimits = {});
    ~Client() override;
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // ---- Connection --------------------------------------------------------------------------------------
    void connect(int unit, const QString &port, int baudrate = DefaultBaudrate);
    void connect_tcp(const QString &host, const QString &port);
    // Installs an opened link; connect and connect_tcp end here, tests pass their own link.
    void connectLink(std::unique_ptr<ModbusLink> link);
    void disconnect();
    bool isConnected() const override { return connected; }

    std::atomic<bool> connected{false};
    std::atomic<int> unit{Reg::DefaultUnit};
    // True when no bus session is open now: for checks that a notification or an operation's end
    // leaves the bus to others.
    bool busFree();

    // What the current link has been through, from its connect (each connect starts them afresh), and
    // its frames while the traffic monitor is open. Thread-safe.
    LinkDiagnostics linkDiagnostics;
    TrafficMonitor traffic;

    // The response time-out of the links that connect and connect_tcp open (tests shorten it).
    static constexpr std::chrono::milliseconds DefaultResponseTimeout{350};
    std::chrono::milliseconds responseTimeout{DefaultResponseTimeout};
    // Their late-answer limit (RTU) and deadline margin (tests shorten them).
    std::chrono::milliseconds lateAnswerLimit{1500};
    std::chrono::milliseconds deadlineMargin{500};

    QString portName() const { return port.get(); }
    int baudrate() const { return baud; }

    // ---- Login state (written by the connection frame) ---------------------------------------------------
    Guarded<Words> level_password_words; // sent by every unlock write
    Guarded<Words> gui_password_words;
    std::atomic<int> authorization_level{InitialAuthorizationLevel};
    Guarded<QString> raw_GUI_password{QStringLiteral(" ")};
    Guarded<QString> raw_level0_password{QStringLiteral(" ")};

    // ---- Shared state, each value behind its own lock ----------------------------------------------------
    bool get_validation_running() const { return validation_running.get(); }
    void set_validation_running(bool on) { validation_running.set(on); }
    QString get_Onx_serial_number() const { return onx_serial_number.get(); }
    void set_Onx_serial_number(const QString &serial) { onx_serial_number.set(serial); }
    bool get_password_OK() const { return password_OK.get(); }
    void set_password_OK(bool ok) { password_OK.set(ok); }
    // Empty until a poll has read the password result ("Not assigned").
    std::optional<int> get_Onx_password_result() const { return onx_password_result.get(); }
    void set_Onx_password_result(std::optional<int> result) { onx_password_result.set(result); }
    // Empty until the first snapshot after a login.
    SettingsList get_settings_list() const { return settings_list.get(); }
    // Drops the snapshot and clears settings_refreshed, so that the next accepted poll takes a fresh one.
    // Call while holding the bus lock, so that no poll falls in between.
    void forget_settings_list()
    {
        settings_list.set({});
        settings_refreshed = false;
    }
    bool get_sensor_boosting() const { return sensor_boosting.get(); }
    void set_sensor_boosting(bool on) { sensor_boosting.set(on); }
    QString get_log_file_name() const { return log_file_name.get(); }
    void set_log_file_name(const QString &name) { log_file_name.set(name); }
    bool get_log_format() const { return log_format.get(); } // true: comma format
    void set_log_format(bool comma) { log_format.set(comma); }
    int get_log_granularity() const { return log_granularity.get(); }
    void set_log_granularity(int seconds) { log_granularity.set(seconds); }
    bool get_is_logging() const { return is_logging.get(); }
    void set_is_logging(bool on) { is_logging.set(on); }
    QString get_board_serial() const { return board_serial.get(); }
    QString get_TCD_sensor_id() const { return tcd_sensor_id.get(); }

    std::atomic<bool> settings_refreshed{false};
    std::atomic<bool> reset_graph{false};
    std::atomic<bool> CO2Zeroed{false};
    std::atomic<bool> CO2Spanned{false};
    std::atomic<bool> CH4Zeroed{false};
    std::atomic<bool> CH4Spanned{false};

    // ---- Fixed lists -------------------------------------------------------------------------------------
    const QStringList compositionRange;     // correlative model keys, index = code
    const QStringList hardwareEditionNames; // translated once, at construction

    // ---- Staged configuration (GUI thread) ---------------------------------------------------------------
    // The user's choices since the last forget_choices; apply_config lays them over the device's values.
    const ApplyChoices &apply_dict() const { return staged; }
    // Called at every login and logout: choices never outlive the login they were made in.
    void forget_choices() { staged = {}; }
    void setUnitSelection(int position);
    void setReferenceConditionSelection(int position);
    // A count text that is not a whole number from 0 to 65535 keeps the previous count, with a message.
    void setMoving_AVG_Modbus(int state, const QString &count);
    void setMoving_AVG_Analog(int state, const QString &count);
    void setCompositionRangeSelection(const QString &shownName);
    // The code of a correlative model as the form shows its name; Arvo's code 0 when no other matches.
    int modelCode(const QString &shownName) const;
    void setMNcalcSelection(int position);
    void setAnalogOutputSelection(int codeMinusOne);
    void setCustomAnalogBounds(bool on);
    // A bound text that is not a number keeps the previous bound, with a message.
    void setCustomAnalogMin(const QString &text);
    void setCustomAnalogMax(const QString &text);
    void setAvgGranularitySelection(int seconds);
    void setModbusAddressSelection(int address);
    void SetModbusSystemSerial(qint64 serial);
    // Stages a set of choices at once (restoring a saved configuration).
    void stage(const ApplyChoices &choices);

    // ---- Device operations (GUI thread; each holds the bus lock for its whole sequence) ------------------
    void setTime(const QDateTime &t);
    void zero_CO2_sensor();
    void span_CO2_sensor(double molPercent);
    void zero_CH4_sensor();
    void span_CH4_sensor(double molPercent);
    // Reads what the device holds now, inside the caller's bus session; nothing when it cannot be read.
    using HeldConfiguration = std::function<std::optional<ApplyDict>(class BusSession &)>;
    struct ApplyResult
    {
        std::optional<WriteOutcome> write; // none: nothing was sent (no connection, or the read failed)
        bool taken = false;                // acknowledged, and every choice reads back
    };
    // Under one bus session: reads the device's configuration, writes it with the staged choices laid
    // over it in one protected write, and reads it back. Nothing is written when the first read fails.
    // The console says what the device answered to each step of the write.
    ApplyResult apply_config(const HeldConfiguration &readHeld);
    // One relock write in a bus session of its own, on the link as it is now (a lost TCP link is remade
    // by the attempt): a second chance for a protected write whose relock went unanswered.
    bool relock_now();
    // What the device answered to each step; none when nothing was sent.
    std::optional<WriteOutcome> set_DAC_calibration(int code4mA, int code20mA);
    // True when the device took the test flag (the 4-20 mA loop's release must be known to have happened).
    bool set_DAC_test_code(int code, bool enable = true);
    void boost();
    // Starts (true) or stops the validation output; the three write results are not examined.
    void set_validation_output(bool on);

    // Told after every device operation above, in the thread that ran it; null for none. Not owned; set
    // before the operations run and cleared before the observer goes away.
    void setObserver(ClientObserver *observer);

    // The pause after each span concentration write (tests shorten it).
    std::chrono::milliseconds spanWait{500};

    // ---- Boost and DAC buttons ---------------------------------------------------------------------------

    // The page hands over how to set its boost button's text; front_action calls it in the main thread
    // through `mainThread`. The setter must guard its own widget (for instance with a QPointer). Attaching
    // none detaches; once that returns, the old dispatcher is no longer used.
    void attachBoostButton(InMain *mainThread, ButtonTextSetter setText);
    // Only kept for the page that handed it over.
    void attachDACButton(QObject *button);
    QObject *dacButton() const;
    // Once a second from the distribution pass: refreshes the boost button's text.
    void front_action();
    // The text front_action shows for the current state.
    QString boostButtonText() const;
    // Replaces the monotonic clock of the boost countdown (tests).
    void setMonotonicClock(std::function<Clock::time_point()> now);

    // ---- Acquisition -------------------------------------------------------------------------------------
    // One poll: reads the 200 input registers, decodes them, publishes the records; returns the stale
    // count. A poll whose reads fail or whose registers do not decode is stale.
    int getData(const QString &date = {}, const QString &time = {});
    enum class PollRead
    {
        Done,
        Failed,
        Disconnected // while waiting for the bus
    };
    // The part of a poll that holds the bus: the two reads into `regs` (input registers 0 to 199).
    PollRead readPoll(ModbusLink::Words &regs);
    // One distribution pass: the latest records, after the logging step and the boost button update.
    // The logging step gets them as fresh only when the latest poll was good and no earlier pass had
    // them, so a frozen buffer never becomes a log row.
    Records provideData(const QString &date, const QString &time);
    // Handed each pass's records when they are fresh (as the logging step takes them), in the distribution
    // thread, after the logging step. Set while no distribution pass runs.
    using FreshRecordsSink = std::function<void(const Records &, const QString &date, const QString &time)>;
    void setFreshRecordsSink(FreshRecordsSink sink) { freshSink = std::move(sink); }
    // At close, once no distribution pass runs any more: leaves no log row waiting in memory.
    MeasurementLogger::Flushed flushLog() { return logger.flush(); }
    Records latestRecords() const { return buffer.get().records; }
    int staleCount() const { return stale; }
    // Address scans in progress; while there is one the data poll stays off the bus and its stale
    // count rests (the scan may spend minutes at units where nothing answers).
    std::atomic<int> address_scans{0};
    // True once per connection, after a poll found the link gone and could not reopen it; never for a
    // link that reconnects (TCP), which is retried at every poll instead.
    bool take_link_lost() { return linkLostEvent.exchange(false); }
    // The latest poll found the link gone and could not reopen it.
    bool link_down() const { return linkDown; }
    // Numbers the links: every connect installs a new one, so a report about a link can tell whether
    // that link is still the current one.
    quint64 linkGeneration() const { return generation; }

private:
    friend class BusSession;
    friend class PollDecoder;

    std::mutex lock; // the bus lock; taken only through BusSession

    bool requireConnection() const;
    bool unlock(class BusSession &bus);
    bool relock(class BusSession &bus);
    // Under the bus lock: unlock, the payload (skipped after a failed unlock when `needsUnlock`), relock;
    // a failure raised by the payload is printed and the relock still written.
    WriteOutcome protectedWrite(const char *unlockFailedKey, bool needsUnlock,
                                const std::function<void(class BusSession &)> &payload);
    WriteOutcome protectedWrite(class BusSession &bus, const char *unlockFailedKey, bool needsUnlock,
                                const std::function<void(class BusSession &)> &payload);
    void printSteps(const WriteOutcome &outcome);
    void writeConfiguration(class BusSession &bus, const ApplyDict &a);
    bool readBack(class BusSession &bus, const HeldConfiguration &readHeld, const ApplyDict &written);
    bool writeTime(const QDateTime &t);
    void notify(const std::function<void(ClientObserver &)> &tell);
    void notifySensorCommand(Reg::Word command, double molPercent, bool acknowledged);
    void span(double molPercent, Reg::Word command, const char *sentText);
    void sensorCommand(Reg::Word command, const char *sentText);
    void publish(const Records &records, const SettingsList *snapshot);
    int stalePoll();
    void noteLinkState(const ModbusLink::Result &r);
    QString translate(const QString &key) const;
    LogSettings logSettings() const;

    Language &language;
    ApplyChoices staged;

    std::atomic<ClientObserver *> observer{nullptr};
    std::unique_ptr<ModbusLink> link; // guarded by the bus lock
    // Held for a whole poll, decode included, and by a new link: a poll's decode never publishes into
    // the next link's session. Taken before the bus lock.
    std::mutex pollLock;
    Guarded<QString> port;
    std::atomic<int> baud{DefaultBaudrate};
    std::atomic<int> stale{0};
    std::atomic<bool> linkLostEvent{false};
    std::atomic<bool> linkDown{false};
    std::atomic<quint64> generation{0};
    bool linkLostSeen = false; // guarded by the bus lock

    Guarded<bool> validation_running{false};
    Guarded<QString> onx_serial_number{QStringLiteral("Not assigned")};
    Guarded<bool> password_OK{false};
    Guarded<std::optional<int>> onx_password_result;
    Guarded<SettingsList> settings_list;
    Guarded<bool> sensor_boosting{false};
    Guarded<QString> log_file_name;
    Guarded<bool> log_format{true};
    Guarded<int> log_granularity{1};
    Guarded<bool> is_logging{false};
    Guarded<QString> board_serial;
    Guarded<QString> tcd_sensor_id;
    struct Acquired
    {
        Records records;
        quint64 goodPolls = 0;   // numbers the records: a pass can tell whether it has had them
        bool latestGood = false; // the latest poll was complete and decoded
    };
    Guarded<Acquired> buffer;
    quint64 lastPassPoll = 0; // distribution thread only: the poll the previous pass had
    FreshRecordsSink freshSink;

    Guarded<std::optional<Clock::time_point>> boostStart;
    Guarded<std::function<Clock::time_point()>> monotonicNow;
    struct BoostButton
    {
        InMain *mainThread = nullptr;
        ButtonTextSetter setText;
    };
    Guarded<BoostButton> boostButton;
    Guarded<QPointer<QObject>> dacButtonRef;

    TranslationCache pollTexts; // guarded by the bus lock
    MeasurementLogger logger;   // distribution thread only
};
