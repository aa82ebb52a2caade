/*
 * Turns command-line options and key=value files into a SimConfig. fromArguments splits each
 * option into key and value and hands it to apply, which checks and stores it; the config key
 * makes apply read a file through applyFile, whose lines go back through apply, so whatever comes
 * later overrides what came earlier. Bad values throw ConfigError naming the option, and a file
 * line's error gets its path and line number in front. member then derives each device of a fleet
 * from the finished settings.
 */
#include "SimConfig.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

// These options may stand alone; given without a value they read as on, through toBool's empty
// case.
bool isFlag(const QString &key)
{
    return key == "pace" || key == "calibration-fails" || key == "model-locked";
}

int toInt(const QString &key, const QString &value, int low, int high)
{
    bool ok = false;
    // Base 0 follows C conventions: "0x10" reads as 16 and "010" as 8.
    const int v = value.toInt(&ok, 0);
    if (!ok || v < low || v > high)
        throw ConfigError(QString("--%1 needs a whole number from %2 to %3, not \"%4\"")
                              .arg(key, QString::number(low), QString::number(high), value)
                              .toStdString());
    return v;
}

double toReal(const QString &key, const QString &value, double low)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Only a lower bound is checked; any larger number passes.
    if (!ok || v < low)
        throw ConfigError(QString("--%1 needs a number of at least %2, not \"%3\"")
                              .arg(key, QString::number(low), value)
                              .toStdString());
    return v;
}

bool toBool(const QString &key, const QString &value)
{
    const QString v = value.toLower();
    // An empty value is on, as for a flag given bare like --pace.
    if (v.isEmpty() || v == "1" || v == "true" || v == "yes" || v == "on")
        return true;
    if (v == "0" || v == "false" || v == "no" || v == "off")
        return false;
    throw ConfigError(QString("--%1 needs on or off, not \"%2\"").arg(key, value).toStdString());
}

QString password(const QString &key, const QString &value)
{
    if (value.isEmpty())
        throw ConfigError(QString("--%1 must not be empty").arg(key).toStdString());
    return value;
}

} // namespace

void SimConfig::apply(const QString &key, const QString &value)
{
    if (key == "tcp") {
        const int colon = value.lastIndexOf(':');
        if (colon <= 0)
            throw ConfigError(QString("--tcp needs HOST:PORT, not \"%1\"").arg(value).toStdString());
        transport = Transport::Tcp;
        host = value.left(colon);
        port = toInt(key, value.mid(colon + 1), 0, 65535);
    } else if (key == "rtu") {
        transport = Transport::Rtu;
        serialPath = value;
    } else if (key == "unit") {
        // RTU narrows this further at start-up, refusing units above 247.
        unit = toInt(key, value, 1, 255);
    } else if (key == "gui-password") {
        guiPassword = password(key, value);
    } else if (key.startsWith("level") && key.endsWith("-password") && key.size() == 15) {
        // "level3-password" has 15 characters and its sixth is the level digit; toInt then refuses
        // any level above 5, such as level9-password.
        levelPasswords[static_cast<std::size_t>(toInt(key, key.mid(5, 1), 0, 5))] = password(key, value);
    } else if (key == "firmware") {
        firmware = toInt(key, value, 0, 65535);
    } else if (key == "build") {
        build = toInt(key, value, 0, 63);
    } else if (key == "hardware") {
        hardware = toInt(key, value, 0, 65535);
    } else if (key == "serial") {
        serialNumber = toReal(key, value, 0);
    } else if (key == "board-serial") {
        boardSerial = static_cast<quint32>(toReal(key, value, 0));
    } else if (key == "available-models") {
        availableModels = toInt(key, value, 0, 65535);
    } else if (key == "additional-models") {
        additionalModels = toReal(key, value, 0);
    } else if (key == "model-locked") {
        modelLocked = toBool(key, value);
    } else if (key == "unit-code") {
        unitCode = toInt(key, value, 1, 4);
    } else if (key == "reference") {
        reference = toInt(key, value, 1, 10);
    } else if (key == "boost-seconds") {
        boostSeconds = toReal(key, value, 0);
    } else if (key == "calibration-seconds") {
        calibrationSeconds = toReal(key, value, 0);
    } else if (key == "calibration-fails") {
        calibrationFails = toBool(key, value);
    } else if (key == "late-ms") {
        lateMs = toInt(key, value, 0, 60000);
    } else if (key == "pace") {
        pace = toBool(key, value);
    } else if (key == "control") {
        controlPath = value;
    } else if (key == "write-log") {
        writeLogPath = value;
    } else if (key == "fault") {
        // Each --fault adds a name; names are checked only when the device is built.
        faults << value;
    } else if (key == "count") {
        count = toInt(key, value, 1, 1000);
    } else if (key == "config") {
        // The file's lines are applied at this point, so options after --config override it and
        // options before are overridden by it.
        applyFile(value);
    } else {
        throw ConfigError(QString("unknown option --%1").arg(key).toStdString());
    }
}

