#pragma once
// The configuration file: a versioned, indented JSON text holding one DeviceConfiguration. Reading
// checks everything before anything is used, so a damaged or foreign file never reaches a device.
#include "ConfigProblem.h"
#include "DeviceConfiguration.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace ConfigFile {

constexpr const char *Format = "onx-configuration";
constexpr int Version = 1;
constexpr const char *Suffix = ".onxcfg.json";

QByteArray toJson(const DeviceConfiguration &config);
std::variant<DeviceConfiguration, ConfigProblem> fromJson(const QByteArray &text);

// "<serial>_<yyyyMMdd-HHmmss>.onxcfg.json", the time in local time.
QString suggestedName(const DeviceConfiguration &config);

// A configuration is a few kilobytes; anything far larger is not one.
constexpr qint64 MaxSize = 1 << 20;

// Whole-file helpers; problems carry the path. `load` refuses anything but an ordinary file of at most
// `MaxSize` bytes before reading it.
std::optional<ConfigProblem> save(const DeviceConfiguration &config, const QString &path);
std::variant<DeviceConfiguration, ConfigProblem> load(const QString &path);

} // namespace ConfigFile
