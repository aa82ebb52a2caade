// Configuration files without a device: the JSON round trip, files that must be refused, the decode of
// values a file cannot hold, the comparison, and the restore plan (what is written, what is kept).
#include "catalogue/Language.h"
#include "config/ConfigComparison.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "config/ConfigRestore.h"
#include "device/Client.h"
#include "tests/support/FakeLink.h"
#include "version/BuildVersion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

namespace F = ConfigFields;

// Builds a configuration from a fake device loaded with typical registers, optionally edited
// first, and decoded with the fixed time 2026-03-07 09:05:03. That time is where the
// "20260307-090503" in every suggested name below comes from. std::get throws if decoding yields a
// ConfigProblem, so a change must leave the registers decodable.
DeviceConfiguration typical(const std::function<void(std::vector<Reg::Word> &)> &change = {})
{
    FakeDevice device;
    loadTypicalDevice(device);
    // The edit runs on the raw input words before decoding, so the result looks exactly as if the
    // device had held those values.
    if (change)
        change(device.input);
    auto decoded =
        DeviceConfiguration::fromInputRegisters(device.input, QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)));
    return std::get<DeviceConfiguration>(decoded);
}

// Produces file text that differs from a valid saved file only by the given edit. Each refusal row
// therefore exercises one fault against an otherwise loadable file.
QByteArray edited(const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject root = QJsonDocument::fromJson(ConfigFile::toJson(typical())).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

// QJsonObject::toObject returns a copy, so each nested level is read, changed and written back in
// turn. Without the last two assignments the new value would be lost and the file would stay
// valid.
void setValue(QJsonObject &root, const QString &key, const QJsonValue &value)
{
    QJsonObject config = root["configuration"].toObject();
    QJsonObject entry = config[key].toObject();
    entry["value"] = value;
    config[key] = entry;
    root["configuration"] = config;
}

// Gives an empty string when the variant holds a configuration. A row expecting a problem then
// fails its comparison instead of throwing from std::get.
QString problemKey(const std::variant<DeviceConfiguration, ConfigProblem> &v)
{
    const auto *p = std::get_if<ConfigProblem>(&v);
    return p ? p->key : QString();
}

// Flattens the kept values to "key:reasonKey" in the plan's own order, so the comparisons below
// check the order as well as the contents.
QStringList keptKeys(const RestorePlan &plan)
{
    QStringList out;
    for (const KeptValue &k : plan.kept)
        out << k.key + ":" + k.reasonKey;
    return out;
}

} // namespace

class TestConfigCore : public QObject
{
    Q_OBJECT

private slots:
    void fileRoundTrip()
    {
        const DeviceConfiguration saved = typical();
        const QByteArray json = ConfigFile::toJson(saved);
        const QJsonObject root = QJsonDocument::fromJson(json).object();
        // Header of the file: format version 1 and the program line of the tool that wrote it.
        QCOMPARE(root["version"].toInt(), 1);
        QCOMPARE(root["tool"].toString(), BuildVersion::programLine("onx"));
        QCOMPARE(root["identity"].toObject()["VeldrinOnxSerialNumber"].toString(), QString("0001234"));
        QCOMPARE(root["identity"].toObject()["FirmwareVersion"].toString(), QString("v4.0.4b7"));
        const QJsonObject config = root["configuration"].toObject();
        // One entry per field in F::all, with nothing extra and nothing missing.
        QCOMPARE(config.size(), int(F::all.size()));
        QCOMPARE(config["AvgGranularity"].toObject()["unit"].toString(), QString("s"));
        // Analog output Hs in unit system 1: the bounds are heating values.
        QCOMPARE(config["20mAEquivalent"].toObject()["unit"].toString(), QString("MJ/m³"));
        QCOMPARE(config["ReferenceConditions"].toObject()["meaning"].toString(),
                 QString("15°C/0°C, 1013.25 mbar"));

        // The reload must give back equal values, identity and time, and must compare as the same
        // configuration.
        const auto loaded = ConfigFile::fromJson(json);
        QVERIFY(std::holds_alternative<DeviceConfiguration>(loaded));
        const DeviceConfiguration &back = std::get<DeviceConfiguration>(loaded);
        QVERIFY(back.values == saved.values);
        QCOMPARE(back.identity.serialNumber, qint64(1234));
        QCOMPARE(back.identity.hardwareEdition, 1);
        QCOMPARE(back.taken, saved.taken);
        QVERIFY(ConfigComparison::compare(saved, back).same());
        // The name is the serial text, "_", the time taken as yyyyMMdd-hhmmss, then
        // ".onxcfg.json": 0001234 + 20260307-090503.
        QCOMPARE(ConfigFile::suggestedName(saved), QString("0001234_20260307-090503.onxcfg.json"));

        // Files of releases that did not name themselves load as before.
        QJsonObject unnamed = root;
        // Removes only the program line from an otherwise valid file; such a file must still load.
        unnamed.remove("tool");
        QVERIFY(std::holds_alternative<DeviceConfiguration>(
            ConfigFile::fromJson(QJsonDocument(unnamed).toJson())));
    }

