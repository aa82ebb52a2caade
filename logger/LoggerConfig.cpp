/*
 * Reads the logger's INI file into a LoggerConfig, recording every invalid or unknown setting as a
 * line in problems instead of stopping at the first. [logger] is read first because the event
 * file, the MQTT defaults and the sensor log paths depend on its name and log folder. Then comes
 * [mqtt] if present, then each [sensor.NAME] section, and finally a check for duplicates across
 * sensors. An invalid value leaves its default in place, so the returned config is complete even
 * when problems is not empty.
 */
#include "LoggerConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

namespace {

// These are the keys allowed in each section; Section reports any other key as unknown.
const QSet<QString> loggerKeys{"name",
                               "log_dir",
                               "format",
                               "password_file",
                               "stale_limit",
                               "retry_min_seconds",
                               "retry_max_seconds",
                               "verdict_seconds"};
const QSet<QString> mqttKeys{"enabled",
                             "host",
                             "port",
                             "prefix",
                             "client_id",
                             "username",
                             "tls_ca_file",
                             "tls_cert_file",
                             "tls_key_file",
                             "keepalive_seconds",
                             "store_dir",
                             "store_max_mib",
                             "retry_min_seconds",
                             "retry_max_seconds"};
const QSet<QString> sensorKeys{"tcp", "rtu", "baud", "unit", "log"};

bool validName(const QString &name)
{
    // The logger name goes into the event file name and the default client id, and a sensor's name
    // into its default log file. Only ASCII letters, digits, '_' and '-' pass, and an empty name
    // is rejected.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(name).hasMatch();
}

// Reads one section's keys with the problems of each named by section and key.
class Section
{
public:
    Section(QSettings &configFile, QString sectionName, const QSet<QString> &known,
            QStringList &foundProblems)
        : settings(configFile), name(std::move(sectionName)), problems(foundProblems)
    {
        // The group stays open for the Section's lifetime and the destructor closes it, so only
        // one Section may be alive on a QSettings at a time.
        configFile.beginGroup(name);
        for (const QString &key : configFile.childKeys())
            if (!known.contains(key) && !key.startsWith('#')) // QSettings takes "# a=b" for a key
                problem(key, QStringLiteral("unknown key"));
    }
    ~Section() { settings.endGroup(); }
    Section(const Section &) = delete;
    Section &operator=(const Section &) = delete;

