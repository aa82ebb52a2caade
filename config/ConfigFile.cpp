/*
 * Writes and reads the configuration file as JSON. toJson emits the format, version, tool line,
 * save time, an identity object, and one configuration entry per ConfigFields value, each with its
 * value plus a unit and meaning for a reader. fromJson checks the format, then the version, then
 * the identity, then every value against its field's range, and returns the first problem found
 * instead of a partly filled configuration. save goes through QSaveFile. load refuses anything but
 * an ordinary file within MaxSize before it parses.
 */
#include "ConfigFile.h"

#include "registers/ParameterRecord.h"
#include "version/BuildVersion.h"

#include "ConfigFields.h"
#include "device/SerialFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace ConfigFile {

namespace {

const QString FormatKey = QStringLiteral("format");
const QString VersionKey = QStringLiteral("version");
const QString SavedKey = QStringLiteral("saved");
// Which release wrote the file; informative only, the reader does not need it.
const QString ToolKey = QStringLiteral("tool");
const QString IdentityKey = QStringLiteral("identity");
const QString ConfigurationKey = QStringLiteral("configuration");
const QString ValueKey = QStringLiteral("value");

QJsonObject identityJson(const DeviceIdentity &id)
{
    // Both the edition's key and its code are written; only the code is read back, and the key is
    // for people.
    return QJsonObject{{Reg::SerialNumberKey, id.serial},
                       {"OnxBoardSerial", id.boardSerial},
                       {"FirmwareVersion", id.firmware},
                       {"FirmwareNumber", id.firmwareNumber},
                       {"VeldrinOnxHardwareModel", id.hardwareEditionKey()},
                       {"HardwareEditionCode", id.hardwareEdition},
                       {"AvailableModels", id.availableModels},
                       {"AdditionalModels", static_cast<double>(id.additionalModels)},
                       {"ModelLocked", id.modelLocked}};
}

QJsonObject valueJson(const DeviceConfiguration &config, const ConfigFields::Field &f)
{
    const double v = config.value(f.key);
    QJsonObject o;
    // Reals keep their fraction. Other encodings are truncated to whole numbers, which readValues
    // then requires.
    if (f.encoding == ConfigFields::Encoding::Real)
        o.insert(ValueKey, v);
    else
        o.insert(ValueKey, static_cast<qint64>(v));
    // Unit and meaning are written only when non-empty and are never read back; reading uses only
    // "value".
    const QString unit = ConfigFields::unitOf(f.key, config.code(ConfigFields::Unit),
                                              config.code(ConfigFields::AnalogOutputParameter));
    if (!unit.isEmpty())
        o.insert(QStringLiteral("unit"), unit);
    const QString meaning =
        ConfigFields::shownMeaning(f.key, static_cast<int>(v), config.identity.hardwareEdition);
    if (!meaning.isEmpty())
        o.insert(QStringLiteral("meaning"), meaning);
    return o;
}

ConfigProblem damaged(const QString &what)
{
    // The argument names the field that failed, so the message points at it.
    return ConfigProblem{QStringLiteral("ErrConfigFileDamaged"), {what}};
}

bool wholeNumber(const QJsonValue &v)
{
    // A JSON number without a fraction: 3.0 passes, while 3.5 and the string "3" do not.
    return v.isDouble() && std::trunc(v.toDouble()) == v.toDouble();
}

std::optional<ConfigProblem> readIdentity(const QJsonObject &o, DeviceIdentity &id)
{
    const QJsonValue serial = o.value(Reg::SerialNumberKey);
    const QJsonValue edition = o.value("HardwareEditionCode");
    bool serialOk = false;
    id.serialNumber = serial.toString().toLongLong(&serialOk);
    // The serial must be a JSON string holding a decimal whole number from 0 to 0xFFFFFFFF. "123"
    // passes; the number 123 and "-1" are refused.
    if (!serial.isString() || !serialOk || id.serialNumber < 0 || id.serialNumber > 0xFFFFFFFFLL)
        return damaged(QLatin1String(Reg::SerialNumberKey));
    // The hardware edition code must be a whole number from 1 to 4.
    if (!wholeNumber(edition) || edition.toInt() < 1 || edition.toInt() > 4)
        return damaged(QStringLiteral("HardwareEditionCode"));
    id.serial = serial.toString();
    id.hardwareEdition = edition.toInt();
    // The remaining identity fields are not checked and take QJsonValue's defaults (empty, 0,
    // false) when missing.
    id.boardSerial = o.value("OnxBoardSerial").toString();
    id.firmware = o.value("FirmwareVersion").toString();
    id.firmwareNumber = o.value("FirmwareNumber").toString();
    id.availableModels = o.value("AvailableModels").toInt();
    id.additionalModels = static_cast<qint64>(o.value("AdditionalModels").toDouble());
    id.modelLocked = o.value("ModelLocked").toBool();
    return std::nullopt;
}

std::optional<ConfigProblem> readValues(const QJsonObject &o, DeviceConfiguration &config)
{
    for (const ConfigFields::Field &f : ConfigFields::all) {
        // A missing field or value object gives an undefined value, which fails isDouble. Every
        // field must therefore be present, or the file is reported damaged under that field's
        // name.
        const QJsonValue v = o.value(QLatin1String(f.key)).toObject().value(ValueKey);
        const bool whole = f.encoding != ConfigFields::Encoding::Real;
        if (!v.isDouble() || (whole && !wholeNumber(v)) || v.toDouble() < f.min || v.toDouble() > f.max)
            return damaged(QString::fromLatin1(f.key));
        config.values[QString::fromLatin1(f.key)] = v.toDouble();
    }
    return std::nullopt;
}

} // namespace

