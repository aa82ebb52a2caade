#pragma once
// Hands the logger's messages to an MQTT broker (libmosquitto), in a thread of its own.
//
// Records go through the on-disk MessageStore: they are taken from it in order, published with QoS 1,
// and removed only once the broker has acknowledged them, so a broker outage or a restart of the logger
// delays them and loses none (a record in flight when the link breaks is sent again). Statuses are
// retained and only the latest of each topic counts: they are sent again at every connection. The
// logger's own status topic carries the will "offline", so a logger that dies is seen as offline.
// Broker outages and a full store go to the logger's event log, once each until they end.
#include "EventLog.h"
#include "LoggerConfig.h"
#include "MessageStore.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

struct mosquitto;

class MqttPublisher
{
public:
    MqttPublisher(const MqttConfig &config, const QString &loggerName, std::optional<QString> password,
                  MessageStore &store, const EventLog &events);
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher &) = delete;
    MqttPublisher &operator=(const MqttPublisher &) = delete;

    void start();
    // Marks the logger offline at the broker (when it is reachable), with the sensor statuses set
    // before, then disconnects.
    void stop();

    // Any thread.
    void record(const QString &sensor, const QByteArray &payload);
    void sensorStatus(const QString &sensor, const QByteArray &payload);

    QByteArray recordTopic(const QString &sensor) const;
    QByteArray statusTopic(const QString &sensor) const;
    QByteArray loggerTopic() const;
    // The logger's status: {"state":"online"|"offline", ...}.
    static QByteArray loggerStatus(bool online);

private:
    void run();
    bool connectBroker();
    void dropConnection(const QString &reason);
    void pump();
    void sendStatuses();
    void publishStatus(const QByteArray &topic, const QByteArray &payload);
    void takeAcks();
    void sayOnce(bool &said, const QString &event, const QString &detail);
    bool pause(std::chrono::milliseconds d);
    void backOff();
    void goodbye();
    void onConnect(int rc);
    void onDisconnect(int rc);
    void onPublish(int mid);

    const MqttConfig config;
    const QString loggerName;
    const std::optional<QString> password;
    MessageStore &store;
    const EventLog &events;

    std::atomic<bool> running{false};
    std::thread thread;
    std::mutex wakeLock;
    std::condition_variable wake;

    // The publisher thread only:
    mosquitto *mosq = nullptr;
    bool brokerUp = false;
    QString connectRefusal;
    std::deque<int> inflight; // message ids of the oldest stored records, in order
    std::set<int> acked;
    std::set<int> statusMids;
    std::size_t ackedRecords = 0;
    bool outageSaid = false;
    std::chrono::milliseconds retry;

    std::mutex statusLock;
    QMap<QByteArray, QByteArray> statuses; // guarded by statusLock
    QSet<QByteArray> unsent;               // topics whose latest status the broker lacks; statusLock

    std::mutex refusalLock;
    bool storeFullSaid = false; // guarded by refusalLock
};