    bool has(const QString &key) const { return settings.contains(key); }
    QString text(const QString &key, const QString &fallback = {}) const
    {
        // QSettings reads an unquoted value with commas as a list.
        const QVariant v = settings.value(key, fallback);
        // Example: host = a,b comes back as the text "a,b" rather than a two-item list.
        return v.type() == QVariant::StringList ? v.toStringList().join(',') : v.toString().trimmed();
    }
    int number(const QString &key, int fallback, int low, int high)
    {
        if (!has(key))
            return fallback;
        bool ok = false;
        const int v = text(key).toInt(&ok);
        // Example: port = 70000 against 1 to 65535 is reported and the fallback kept. A missing
        // key returns the fallback without a problem.
        if (!ok || v < low || v > high) {
            problem(key, QStringLiteral("needs a whole number from %1 to %2").arg(low).arg(high));
            return fallback;
        }
        return v;
    }
    bool flag(const QString &key, bool fallback)
    {
        // Matching is case-insensitive, so Yes and ON both count as true.
        const QString v = text(key).toLower();
        if (!has(key))
            return fallback;
        if (v == "true" || v == "yes" || v == "on" || v == "1")
            return true;
        if (v == "false" || v == "no" || v == "off" || v == "0")
            return false;
        problem(key, QStringLiteral("needs true or false"));
        return fallback;
    }
    void problem(const QString &key, const QString &what)
    {
        problems << QStringLiteral("[%1] %2: %3").arg(name, key, what);
    }

private:
    QSettings &settings;
    const QString name;
    QStringList &problems;
};

QString pathIn(const QDir &base, const QString &path)
{
    // An empty path stays empty, so unset files remain recognizable. A relative path is resolved
    // against base and normalized, e.g. logs/../data becomes base/data.
    return path.isEmpty() ? path : QDir::cleanPath(base.absoluteFilePath(path));
}

// Tenths of seconds are allowed, so that tests can retry and log in quickly.
std::chrono::milliseconds seconds(Section &s, const QString &key, std::chrono::milliseconds fallback)
{
    if (!s.has(key))
        return fallback;
    bool ok = false;
    const double v = s.text(key).toDouble(&ok);
    // Example: 0.5 gives 500 ms, while 0.05 is rejected. Anything finer than whole milliseconds is
    // cut off.
    if (!ok || v < 0.1 || v > 3600) {
        s.problem(key, QStringLiteral("needs a number of seconds from 0.1 to 3600"));
        return fallback;
    }
    return std::chrono::milliseconds(static_cast<qint64>(v * 1000));
}

void readRetry(Section &s, std::chrono::milliseconds &min, std::chrono::milliseconds &max)
{
    min = seconds(s, QStringLiteral("retry_min_seconds"), min);
    max = seconds(s, QStringLiteral("retry_max_seconds"), max);
    // Both values are kept even when the maximum is below the minimum; only the problem is
    // reported.
    if (max < min)
        s.problem(QStringLiteral("retry_max_seconds"), QStringLiteral("is below retry_min_seconds"));
}

void readLogger(QSettings &ini, const QDir &base, LoggerConfig &c, QStringList &problems)
{
    Section s(ini, QStringLiteral("logger"), loggerKeys, problems);
    c.name = s.text(QStringLiteral("name"), c.name);
    if (!validName(c.name))
        s.problem(QStringLiteral("name"), QStringLiteral("may hold letters, digits, '_' and '-' only"));
    // The default "." makes the log folder the configuration file's own folder.
    c.logDir = pathIn(base, s.text(QStringLiteral("log_dir"), QStringLiteral(".")));
    const QString format = s.text(QStringLiteral("format"), QStringLiteral("comma"));
    if (format != "comma" && format != "semicolon")
        s.problem(QStringLiteral("format"), QStringLiteral("is comma or semicolon"));
    // Any value other than semicolon selects comma, including an invalid one already reported.
    c.comma = format != "semicolon";
    c.passwordFile = pathIn(base, s.text(QStringLiteral("password_file")));
    c.staleLimit = s.number(QStringLiteral("stale_limit"), c.staleLimit, 1, 3600);
    readRetry(s, c.retryMin, c.retryMax);
    c.verdictWait = seconds(s, QStringLiteral("verdict_seconds"), c.verdictWait);
    c.eventFile = QDir(c.logDir).filePath(c.name + QStringLiteral(".events.csv"));
}

void readMqtt(QSettings &ini, const QDir &base, LoggerConfig &c, QStringList &problems)
{
    MqttConfig &m = c.mqtt;
    // An [mqtt] section enables MQTT just by being present; enabled = false inside it turns MQTT
    // off again.
    m.enabled = ini.childGroups().contains(QStringLiteral("mqtt"));
    if (!m.enabled)
        return;
    Section s(ini, QStringLiteral("mqtt"), mqttKeys, problems);
    m.enabled = s.flag(QStringLiteral("enabled"), true);
    m.host = s.text(QStringLiteral("host"), m.host);
    m.port = s.number(QStringLiteral("port"), m.port, 1, 65535);
    m.prefix = s.text(QStringLiteral("prefix"), m.prefix);
    // The prefix starts every topic, so wildcards and a trailing '/' are refused.
    if (m.prefix.isEmpty() || m.prefix.contains('+') || m.prefix.contains('#') || m.prefix.endsWith('/'))
        s.problem(QStringLiteral("prefix"), QStringLiteral("needs a topic without wildcards or a final '/'"));
    m.clientId = s.text(QStringLiteral("client_id"), QStringLiteral("onx-logger-") + c.name);
    m.username = s.text(QStringLiteral("username"));
    m.tlsCaFile = pathIn(base, s.text(QStringLiteral("tls_ca_file")));
    m.tlsCertFile = pathIn(base, s.text(QStringLiteral("tls_cert_file")));
    m.tlsKeyFile = pathIn(base, s.text(QStringLiteral("tls_key_file")));
    // A client certificate needs its key and a CA file, and each TLS file given must be readable
    // at load time.
    if (m.tlsCertFile.isEmpty() != m.tlsKeyFile.isEmpty())
        s.problem(QStringLiteral("tls_cert_file"), QStringLiteral("and tls_key_file go together"));
    if (!m.tlsCertFile.isEmpty() && m.tlsCaFile.isEmpty())
        s.problem(QStringLiteral("tls_ca_file"), QStringLiteral("is needed for a client certificate"));
    for (const QString &file : {m.tlsCaFile, m.tlsCertFile, m.tlsKeyFile})
        if (!file.isEmpty() && !QFileInfo(file).isReadable())
            s.problem(QStringLiteral("tls"), QStringLiteral("cannot read %1").arg(file));
    m.keepaliveSeconds = s.number(QStringLiteral("keepalive_seconds"), m.keepaliveSeconds, 5, 3600);
    m.storeDir = pathIn(base, s.text(QStringLiteral("store_dir"), QDir(c.logDir).filePath("mqtt-store")));
    // The 64-bit multiplier keeps the largest value from overflowing an int: 65536 MiB is
    // 68719476736 bytes. The default 64 gives 67108864.
    m.storeMaxBytes = s.number(QStringLiteral("store_max_mib"), 64, 1, 65536) * 1024LL * 1024;
    readRetry(s, m.retryMin, m.retryMax);
}

SensorConfig readSensor(QSettings &ini, const QString &group, const LoggerConfig &c, QStringList &problems)
{
    Section s(ini, group, sensorKeys, problems);
    SensorConfig sensor;
    // The name is whatever follows "sensor.", e.g. [sensor.north] gives north.
    sensor.name = group.mid(QStringLiteral("sensor.").size());
    if (!validName(sensor.name) || sensor.name == "logger")
        s.problem(QStringLiteral("name"),
                  QStringLiteral("may hold letters, digits, '_' and '-' only, and is not \"logger\""));
    const bool tcp = s.has(QStringLiteral("tcp"));
    const bool rtu = s.has(QStringLiteral("rtu"));
    // Giving both keys or neither is a problem. With neither, the sensor counts as TCP.
    if (tcp == rtu)
        s.problem(QStringLiteral("tcp/rtu"), QStringLiteral("give exactly one of them"));
    sensor.tcp = !rtu;
    if (tcp) {
        const QString where = s.text(QStringLiteral("tcp"));
        const int colon = where.lastIndexOf(':');
        bool ok = false;
        // The last colon splits host from port and must not be the first character. For example,
        // meter:502 gives host meter and port 502, while :502, port 0 or a port above 65535 is a
        // problem.
        const int port = colon > 0 ? where.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port < 1 || port > 65535)
            s.problem(QStringLiteral("tcp"), QStringLiteral("needs HOST:PORT"));
        sensor.host = where.left(colon);
        sensor.port = QString::number(port);
    }
    sensor.serialDevice = s.text(QStringLiteral("rtu"));
    sensor.baudrate = s.number(QStringLiteral("baud"), sensor.baudrate, 1200, 115200);
    // Unit ranges differ by transport: 1 to 247 over RTU, 0 to 255 over TCP.
    sensor.unit = s.number(QStringLiteral("unit"), sensor.unit, rtu ? 1 : 0, rtu ? 247 : 255);
    const QString log = s.text(QStringLiteral("log"), sensor.name + QStringLiteral(".csv"));
    if (!log.endsWith(QStringLiteral(".csv")))
        s.problem(QStringLiteral("log"), QStringLiteral("needs a name ending in .csv"));
    sensor.logFile = pathIn(QDir(c.logDir), log);
    // Drops the four characters of .csv, e.g. north.csv gives north.events.csv in the same folder.
    sensor.eventFile = sensor.logFile.left(sensor.logFile.size() - 4) + QStringLiteral(".events.csv");
    return sensor;
}

