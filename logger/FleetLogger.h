#pragma once
// The logger as a whole: checks its configuration and passwords, then runs one SensorSession per sensor
// and, when configured, the MQTT publisher with its on-disk store. Main thread.
#include "EventLog.h"
#include "LoggerConfig.h"
#include "Secrets.h"

#include <QProcessEnvironment>

#include <memory>
#include <vector>

class Language;
class MessageStore;
class MqttPublisher;
class SensorSession;

class FleetLogger
{
public:
    // Reads the configuration and the passwords; `problems` lists everything that stops a run.
    FleetLogger(const QString &configPath, const QProcessEnvironment &environment, QStringList &problems);
    ~FleetLogger();
    FleetLogger(const FleetLogger &) = delete;
    FleetLogger &operator=(const FleetLogger &) = delete;

    const LoggerConfig &configuration() const { return config; }
    // What --check prints once the configuration holds.
    QString summary() const;

    // Throws std::runtime_error when the message store cannot be used.
    void start(Language &language);
    void stop();

private:
    void checkPasswords(QStringList &problems) const;
    void checkFolders(QStringList &problems) const;

    LoggerConfig config;
    Secrets secrets;
    std::unique_ptr<EventLog> events;
    std::unique_ptr<MessageStore> store;
    std::unique_ptr<MqttPublisher> publisher;
    std::vector<std::unique_ptr<SensorSession>> sessions;
};
