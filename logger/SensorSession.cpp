/*
 * Runs one sensor's life cycle as a small state machine driven by Qt signals and a retry timer.
 * attempt opens the link and logs in inside a BackgroundJob, whose returned continuation calls
 * onLoggedIn or onFailed. Once logged in, the downloader and provider poll. Their stale-data or
 * link signals call onLost, which stops them, closes the link and goes to onFailed. onFailed logs
 * an outage once and starts the retry timer with a doubling delay. Fresh records from the client's
 * sink become JSON for the publisher, and each state change sends a status.
 */
#include "SensorSession.h"

#include "MqttPublisher.h"
#include "RecordJson.h"
#include "catalogue/Language.h"
#include "config/DeviceLogin.h"
#include "threading/BackgroundJob.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only the stale limit comes from the configuration; the other schedule fields keep their
// defaults.
DataDownloader::Schedule pollSchedule(const LoggerConfig &logger)
{
    DataDownloader::Schedule s;
    s.staleLimit = logger.staleLimit;
    return s;
}

} // namespace

SensorSession::SensorSession(const SensorConfig &sensorConfig, const LoggerConfig &loggerConfig,
                             Language &catalogue, Passwords sensorPasswords, MqttPublisher *mqttPublisher,
                             QObject *parent)
    : QObject(parent), sensor(sensorConfig), logger(loggerConfig), language(catalogue),
      passwords(std::move(sensorPasswords)), publisher(mqttPublisher), client(catalogue),
      downloader(client, pollSchedule(loggerConfig)), provider(client), events(sensorConfig.eventFile),
      retry(loggerConfig.retryMin)
{
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &SensorSession::attempt);
    connect(&downloader, &DataDownloader::stale_data_signal, this, [this] {
        // The count reported is staleLimit + 1: with staleLimit 20 the event reads "21 polls".
        onLost(QStringLiteral("no fresh answer for %1 polls; last record %2")
                   .arg(this->logger.staleLimit + 1)
                   .arg(lastFreshText()));
    });
    connect(&downloader, &DataDownloader::USB_signal, this,
            [this] { onLost(QStringLiteral("link lost; last record %1").arg(lastFreshText())); });
    client.setFreshRecordsSink(
        [this](const Records &r, const QString &date, const QString &time) { takeFresh(r, date, time); });
}

SensorSession::~SensorSession()
{
    stop();
}

void SensorSession::start()
{
    events.write(QStringLiteral("started"),
                 sensor.tcp ? sensor.host + ':' + sensor.port : sensor.serialDevice);
    attempt();
}

void SensorSession::stop()
{
    // Makes a second stop harmless, such as the destructor's after an explicit stop.
    if (state == State::Stopped)
        return;
    delete job; // waits for a connection attempt in progress
    retryTimer.stop();
    stopWorkers();
    // Buffered rows are flushed before the link closes. The event is written only when some rows
    // were diverted or lost.
    const MeasurementLogger::Flushed flushed = client.flushLog();
    if (!flushed.nothingLeft())
        events.write(QStringLiteral("rows diverted"), QStringLiteral("%1 rows to %2; %3 rows no file took")
                                                          .arg(flushed.divertedRows)
                                                          .arg(flushed.fallbackFiles.join(' '))
                                                          .arg(flushed.lostRows.size()));
    client.disconnect();
    publishStatus(QStringLiteral("offline"), {});
    events.write(QStringLiteral("stopped"));
    state = State::Stopped;
}

void SensorSession::attempt()
{
    state = State::Connecting;
    job = new BackgroundJob(
        [this]() -> BackgroundJob::Continuation {
            if (sensor.tcp) {
                client.connect_tcp(sensor.host, sensor.port);
                // Over TCP the unit is set after connecting; the serial connect takes it as an
                // argument.
                client.unit = sensor.unit;
            } else {
                client.connect(sensor.unit, sensor.serialDevice, sensor.baudrate);
            }
            if (!client.connected)
                return [this] { onFailed(QStringLiteral("cannot open the link")); };
            // The login waits up to verdictWait for the device's verdict. It yields either a
            // ConfigProblem or the access level.
            const auto outcome =
                DeviceLogin::login(client, passwords.gui, passwords.level, logger.verdictWait);
            if (const auto *problem = std::get_if<ConfigProblem>(&outcome)) {
                // The link is closed before reporting failure, so the next attempt starts from a
                // closed link.
                client.disconnect();
                // The reason text is built inside the job and captured by value for the
                // continuation.
                return [this, why = problem->text(language)] { onFailed(why); };
            }
            return [this, level = std::get<int>(outcome)] { onLoggedIn(level); };
        },
        this);
}

void SensorSession::onLoggedIn(int level)
{
    state = State::LoggedIn;
    // A successful login resets the back-off to its minimum.
    retry = logger.retryMin;
    // Logging is configured before the workers start, so the first rows use this sensor's file and
    // format.
    client.set_log_file_name(sensor.logFile);
    client.set_log_format(logger.comma);
    client.set_log_granularity(1);
    client.set_is_logging(true);
    client.set_password_OK(true);
    downloader.start();
    provider.start();
    // "outage end" is written only after an "outage start".
    if (inOutage)
        events.write(QStringLiteral("outage end"), QStringLiteral("logged in, access level %1").arg(level));
    inOutage = false;
    publishStatus(QStringLiteral("online"), QStringLiteral("access level %1").arg(level));
}

void SensorSession::onFailed(const QString &reason)
{
    // Repeated failures in one outage are logged and published once, but each one still schedules
    // another try.
    if (!inOutage) {
        events.write(QStringLiteral("outage start"), reason);
        publishStatus(QStringLiteral("outage"), reason);
    }
    inOutage = true;
    retryLater();
}

void SensorSession::onLost(const QString &reason)
{
    if (state != State::LoggedIn)
        return; // a report still on its way from the link just closed
    stopWorkers();
    client.disconnect();
    onFailed(reason);
}

void SensorSession::stopWorkers()
{
    downloader.stop();
    provider.stop();
    client.set_password_OK(false);
}

void SensorSession::retryLater()
{
    state = State::Waiting;
    // With retryMin 1000 and retryMax 60000, the waits are 1, 2, 4, 8, 16, 32, 60, 60 s.
    retryTimer.start(retry);
    retry = std::min(retry * 2, logger.retryMax);
}

void SensorSession::publishStatus(const QString &stateName, const QString &detail)
{
    // Without a publisher, statuses are not sent at all.
    if (!publisher)
        return;
    QJsonObject o{{QStringLiteral("state"), stateName},
                  {QStringLiteral("time"), EventLog::isoTime(QDateTime::currentDateTime())}};
    if (!detail.isEmpty())
        o.insert(QStringLiteral("detail"), detail);
    publisher->sensorStatus(sensor.name, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void SensorSession::takeFresh(const Records &records, const QString &date, const QString &time)
{
    const QDateTime at = RecordJson::rowTime(date, time);
    lastFreshMs = at.toMSecsSinceEpoch();
    if (publisher)
        publisher->record(sensor.name, RecordJson::payload(sensor.name, records, at));
}

QString SensorSession::lastFreshText() const
{
    const qint64 ms = lastFreshMs;
    // 0 means no fresh record has arrived yet.
    return ms == 0 ? QStringLiteral("none") : EventLog::isoTime(QDateTime::fromMSecsSinceEpoch(ms));
}
