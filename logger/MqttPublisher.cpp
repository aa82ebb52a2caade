/*
 * Publishes on a thread of its own, which runs connect, send and loop. Once the broker has
 * accepted the connection, each pass sends pending statuses, then publishes stored records up to
 * Window in flight. mosquitto_loop then does the network I/O and calls onConnect, onDisconnect and
 * onPublish on this same thread, and takeAcks removes the acknowledged prefix from the store. A
 * loop error or a refusal drops the connection, resets the in-flight state, marks every status
 * unsent and backs off with doubling waits. stop clears running, wakes a back-off pause and joins;
 * run then says goodbye when connected.
 */
#include "MqttPublisher.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace {

// Records offered to the broker before their acknowledgements (libmosquitto's own default window).
constexpr std::size_t Window = 20;
// QoS 1 is at-least-once delivery: a record may reach the broker twice, but it is not dropped
// while it waits in the store.
constexpr int Qos = 1;
// Each loop pass blocks at most this long, so new records and stop are noticed within about that
// time.
constexpr int LoopTimeoutMs = 50;
constexpr auto GoodbyeWait = std::chrono::seconds(2);

// The user pointer given to mosquitto_new is this publisher, so the C callbacks reach its members.
MqttPublisher &self(void *user)
{
    return *static_cast<MqttPublisher *>(user);
}

} // namespace

MqttPublisher::MqttPublisher(const MqttConfig &brokerConfig, const QString &givenLoggerName,
                             std::optional<QString> brokerPassword, MessageStore &spool,
                             const EventLog &eventLog)
    : config(brokerConfig), loggerName(givenLoggerName), password(std::move(brokerPassword)), store(spool),
      events(eventLog), retry(brokerConfig.retryMin)
{
}

MqttPublisher::~MqttPublisher()
{
    if (thread.joinable())
        stop();
}

QByteArray MqttPublisher::recordTopic(const QString &sensor) const
{
    return (config.prefix + '/' + sensor + QStringLiteral("/record")).toUtf8();
}

QByteArray MqttPublisher::statusTopic(const QString &sensor) const
{
    return (config.prefix + '/' + sensor + QStringLiteral("/status")).toUtf8();
}

QByteArray MqttPublisher::loggerTopic() const
{
    return (config.prefix + QStringLiteral("/logger/") + loggerName + QStringLiteral("/status")).toUtf8();
}