QByteArray toJson(const DeviceConfiguration &config)
{
    QJsonObject values;
    for (const ConfigFields::Field &f : ConfigFields::all)
        values.insert(QLatin1String(f.key), valueJson(config, f));
    const QJsonObject root{{FormatKey, QLatin1String(Format)},
                           {VersionKey, Version},
                           {ToolKey, BuildVersion::programLine(QStringLiteral("onx"))},
                           {SavedKey, config.taken.toString(Qt::ISODate)},
                           {IdentityKey, identityJson(config.identity)},
                           {ConfigurationKey, values}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::variant<DeviceConfiguration, ConfigProblem> fromJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Unparseable text reports the parser's message; valid JSON that is not an object reports "not
    // an object".
    if (doc.isNull() || !doc.isObject())
        return ConfigProblem{QStringLiteral("ErrConfigNotJson"),
                             {doc.isNull() ? error.errorString() : QStringLiteral("not an object")}};
    const QJsonObject root = doc.object();
    // The format is checked first, so a foreign JSON file gets its own message rather than a
    // version or damage one.
    if (root.value(FormatKey).toString() != QLatin1String(Format))
        return ConfigProblem{QStringLiteral("ErrConfigNotConfiguration"), {}};
    const QJsonValue version = root.value(VersionKey);
    // A version written as text is refused, not read as a number: the file was not made by this tool.
    if (version.isString())
        return ConfigProblem{QStringLiteral("ErrConfigVersionText"), {version.toString()}};
    // The version must be a whole number equal to Version. For example, 2 or 1.5 is refused, and
    // the value is shown as it was read.
    if (!wholeNumber(version) || version.toInt() != Version)
        return ConfigProblem{QStringLiteral("ErrConfigVersion"), {version.toVariant().toString()}};
    DeviceConfiguration config;
    // The save time is not checked: a missing or malformed one leaves an invalid time and does not
    // refuse the file.
    config.taken = QDateTime::fromString(root.value(SavedKey).toString(), Qt::ISODate);
    if (auto problem = readIdentity(root.value(IdentityKey).toObject(), config.identity))
        return *problem;
    if (auto problem = readValues(root.value(ConfigurationKey).toObject(), config))
        return *problem;
    return config;
}

QString suggestedName(const DeviceConfiguration &config)
{
    // The serial goes through SerialFileName, and the save time is converted to local time before
    // formatting.
    return QStringLiteral("%1_%2%3").arg(
        SerialFileName::of(config.identity.serial),
        config.taken.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), QLatin1String(Suffix));
}

std::optional<ConfigProblem> save(const DeviceConfiguration &config, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson(config)) < 0 || !file.commit())
        return ConfigProblem{QStringLiteral("ErrConfigFileWrite"), {path, file.errorString()}};
    return std::nullopt;
}

std::variant<DeviceConfiguration, ConfigProblem> load(const QString &path)
{
    // Checked before opening: opening a pipe waits for a writer, and a device may never end.
    const QFileInfo info(path);
    // A path that does not exist passes this check and then fails at open as ErrConfigFileRead.
    if (info.exists() && !info.isFile())
        return ConfigProblem{QStringLiteral("ErrConfigFileSpecial"), {path}};
    const auto tooLarge = [&path](qint64 size) {
        return ConfigProblem{QStringLiteral("ErrConfigFileTooLarge"),
                             {path, QString::number(size), QString::number(MaxSize)}};
    };
    if (info.size() > MaxSize)
        return tooLarge(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ConfigProblem{QStringLiteral("ErrConfigFileRead"), {path, file.errorString()}};
    // The file may have grown since it was looked at: never read more than one byte past the limit.
    const QByteArray text = file.read(MaxSize + 1);
    // The reported size is the file's size now, which can exceed the size seen before opening.
    if (text.size() > MaxSize)
        return tooLarge(file.size());
    return fromJson(text);
}

} // namespace ConfigFile
