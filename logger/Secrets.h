#pragma once
// The passwords of the logger: the sensors' GUI and level passwords and the broker's password, from the
// environment or from a file that only its owner may read; never from the command line.
//
// Environment: ONX_GUI_PASSWORD and ONX_LEVEL_PASSWORD for every sensor, ONX_GUI_PASSWORD_<NAME> and
// ONX_LEVEL_PASSWORD_<NAME> for one (its name in capitals, '-' as '_'), ONX_MQTT_PASSWORD.
// File: lines "gui=...", "level=...", "<name>.gui=...", "<name>.level=...", "mqtt=..."; '#' comments.
// A sensor's own password comes before the common one; at the same level the environment comes first.
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class Secrets
{
public:
    // An empty path reads the environment only. A file that its group or others may read, or that
    // belongs to someone else, is refused with a problem, and so is a line that is not key=value.
    static Secrets load(const QString &path, const QProcessEnvironment &environment, QStringList &problems);

    std::optional<QString> guiPassword(const QString &sensor) const { return find(sensor, "gui", "GUI"); }
    std::optional<QString> levelPassword(const QString &sensor) const
    {
        return find(sensor, "level", "LEVEL");
    }
    std::optional<QString> mqttPassword() const;

private:
    std::optional<QString> find(const QString &sensor, const QString &fileKey, const QString &envWord) const;
    std::optional<QString> fromEnvironment(const QString &name) const;
    std::optional<QString> fromFile(const QString &key) const;

    QProcessEnvironment environment;
    QMap<QString, QString> file;
};