// No two sensors may share a log file or a link, where a link is the transport, address and unit
// together. Only the later sensor of a pair is reported.
void checkUnique(const LoggerConfig &c, QStringList &problems)
{
    QSet<QString> logs, links;
    for (const SensorConfig &s : c.sensors) {
        const QString link = s.tcp ? QStringLiteral("tcp %1:%2 unit %3").arg(s.host, s.port).arg(s.unit)
                                   : QStringLiteral("rtu %1 unit %2").arg(s.serialDevice).arg(s.unit);
        if (logs.contains(s.logFile))
            problems
                << QStringLiteral("[sensor.%1] log: %2 is used by another sensor").arg(s.name, s.logFile);
        if (links.contains(link))
            problems << QStringLiteral("[sensor.%1]: %2 is used by another sensor").arg(s.name, link);
        logs << s.logFile;
        links << link;
    }
}

} // namespace

LoggerConfig LoggerConfig::read(const QString &path, QStringList &problems)
{
    LoggerConfig c;
    // An unreadable or malformed file returns the default configuration with a single problem.
    if (!QFileInfo(path).isReadable()) {
        problems << QStringLiteral("cannot read %1").arg(path);
        return c;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        problems << QStringLiteral("%1 is not a valid INI file").arg(path);
        return c;
    }
    const QDir base = QFileInfo(path).absoluteDir();
    readLogger(ini, base, c, problems);
    readMqtt(ini, base, c, problems);
    for (const QString &group : ini.childGroups()) {
        if (group.startsWith(QStringLiteral("sensor.")))
            c.sensors.push_back(readSensor(ini, group, c, problems));
        else if (group != "logger" && group != "mqtt")
            problems << QStringLiteral("[%1]: unknown section").arg(group);
    }
    if (c.sensors.empty())
        problems << QStringLiteral("no [sensor.NAME] section");
    checkUnique(c, problems);
    return c;
}