    // A serial read from a file or a device never puts a folder into the suggested name.
    void suggestedNameTakesOnlyASafeSerial_data()
    {
        // Each row gives a serial and the start of the name expected for it. An accepted serial is
        // used as it stands; any other becomes "unknown".
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("start");
        QTest::newRow("digits") << "0001234"
                                << "0001234_";
        QTest::newRow("letters and dash") << "AB-12"
                                          << "AB-12_";
        QTest::newRow("empty") << ""
                               << "unknown_";
        QTest::newRow("slash") << "12/34"
                               << "unknown_";
        QTest::newRow("parent folder") << "../../etc/x"
                                       << "unknown_";
        QTest::newRow("dots") << ".."
                              << "unknown_";
        QTest::newRow("backslash") << "12\\34"
                                   << "unknown_";
        QTest::newRow("colon") << "C:12"
                               << "unknown_";
        QTest::newRow("space") << "12 34"
                               << "unknown_";
        // Thirty-three digits are refused even though every character passes, so the length is
        // bounded as well as the character set.
        QTest::newRow("33 characters") << QString(33, '7') << "unknown_";
    }
    void suggestedNameTakesOnlyASafeSerial()
    {
        QFETCH(QString, serial);
        QFETCH(QString, start);
        DeviceConfiguration config = typical();
        // Only the serial text is replaced; the time stays fixed, so every row expects the same
        // tail.
        config.identity.serial = serial;
        const QString name = ConfigFile::suggestedName(config);
        QCOMPARE(name, start + "20260307-090503.onxcfg.json");
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        // Truncated text that is not valid JSON at all.
        QTest::newRow("not JSON") << QByteArray("{\"format\": ") << "ErrConfigNotJson";
        // Valid JSON whose top level is an array is reported the same way as text that is not
        // JSON.
        QTest::newRow("array") << QByteArray("[1, 2]") << "ErrConfigNotJson";
        QTest::newRow("other format")
            << edited([](QJsonObject &r) { r["format"] = "csv"; }) << "ErrConfigNotConfiguration";
        // Version 2 and the text "1" give different problem keys: an unknown number is told apart
        // from a version of the wrong JSON type.
        QTest::newRow("version 2") << edited([](QJsonObject &r) { r["version"] = 2; }) << "ErrConfigVersion";
        QTest::newRow("version as text")
            << edited([](QJsonObject &r) { r["version"] = "1"; }) << "ErrConfigVersionText";
        // The remaining rows each break one value or identity field and all expect the same
        // damaged-file key.
        QTest::newRow("value missing") << edited([](QJsonObject &r) {
            QJsonObject c = r["configuration"].toObject();
            c.remove("CorrelativeModel");
            r["configuration"] = c;
        }) << "ErrConfigFileDamaged";
        QTest::newRow("model 31") << edited([](QJsonObject &r) { setValue(r, "CorrelativeModel", 31); })
                                  << "ErrConfigFileDamaged";
        QTest::newRow("unit 1.5") << edited([](QJsonObject &r) { setValue(r, "Unit", 1.5); })
                                  << "ErrConfigFileDamaged";
        QTest::newRow("address as text")
            << edited([](QJsonObject &r) { setValue(r, "VeldrinOnxModbusAddress", "18"); })
            << "ErrConfigFileDamaged";
        // 4294967296 is one more than the largest 32-bit unsigned value.
        QTest::newRow("serial beyond 32 bits") << edited([](QJsonObject &r) {
            QJsonObject id = r["identity"].toObject();
            id["VeldrinOnxSerialNumber"] = "4294967296";
            r["identity"] = id;
        }) << "ErrConfigFileDamaged";
        QTest::newRow("hardware edition 5") << edited([](QJsonObject &r) {
            QJsonObject id = r["identity"].toObject();
            id["HardwareEditionCode"] = 5;
            r["identity"] = id;
        }) << "ErrConfigFileDamaged";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        // problemKey yields "" for a file that loads, so an accepted file fails this comparison.
        QCOMPARE(problemKey(ConfigFile::fromJson(text)), problem);
    }

