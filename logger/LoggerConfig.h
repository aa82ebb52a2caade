#pragma once
// The logger's configuration file: an INI file with a [logger] section, an optional [mqtt] section and
// one [sensor.NAME] section per sensor. Read once at start; plain data afterwards. Every problem found
// is listed with the section and key it concerns, so that `--check` can name them all at once.
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

struct SensorConfig
{
    QString name; // [A-Za-z0-9_-], names its log family, event log and topics
    bool tcp = true;
    QString host; // TCP
    QString port; // TCP port
    QString serialDevice;
    int baudrate = 19200;
    int unit = 18;
    QString logFile; // the first file of its log family
    QString eventFile;
};

struct MqttConfig
{
    bool enabled = false;
    QString host = QStringLiteral("localhost");
    int port = 1883;
    QString prefix = QStringLiteral("onx");
    QString clientId; // empty: "onx-logger-" + the logger's name
    QString username;
    QString tlsCaFile; // set: TLS
    QString tlsCertFile;
    QString tlsKeyFile;
    int keepaliveSeconds = 30;
    QString storeDir;
    qint64 storeMaxBytes = 64LL * 1024 * 1024;
    std::chrono::milliseconds retryMin{1000};
    std::chrono::milliseconds retryMax{30000};
};

struct LoggerConfig
{
    QString name = QStringLiteral("onx-logger");
    QString logDir;
    bool comma = true;
    QString passwordFile;
    int staleLimit = 20; // stale polls before a link counts as lost
    std::chrono::milliseconds retryMin{1000};
    std::chrono::milliseconds retryMax{60000};
    std::chrono::milliseconds verdictWait{2000}; // a sensor's time for its login verdict
    QString eventFile;                           // the logger's own events (broker, store)
    std::vector<SensorConfig> sensors;
    MqttConfig mqtt;

    // Relative paths are taken from the configuration file's folder.
    static LoggerConfig read(const QString &path, QStringList &problems);
};
