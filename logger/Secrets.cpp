/*
 * Reads the password file only after checking its owner and permissions, and keeps its key=value
 * lines in a map beside a copy of the environment. Every lookup tries the environment before the
 * file at each level. A sensor's own entry is tried before the common one, and the first one
 * present wins.
 */
#include "Secrets.h"

#include <QFile>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a password file may not be used, or empty.
QString unsafeBecause(const QString &path)
{
    struct stat st
    {
    };
    // A stat failure, such as a missing file, is reported as unreadable.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("cannot be read");
    // The owner must be the effective user.
    if (st.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    // Any read, write or execute bit for group or others refuses the file: 0640 is refused and
    // 0600 is accepted.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("may be read by others (chmod 600 it)");
    return {};
}

} // namespace

Secrets Secrets::load(const QString &path, const QProcessEnvironment &environment, QStringList &problems)
{
    Secrets s;
    s.environment = environment;
    if (path.isEmpty())
        return s;
    const QString unsafe = unsafeBecause(path);
    QFile f(path);
    // A refused file adds no entries, so only the environment supplies passwords.
    if (!unsafe.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems
            << QStringLiteral("password file %1 %2").arg(path, unsafe.isEmpty() ? f.errorString() : unsafe);
        return s;
    }
    QTextStream in(&f);
    in.setCodec("UTF-8");
    for (int lineNo = 1; !in.atEnd(); ++lineNo) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int eq = line.indexOf('=');
        // A line with no '=', or one that starts with it, is skipped. The problem names only its
        // line number and never echoes its text.
        if (eq <= 0) {
            // The line is not quoted: it may be a password.
            problems << QStringLiteral("password file %1 line %2: expected key=value").arg(path).arg(lineNo);
            continue;
        }
        // A repeated key keeps its last value. "gui=" stores an empty password.
        s.file.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return s;
}

std::optional<QString> Secrets::mqttPassword() const
{
    if (auto v = fromEnvironment(QStringLiteral("ONX_MQTT_PASSWORD")))
        return v;
    return fromFile(QStringLiteral("mqtt"));
}

std::optional<QString> Secrets::find(const QString &sensor, const QString &fileKey,
                                     const QString &envWord) const
{
    // Sensor "north-2" with envWord GUI gives ONX_GUI_PASSWORD_NORTH_2.
    const QString envOwn =
        QStringLiteral("ONX_%1_PASSWORD_%2").arg(envWord, sensor.toUpper().replace('-', '_'));
    if (auto v = fromEnvironment(envOwn))
        return v;
    if (auto v = fromFile(sensor + '.' + fileKey))
        return v;
    if (auto v = fromEnvironment(QStringLiteral("ONX_%1_PASSWORD").arg(envWord)))
        return v;
    return fromFile(fileKey);
}

std::optional<QString> Secrets::fromEnvironment(const QString &name) const
{
    // A variable that is set but empty still counts as given and stops the search.
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

std::optional<QString> Secrets::fromFile(const QString &key) const
{
    const auto it = file.constFind(key);
    return it == file.constEnd() ? std::nullopt : std::optional<QString>(*it);
}