    void deviceValuesAFileCannotHold_data()
    {
        // Register index, the raw word written there, the field the message names, and what it
        // says the register held.
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("held"); // what the message says the register held
        QTest::newRow("model 31") << int(Reg::Input::CorrelativeModel) << 31 << "CorrelativeModel"
                                  << "31";
        QTest::newRow("unit 0") << int(Reg::Input::Unit) << 0 << "Unit"
                                << "0";
        // The register after ReferenceSecond is overwritten. The message shows the pair as the
        // decoder reads it ("15 / 8"), not the raw word.
        QTest::newRow("unknown reference pair")
            << int(Reg::Input::ReferenceSecond + 1) << 0x4100 << "ReferenceConditions"
            << "15 / 8";
    }
    void deviceValuesAFileCannotHold()
    {
        QFETCH(int, reg);
        QFETCH(int, value);
        QFETCH(QString, field);
        QFETCH(QString, held);
        FakeDevice device;
        loadTypicalDevice(device);
        // One register is overwritten after the typical values are loaded, so every other value
        // stays decodable and only this one can be refused.
        device.input[reg] = static_cast<Reg::Word>(value);
        const auto decoded =
            DeviceConfiguration::fromInputRegisters(device.input, QDateTime::currentDateTime());
        QCOMPARE(problemKey(decoded), QString("ErrConfigDeviceValue"));
        // The message arguments are the field key and the held value, in that order.
        QCOMPARE(std::get<ConfigProblem>(decoded).args, (QStringList{field, held}));
    }

    void comparisonCountsValuesNotIdentity()
    {
        const DeviceConfiguration left = typical();
        // Four registers change, but only two of them are configuration values; the serial and
        // board serial are identity.
        const DeviceConfiguration right = typical([](std::vector<Reg::Word> &r) {
            r[Reg::Input::ModbusMovingAverageCount] = 20;
            r[Reg::Input::Unit] = 2;
            // XOR with 1 flips the lowest bit of the word after SerialNumber, giving a different
            // serial without touching any configuration value.
            r[Reg::Input::SerialNumber + 1] ^= 0x0001; // another device
            r[Reg::Input::BoardSerial] = 7;
        });
        const ConfigComparison c = ConfigComparison::compare(left, right);
        // Only the two values count as differences. They are listed Unit first, not in the order
        // they were changed.
        QCOMPARE(int(c.differences.size()), 2);
        QCOMPARE(c.differences[0].key, QString("Unit"));
        // The left text is the code followed by its meaning in parentheses.
        QCOMPARE(c.differences[0].left, QString("1 (MJ/m³, mbar, kg/m³, °C)"));
        QCOMPARE(c.differences[1].key, QString("ModbusMovingAverageCount"));
        QCOMPARE(c.differences[1].right, QString("20"));
        // Identity rows are listed separately; at least the first of them differs here.
        QCOMPARE(int(c.identity.size()), 4);
        QVERIFY(c.identity[0].left != c.identity[0].right);
    }