QByteArray MqttPublisher::loggerStatus(bool online)
{
    QJsonObject o{{QStringLiteral("state"), online ? QStringLiteral("online") : QStringLiteral("offline")}};
    if (online)
        o.insert(QStringLiteral("time"), EventLog::isoTime(QDateTime::currentDateTime()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void MqttPublisher::start()
{
    running = true;
    // running is set before the thread starts, so run's first check sees true.
    thread = std::thread([this] { run(); });
}

void MqttPublisher::stop()
{
    {
        // Setting running under wakeLock keeps a pause that is just about to wait from missing the
        // notify.
        std::lock_guard<std::mutex> guard(wakeLock);
        running = false;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void MqttPublisher::record(const QString &sensor, const QByteArray &payload)
{
    // The event log gets one entry per change between taken and refused: refused, refused, taken
    // writes "store full" once, then "store accepts".
    const bool taken = store.append({recordTopic(sensor), payload});
    std::lock_guard<std::mutex> guard(refusalLock);
    if (!taken && !storeFullSaid)
        events.write(QStringLiteral("store full"),
                     QStringLiteral("records refused from now on, %1 so far").arg(store.refused()));
    else if (taken && storeFullSaid)
        events.write(QStringLiteral("store accepts"),
                     QStringLiteral("%1 records refused in all").arg(store.refused()));
    storeFullSaid = !taken;
}

void MqttPublisher::sensorStatus(const QString &sensor, const QByteArray &payload)
{
    std::lock_guard<std::mutex> guard(statusLock);
    // A later status for a topic replaces the earlier one, and marking it unsent makes the next
    // sendStatuses publish only the latest.
    statuses.insert(statusTopic(sensor), payload);
    unsent.insert(statusTopic(sensor));
}

bool MqttPublisher::pause(std::chrono::milliseconds d)
{
    std::unique_lock<std::mutex> guard(wakeLock);
    // Returns false when stop arrives during the wait, and true when the full time passes while
    // still running.
    return !wake.wait_for(guard, d, [this] { return !running; });
}

void MqttPublisher::run()
{
    while (running) {
        if (!mosq && !connectBroker()) {
            backOff();
            continue;
        }
        // brokerUp is set only by a successful CONNACK in onConnect, which mosquitto_loop calls,
        // so nothing is published before the broker accepts.
        if (brokerUp) {
            sendStatuses();
            pump();
        }
        // The callbacks run inside this call on this thread, which is why the connection fields
        // need no lock.
        const int rc = mosquitto_loop(mosq, LoopTimeoutMs, 1);
        takeAcks();
        // onConnect and onDisconnect put a refusal or an unexpected disconnect in connectRefusal
        // even when the loop itself succeeded.
        if (rc != MOSQ_ERR_SUCCESS || !connectRefusal.isEmpty()) {
            dropConnection(connectRefusal.isEmpty() ? QString::fromUtf8(mosquitto_strerror(rc))
                                                    : connectRefusal);
            backOff(); // also for a broker that refuses the logger at once
        }
    }
    if (mosq && brokerUp)
        goodbye();
    if (mosq)
        mosquitto_destroy(mosq);
    mosq = nullptr;
}

void MqttPublisher::backOff()
{
    pause(retry);
    // With retryMin 1000 and retryMax 30000, the waits are 1, 2, 4, 8, 16, 30, 30 s. onConnect
    // starts them again from the minimum.
    retry = std::min(retry * 2, config.retryMax);
}

bool MqttPublisher::connectBroker()
{
    mosq = mosquitto_new(config.clientId.toUtf8().constData(), true, this);
    if (!mosq) {
        sayOnce(outageSaid, QStringLiteral("broker unreachable"), QStringLiteral("out of memory"));
        return false;
    }
    mosquitto_connect_callback_set(mosq, [](mosquitto *, void *u, int rc) { self(u).onConnect(rc); });
    mosquitto_disconnect_callback_set(mosq, [](mosquitto *, void *u, int rc) { self(u).onDisconnect(rc); });
    mosquitto_publish_callback_set(mosq, [](mosquitto *, void *u, int mid) { self(u).onPublish(mid); });
    const QByteArray will = loggerStatus(false);
    // The retained "offline" will goes to the logger's status topic.
    mosquitto_will_set(mosq, loggerTopic().constData(), will.size(), will.constData(), Qos, true);
    // Without a password, only the username is sent.
    if (!config.username.isEmpty())
        mosquitto_username_pw_set(mosq, config.username.toUtf8().constData(),
                                  password ? password->toUtf8().constData() : nullptr);
    int rc = MOSQ_ERR_SUCCESS;
    // TLS is set up only when a CA file is configured. The client certificate and key are
    // optional.
    if (!config.tlsCaFile.isEmpty())
        rc = mosquitto_tls_set(
            mosq, config.tlsCaFile.toUtf8().constData(), nullptr,
            config.tlsCertFile.isEmpty() ? nullptr : config.tlsCertFile.toUtf8().constData(),
            config.tlsKeyFile.isEmpty() ? nullptr : config.tlsKeyFile.toUtf8().constData(), nullptr);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_connect(mosq, config.host.toUtf8().constData(), config.port, config.keepaliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS)
        return true;
    // MOSQ_ERR_ERRNO means the system error is in errno.
    const QString reason =
        rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno)) : mosquitto_strerror(rc);
    mosquitto_destroy(mosq);
    mosq = nullptr;
    // Only the first failure of an outage is logged; onConnect clears outageSaid.
    sayOnce(outageSaid, QStringLiteral("broker unreachable"),
            QStringLiteral("%1:%2: %3").arg(config.host).arg(config.port).arg(reason));
    return false;
}

void MqttPublisher::dropConnection(const QString &reason)
{
    // The event says "lost" when the link had been up, and "unreachable" when it never came up.
    if (brokerUp)
        sayOnce(outageSaid, QStringLiteral("broker lost"),
                QStringLiteral("%1; %2 records wait in the store").arg(reason).arg(store.size()));
    else
        sayOnce(outageSaid, QStringLiteral("broker unreachable"), reason);
    mosquitto_destroy(mosq);
    mosq = nullptr;
    brokerUp = false;
    connectRefusal.clear();
    // In-flight records are forgotten but stay in the store, so pump sends them again from index 0
    // on the next connection.
    inflight.clear();
    acked.clear();
    statusMids.clear();
    ackedRecords = 0;
    // statusLock is needed because sensorStatus runs on other threads.
    std::lock_guard<std::mutex> guard(statusLock);
    const QList<QByteArray> all = statuses.keys();
    unsent = QSet<QByteArray>(all.begin(), all.end()); // a new connection states them all again
}

void MqttPublisher::sayOnce(bool &said, const QString &event, const QString &detail)
{
    if (!said)
        events.write(event, detail);
    said = true;
}

void MqttPublisher::onConnect(int rc)
{
    // A nonzero rc is a refused CONNACK. run drops the connection after the loop returns.
    if (rc != 0) {
        connectRefusal = QString::fromUtf8(mosquitto_connack_string(rc));
        return;
    }
    brokerUp = true;
    retry = config.retryMin;
    if (outageSaid)
        events.write(QStringLiteral("broker back"),
                     QStringLiteral("%1 records wait in the store").arg(store.size()));
    outageSaid = false;
    // The retained "online" status overwrites the will's "offline".
    publishStatus(loggerTopic(), loggerStatus(true));
}

void MqttPublisher::onDisconnect(int rc)
{
    // rc 0 is a disconnect this client asked for. Any other rc is kept so run drops the link,
    // unless a refusal is already recorded.
    if (rc != 0 && connectRefusal.isEmpty())
        connectRefusal = QString::fromUtf8(mosquitto_strerror(rc));
}

void MqttPublisher::onPublish(int mid)
{
    // Status acknowledgements do not count toward removing records.
    if (statusMids.erase(mid) > 0)
        return;
    acked.insert(mid);
    // Acknowledgements can arrive out of order, so only a contiguous prefix of inflight is
    // counted. With inflight [5,6,7], an ack of 6 counts nothing; a later ack of 5 pops 5 and 6
    // (ackedRecords 2), and 7 waits.
    while (!inflight.empty() && acked.erase(inflight.front()) > 0) {
        inflight.pop_front();
        ++ackedRecords;
    }
}

void MqttPublisher::takeAcks()
{
    if (ackedRecords == 0)
        return;
    // The store drops its oldest messages, the same ones inflight held at its front.
    store.remove(ackedRecords);
    ackedRecords = 0;
}

void MqttPublisher::pump()
{
    while (inflight.size() < Window) {
        // The first inflight.size() stored records are already published, so the next unsent one
        // is at that index.
        const std::optional<MessageStore::Message> m = store.at(inflight.size());
        if (!m)
            return;
        int mid = 0;
        if (mosquitto_publish(mosq, &mid, m->topic.constData(), m->payload.size(), m->payload.constData(),
                              Qos, false) != MOSQ_ERR_SUCCESS)
            return; // the loop finds the broken link
        inflight.push_back(mid);
    }
}

void MqttPublisher::publishStatus(const QByteArray &topic, const QByteArray &payload)
{
    int mid = 0;
    // Statuses are retained. A status whose publish fails stays unsent at the broker until
    // dropConnection marks every topic unsent again.
    if (mosquitto_publish(mosq, &mid, topic.constData(), payload.size(), payload.constData(), Qos, true) ==
        MOSQ_ERR_SUCCESS)
        statusMids.insert(mid);
}

void MqttPublisher::sendStatuses()
{
    // The topics are copied under the lock and published outside it, so sensorStatus callers never
    // wait on the network.
    QMap<QByteArray, QByteArray> now;
    {
        std::lock_guard<std::mutex> guard(statusLock);
        for (const QByteArray &topic : std::as_const(unsent))
            now.insert(topic, statuses.value(topic));
        unsent.clear();
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        publishStatus(it.key(), it.value());
}

void MqttPublisher::goodbye()
{
    // The last records of the sessions, stopped just before, go out too when the broker takes them soon.
    sendStatuses();
    publishStatus(loggerTopic(), loggerStatus(false));
    const auto until = std::chrono::steady_clock::now() + GoodbyeWait;
    // Stops as soon as every status and stored record is acknowledged, or after GoodbyeWait (2 s).
    while ((!statusMids.empty() || store.size() > 0) && std::chrono::steady_clock::now() < until) {
        pump();
        if (mosquitto_loop(mosq, LoopTimeoutMs, 1) != MOSQ_ERR_SUCCESS)
            break;
        takeAcks();
    }
    // The final loop pass sends the DISCONNECT. After a normal disconnect the broker withholds the
    // will, which is why "offline" was published just before.
    mosquitto_disconnect(mosq);
    mosquitto_loop(mosq, LoopTimeoutMs, 1);
}
