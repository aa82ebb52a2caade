/*
 * Builds the logger from its INI configuration and secrets, gathering every startup problem into
 * one list. start() then creates the event log, the optional MQTT store and publisher, and one
 * session per sensor. stop() takes them down in dependency order, and the destructor also runs it.
 */
#include "FleetLogger.h"

#include "MessageStore.h"
#include "MqttPublisher.h"
#include "SensorSession.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The GUI and level passwords of every sensor must have exactly this many characters.
constexpr int PasswordLength = 6;

} // namespace

FleetLogger::FleetLogger(const QString &configPath, const QProcessEnvironment &environment,
                         QStringList &problems)
    : config(LoggerConfig::read(configPath, problems)),
      secrets(Secrets::load(config.passwordFile, environment, problems))
{
    checkPasswords(problems);
    checkFolders(problems);
}

FleetLogger::~FleetLogger()
{
    stop();
}

void FleetLogger::checkPasswords(QStringList &problems) const
{
    for (const SensorConfig &s : config.sensors) {
        const auto check = [&](const std::optional<QString> &password, const QString &which) {
            if (!password)
                problems << QStringLiteral("[sensor.%1]: no %2 password in the environment or password file")
                                .arg(s.name, which);
            else if (password->size() != PasswordLength)
                problems << QStringLiteral("[sensor.%1]: the %2 password needs %3 characters")
                                .arg(s.name, which)
                                .arg(PasswordLength);
        };
        check(secrets.guiPassword(s.name), QStringLiteral("GUI"));
        check(secrets.levelPassword(s.name), QStringLiteral("level"));
    }
    // An MQTT password is required only when MQTT is enabled with a username.
    if (config.mqtt.enabled && !config.mqtt.username.isEmpty() && !secrets.mqttPassword())
        problems << QStringLiteral("[mqtt] username: no mqtt password in the environment or password file");
}

void FleetLogger::checkFolders(QStringList &problems) const
{
    QStringList folders{config.logDir};
    for (const SensorConfig &s : config.sensors)
        folders << QFileInfo(s.logFile).absolutePath();
    if (config.mqtt.enabled)
        folders << config.mqtt.storeDir;
    // A sensor log placed in the log folder itself would otherwise be checked, and reported,
    // twice.
    folders.removeDuplicates();
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        // Each folder is created if missing, so a fresh setup passes. A folder that cannot be made
        // or written is one problem.
        if (!QDir().mkpath(folder) || !info.isWritable())
            problems << QStringLiteral("cannot write in the folder %1").arg(folder);
    }
}

QString FleetLogger::summary() const
{
    QStringList lines{QStringLiteral("%1 sensors, logs in %2").arg(config.sensors.size()).arg(config.logDir)};
    for (const SensorConfig &s : config.sensors)
        lines << QStringLiteral("  %1: %2 unit %3 -> %4")
                     .arg(s.name, s.tcp ? QStringLiteral("tcp ") + s.host + ':' + s.port
                                        : QStringLiteral("rtu ") + s.serialDevice)
                     .arg(s.unit)
                     .arg(s.logFile);
    if (config.mqtt.enabled)
        lines << QStringLiteral("mqtt %1:%2%3, topics %4/<sensor>/record and /status, store %5")
                     .arg(config.mqtt.host)
                     .arg(config.mqtt.port)
                     .arg(config.mqtt.tlsCaFile.isEmpty() ? QString() : QStringLiteral(" (TLS)"))
                     .arg(config.mqtt.prefix, config.mqtt.storeDir);
    return lines.join('\n');
}

void FleetLogger::start(Language &language)
{
    events = std::make_unique<EventLog>(config.eventFile);
    if (config.mqtt.enabled) {
        store = std::make_unique<MessageStore>(config.mqtt.storeDir, config.mqtt.storeMaxBytes);
        publisher = std::make_unique<MqttPublisher>(config.mqtt, config.name, secrets.mqttPassword(), *store,
                                                    *events);
        publisher->start();
    }
    events->write(QStringLiteral("started"), QStringLiteral("%1 sensors; %2 records wait for the broker")
                                                 .arg(config.sensors.size())
                                                 .arg(store ? store->size() : 0));
    for (const SensorConfig &s : config.sensors) {
        // Both passwords are dereferenced without a check, so start is valid only after a
        // construction that listed no problems. publisher.get() is null when MQTT is off.
        SensorSession::Passwords passwords{*secrets.guiPassword(s.name), *secrets.levelPassword(s.name)};
        sessions.push_back(
            std::make_unique<SensorSession>(s, config, language, std::move(passwords), publisher.get()));
        sessions.back()->start();
    }
}

void FleetLogger::stop()
{
    // events exists only between start and stop, so calling stop before start, or twice, does
    // nothing.
    if (!events)
        return;
    // Sessions are stopped and destroyed before the publisher they were given a pointer to. The
    // publisher is destroyed before the store and event log it was built with.
    for (auto &session : sessions)
        session->stop();
    sessions.clear();
    if (publisher)
        publisher->stop();
    events->write(QStringLiteral("stopped"), QStringLiteral("%1 records wait for the broker, %2 refused")
                                                 .arg(store ? store->size() : 0)
                                                 .arg(store ? store->refused() : 0));
    publisher.reset();
    store.reset();
    events.reset();
}