    void offeredModels_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<qint64>("additional");
        QTest::addColumn<QVector<int>>("models");
        // Each row gives the two identity fields and the model numbers expected from
        // offeredModels, in order.
        QTest::newRow("fixed three") << 111 << qint64(0) << QVector<int>{0, 6, 7};
        // Additional models 1021 add models 10 and 21 after those from the available digits.
        QTest::newRow("digits and pairs") << 11145 << qint64(1021) << QVector<int>{0, 6, 7, 4, 5, 10, 21};
        QTest::newRow("30 replaces Arvo") << 111 << qint64(30) << QVector<int>{6, 7, 21, 30};
        // An additional value of 22 adds nothing; the list is the same as with 0.
        QTest::newRow("unknown pair") << 111 << qint64(22) << QVector<int>{0, 6, 7};
    }
    void offeredModels()
    {
        QFETCH(int, available);
        QFETCH(qint64, additional);
        QFETCH(QVector<int>, models);
        DeviceIdentity id;
        id.availableModels = available;
        id.additionalModels = additional;
        const std::vector<int> got = id.offeredModels();
        // Copies the std::vector into a QVector so QCOMPARE can compare it element by element.
        QCOMPARE(QVector<int>(got.begin(), got.end()), models);
    }

    void planKeepsTheDevicesOwnValuesUnlessAsked()
    {
        const DeviceConfiguration device = typical();
        // The file differs from the device in the address, the 4 mA calibration, the serial and
        // the MN model.
        const DeviceConfiguration file = typical([](std::vector<Reg::Word> &r) {
            r[Reg::Input::ModbusAddress] = 30;
            r[Reg::Input::DAC4mA] = 810;
            r[Reg::Input::SerialNumber + 1] ^= 0x0001; // another serial
            r[Reg::Input::MNModel] = 0;
        });
        // The last argument is the access level. With default options, level 5 stages the MN model
        // but keeps the address, calibration and serial.
        auto plain = std::get<RestorePlan>(RestorePlan::make(file, device, {}, 5));
        // Kept values are not staged: the write takes them from the device as it holds them then.
        QVERIFY(!plain.staged.modbus_address);
        QVERIFY(!plain.staged.system_serial);
        QCOMPARE(plain.staged.mn_model, std::optional<int>(0));
        QVERIFY(!plain.writeCalibration);
        // All three are kept for the reason "device's own", listed in the order address,
        // calibration, serial.
        QCOMPARE(keptKeys(plain), (QStringList{"VeldrinOnxModbusAddress:ConfigKeptDeviceOwn",
                                               "4mACalibrationCounter:ConfigKeptDeviceOwn",
                                               "VeldrinOnxSerialNumber:ConfigKeptDeviceOwn"}));

        RestoreOptions all;
        // Asking for address, serial and calibration moves all three from kept to staged.
        all.includeAddress = all.includeSerial = all.includeCalibration = true;
        auto full = std::get<RestorePlan>(RestorePlan::make(file, device, all, 5));
        QCOMPARE(full.staged.modbus_address, std::optional<int>(30));
        // The staged serial is the file's, which differs from the device's serial by one bit.
        QCOMPARE(full.staged.system_serial, std::optional<qint64>(file.identity.serialNumber));
        QVERIFY(full.writeCalibration);
        QVERIFY(full.kept.empty());
        // Every value and the serial, but the model: it is locked, so it stays the device's.
        QCOMPARE(full.keys.size(), F::all.size());
        // The file's model equals the device's here, yet the locked model is still left out of the
        // keys.
        QVERIFY(std::find(full.keys.begin(), full.keys.end(), "CorrelativeModel") == full.keys.end());
    }

    void planFollowsTheAccessLevel_data()
    {
        // Same file and device as in the plan test above, with every option asked for. Only the
        // level changes, and each row lists what that level keeps.
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("kept");
        const QString address = "VeldrinOnxModbusAddress:ConfigKeptLevel";
        const QString serial = "VeldrinOnxSerialNumber:ConfigKeptLevel";
        const QString mn = "MNModel:ConfigKeptLevel";
        const QString dac = "4mACalibrationCounter:ConfigKeptLevel";
        // At level 1 the MN model is kept as well, and it comes first in the list.
        QTest::newRow("1") << 1 << QStringList{mn, address, dac, serial};
        QTest::newRow("2") << 2 << QStringList{address, serial};
        QTest::newRow("3") << 3 << QStringList{serial};
        QTest::newRow("4") << 4 << QStringList{};
    }
    void planFollowsTheAccessLevel()
    {
        QFETCH(int, level);
        QFETCH(QStringList, kept);
        const DeviceConfiguration device = typical();
        const DeviceConfiguration file = typical([](std::vector<Reg::Word> &r) {
            r[Reg::Input::ModbusAddress] = 30;
            r[Reg::Input::DAC4mA] = 810;
            r[Reg::Input::SerialNumber + 1] ^= 0x0001;
            r[Reg::Input::MNModel] = 0;
        });
        RestoreOptions all;
        all.includeAddress = all.includeSerial = all.includeCalibration = true;
        const auto plan = std::get<RestorePlan>(RestorePlan::make(file, device, all, level));
        QCOMPARE(keptKeys(plan), kept);
        // The address is staged only from level 3 up, which matches it leaving the kept list at
        // level 3.
        QCOMPARE(plan.staged.modbus_address, level >= 3 ? std::optional<int>(30) : std::nullopt);
    }

    void planRefusals_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("fileValue");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("problem");
        QTest::newRow("other hardware edition")
            << int(Reg::Input::HardwareEdition) << 2 << 5 << "ErrConfigHardware";
        // The typical device offers models 0, 6, 10 and 11, and its model lock is on.
        QTest::newRow("model not offered") << int(Reg::Input::CorrelativeModel) << 7 << 5 << "ErrConfigModel";
        // Level 0 is refused outright with ErrConfigLevel.
        QTest::newRow("level 0") << int(Reg::Input::Unit) << 2 << 0 << "ErrConfigLevel";
        // A level of 111 is expected to refuse with ErrConfigLoginFirst.
        QTest::newRow("failed login") << int(Reg::Input::Unit) << 2 << 111 << "ErrConfigLoginFirst";
    }
    void planRefusals()
    {
        QFETCH(int, reg);
        QFETCH(int, fileValue);
        QFETCH(int, level);
        QFETCH(QString, problem);
        // FlagWord1 is cleared on the device for every row; the file alone gets the row's register
        // value.
        const DeviceConfiguration device =
            typical([](std::vector<Reg::Word> &r) { r[Reg::Input::FlagWord1] = 0; });
        const DeviceConfiguration file =
            typical([&](std::vector<Reg::Word> &r) { r[reg] = static_cast<Reg::Word>(fileValue); });
        // Default options; each row must end in a refusal, not a plan.
        const auto plan = RestorePlan::make(file, device, {}, level);
        QVERIFY(std::holds_alternative<ConfigProblem>(plan));
        QCOMPARE(std::get<ConfigProblem>(plan).key, problem);
    }

    // Arguments from outside (paths, device texts) are never read as placeholders themselves.
    void problemTextFillsInOnePass()
    {
        Language &language = Language::instance();
        // If the placeholders were filled one after another, the "%1" inside the first argument
        // would be replaced by the second. Filled in one pass, both arguments appear exactly as
        // given.
        const ConfigProblem write{"ErrConfigFileWrite", {"/tmp/a%2b%1 100%", "disk %1 full"}};
        QCOMPARE(write.text(language), QString("Could not write /tmp/a%2b%1 100%: disk %1 full"));
        const ConfigProblem read{"ErrConfigDeviceValue", {"Unit", "9"}};
        // Only the end of the text is checked: the field and its held value.
        QVERIFY(read.text(language).endsWith("Unit holds 9"));
    }

    // The model's name as the form shows it, with the hardware name of the file's device filled in.
    void modelShownByName()
    {
        Language &language = Language::instance();
        const DeviceConfiguration file = typical([](std::vector<Reg::Word> &r) {
            r[Reg::Input::CorrelativeModel] = 21;
            r[Reg::Input::HardwareEdition] = 2;
        });
        // Expected name comes from the catalogue key for model 21. F::modelName with hardware
        // edition 2 must give the same text.
        const QString name = language.translate("BexaCM21");
        QCOMPARE(F::modelName(21, 2), name);
        const QJsonObject root = QJsonDocument::fromJson(ConfigFile::toJson(file)).object();
        // The file's "meaning" for the model and the comparison text "21 (name)" use that same
        // name.
        QCOMPARE(root["configuration"].toObject()["CorrelativeModel"].toObject()["meaning"].toString(), name);
        QCOMPARE(ConfigComparison::valueText(file, "CorrelativeModel"), "21 (" + name + ")");
        const DeviceConfiguration device = typical([](std::vector<Reg::Word> &r) {
            r[Reg::Input::FlagWord1] = 0;
            r[Reg::Input::HardwareEdition] = 2;
        });
        // Device on edition 2 with FlagWord1 cleared; the file's model 21 is refused, and the only
        // argument is the model's name.
        const auto plan = RestorePlan::make(file, device, {}, 5);
        QCOMPARE(std::get<ConfigProblem>(plan).args, QStringList{name});
        // No "$" remains in the finished message, so whatever marker the catalogue text carries
        // has been filled.
        QVERIFY(!std::get<ConfigProblem>(plan).text(language).contains("$"));
    }

    // What the device answered to each step decides the outcome; an unanswered relock is tried once
    // more, and a write that fails at the unlock sends no payload.
    void unansweredStepsDecideTheOutcome_data()
    {
        QTest::addColumn<int>("failWrite"); // from the end when negative: -1 the relock
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("retried");
        QTest::addColumn<bool>("mayBeUnlocked");
        QTest::addColumn<int>("writes");
        using O = RestoreResult::Outcome;
        // Write 1000 is never reached, so every step is answered: the unlock, ten payload writes
        // and the relock make 12. The other rows count the same way, with index 0 the unlock and
        // 11 the relock.
        QTest::newRow("all answered") << 1000 << int(O::Written) << false << false << 12;
        // A failed unlock sends no payload: only the unlock and the closing relock are sent, so 2
        // writes.
        QTest::newRow("unlock") << 0 << int(O::NotWritten) << false << false << 2;
        QTest::newRow("first payload write") << 1 << int(O::NotWritten) << false << false << 12;
        // The relock fails once and is sent again, giving 13 writes; the second answer makes the
        // outcome Written.
        QTest::newRow("relock, answered the second time") << 11 << int(O::Written) << true << false << 13;
    }
    void unansweredStepsDecideTheOutcome()
    {
        QFETCH(int, failWrite);
        QFETCH(int, outcome);
        QFETCH(bool, retried);
        QFETCH(bool, mayBeUnlocked);
        QFETCH(int, writes);
        // Shared because the link holds the device while the test later reads its write log and
        // sets the failing write number.
        auto device = std::make_shared<FakeDevice>();
        loadTypicalDevice(*device);
        Client client(Language::instance());
        client.connectLink(std::make_unique<FakeLink>(device));
        // The password words and access level are set directly, without a login exchange.
        client.level_password_words.set({1, 2, 3});
        client.authorization_level = 5;
        const DeviceConfiguration file = typical([](std::vector<Reg::Word> &r) { r[Reg::Input::Unit] = 3; });
        RestoreOptions options;
        options.verify = false;
        // A zero retry delay keeps the relock-retry row from waiting.
        options.relockRetryAfter = std::chrono::milliseconds(0);
        RestoreResult r = ConfigRestore::prepare(client, file, options);
        QVERIFY(!r.problem);
        // Set only after prepare, so the numbering of failed writes starts at the writes made by
        // write().
        device->failWriteNumber = failWrite;
        ConfigRestore::write(client, file, options, r);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.relockRetried, retried);
        QCOMPARE(r.relockedOnRetry, retried);
        QCOMPARE(r.mayBeUnlocked(), mayBeUnlocked);
        QVERIFY(r.write);
        // The write counts as unlocked in every row except the one whose unlock failed.
        QCOMPARE(r.write->unlocked, failWrite != 0);
        const std::vector<FakeDevice::Write> sent = device->takeWrites();
        QCOMPARE(int(sent.size()), writes);
        // In each row, including the failed unlock, the last write is the relock: three zero words
        // to the access lock.
        QCOMPARE(sent.back().address, int(Reg::Holding::AccessLock));
        QCOMPARE(sent.back().words, (ModbusLink::Words{0, 0, 0}));
    }

    void lockedModelIsKept()
    {
        // The typical device has its model lock on; the file asks for model 0 instead.
        const DeviceConfiguration device = typical(); // model lock on
        const DeviceConfiguration file =
            typical([](std::vector<Reg::Word> &r) { r[Reg::Input::CorrelativeModel] = 0; });
        const auto plan = std::get<RestorePlan>(RestorePlan::make(file, device, {}, 5));
        // The model is the only kept value, with the reason "locked", and composition_range is not
        // staged either.
        QCOMPARE(keptKeys(plan), QStringList{"CorrelativeModel:ConfigKeptLocked"});
        QVERIFY(!plan.staged.composition_range);
    }
};

QTEST_GUILESS_MAIN(TestConfigCore)
#include "tst_ConfigCore.moc"