void SimConfig::applyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ConfigError(
            QString("cannot read the config file %1: %2").arg(path, file.errorString()).toStdString());
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int eq = line.indexOf('=');
        // No '=' or an empty key, as in "=5", is an error; an empty value is passed on.
        if (eq <= 0)
            throw ConfigError(
                QString("%1:%2: expected key=value").arg(path, QString::number(lineNo)).toStdString());
        try {
            apply(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        } catch (const ConfigError &e) {
            throw ConfigError(QString("%1:%2: %3")
                                  .arg(path, QString::number(lineNo), QString::fromUtf8(e.what()))
                                  .toStdString());
        }
    }
}

SimConfig SimConfig::fromArguments(const QStringList &args)
{
    SimConfig config;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == "-h" || arg == "--help" || arg == "--version") {
            // Help and version stop parsing at once: later options are not checked, but earlier
            // ones were already applied and may have thrown.
            config.request = arg == "--version" ? Request::Version : Request::Help;
            return config;
        }
        if (!arg.startsWith("--"))
            throw ConfigError(QString("unexpected argument \"%1\"").arg(arg).toStdString());
        QString key = arg.mid(2);
        QString value;
        const int eq = key.indexOf('=');
        if (eq >= 0) {
            value = key.mid(eq + 1);
            key = key.left(eq);
        } else if (!isFlag(key)) {
            if (i + 1 >= args.size())
                throw ConfigError(QString("--%1 needs a value").arg(key).toStdString());
            value = args[++i];
        }
        config.apply(key, value);
    }
    // Checked only after all options, so --tcp or --rtu may appear anywhere; the last one given
    // decides.
    if (config.transport == Transport::None)
        throw ConfigError("give --tcp HOST:PORT or --rtu DEVICE\n" + usage().toStdString());
    if (config.count > 1 && config.transport != Transport::Tcp)
        throw ConfigError("--count above 1 needs --tcp: a serial line carries one device");
    // Port 65530 with count 10 would need port 65539; port 0 skips this, as each device then gets
    // a system-chosen port.
    if (config.port > 0 && config.port + config.count - 1 > 65535)
        throw ConfigError("--count runs past port 65535");
    return config;
}

SimConfig SimConfig::member(int index) const
{
    SimConfig m = *this;
    // Device 0 keeps every setting, so a single device runs exactly as configured.
    if (index == 0)
        return m;
    const QString suffix = "." + QString::number(index);
    if (port > 0)
        m.port = port + index;
    m.serialNumber = serialNumber + index;
    m.boardSerial = boardSerial + static_cast<quint32>(index);
    // Empty paths stay empty; device 2 with control path sim.sock uses sim.sock.2.
    if (!controlPath.isEmpty())
        m.controlPath += suffix;
    if (!writeLogPath.isEmpty())
        m.writeLogPath += suffix;
    // Apart by a prime number of seconds, so that no two devices share a phase of any drift.
    m.driftOffsetSeconds = driftOffsetSeconds + 211.0 * index;
    return m;
}

QString SimConfig::usage()
{
    return "usage: onx-sim (--tcp HOST:PORT | --rtu DEVICE) [--unit N] [--config FILE]\n"
           "               [--count N] [--control PATH] [--write-log FILE] [--pace] [--fault NAME]...\n"
           "               [--boost-seconds S] [--calibration-seconds S] [--calibration-fails]\n"
           "               [--late-ms MS] [--firmware N] [--build N] [--hardware N] [--serial N]\n"
           "               [--board-serial N] [--available-models N] [--additional-models N]\n"
           "               [--model-locked] [--unit-code 1-4] [--reference 1-10]\n"
           "               [--gui-password PW] [--level0-password PW] ... [--level5-password PW]\n"
           "       onx-sim --help | -h | --version\n"
           "see sim/README.md";
}
