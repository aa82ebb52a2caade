#pragma once
// One sensor of the logger: its own Client, polling and distribution threads (the same ones the GUI
// uses, so its rows carry the same guarantees), logged in as the GUI does. A link that cannot be opened,
// a refused login and a link lost past the stale allowance start an outage: the workers stop, the link
// is closed and made again with back-off, and the outage's start (with its reason) and end go to the
// sensor's event log, never into its rows. Fresh records also go to the publisher, when there is one.
// Main thread; the connection and login run in a background job.
#include "EventLog.h"
#include "LoggerConfig.h"
#include "device/Client.h"
#include "device/DataDownloader.h"
#include "device/DataProvider.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>

class BackgroundJob;
class Language;
class MqttPublisher;

class SensorSession : public QObject
{
    Q_OBJECT
public:
    struct Passwords
    {
        QString gui;
        QString level;
    };

    SensorSession(const SensorConfig &sensor, const LoggerConfig &logger, Language &language,
                  Passwords passwords, MqttPublisher *publisher, QObject *parent = nullptr);
    ~SensorSession() override;

    void start();
    // Stops polling, writes what waits in memory (or diverts it to the fallback files) and closes the link.
    void stop();

private:
    enum class State
    {
        Stopped,
        Connecting,
        LoggedIn,
        Waiting // for the next attempt
    };

    void attempt();
    void onLoggedIn(int level);
    void onFailed(const QString &reason);
    void onLost(const QString &reason);
    void stopWorkers();
    void retryLater();
    void publishStatus(const QString &state, const QString &detail);
    void takeFresh(const Records &records, const QString &date, const QString &time);
    QString lastFreshText() const;

    const SensorConfig sensor;
    const LoggerConfig &logger;
    Language &language;
    const Passwords passwords;
    MqttPublisher *const publisher;
    Client client;
    DataDownloader downloader;
    DataProvider provider;
    EventLog events;
    QTimer retryTimer;
    QPointer<BackgroundJob> job;
    State state = State::Stopped;
    bool inOutage = false;
    std::chrono::milliseconds retry;
    std::atomic<qint64> lastFreshMs{0}; // written by the distribution thread
};
