// Configuration files against onx-sim over TCP: save, change, compare, restore in one protected write
// with a read-back equal to the file, an exception answer during the restore, a clone to a second
// simulator at another unit, and files the device must refuse without a single write.
#include "catalogue/Language.h"
#include "config/ConfigComparison.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "config/ConfigReader.h"
#include "config/ConfigRestore.h"
#include "config/DeviceLogin.h"
#include "device/Client.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/SimProcess.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// One simulator process and one client talking to it over TCP. start must succeed before read or
// writesSince is used.
struct Rig
{
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Client> client;

    // Port 0 lets the simulator choose a free port, which the client then reads. Returns false if
    // the simulator is not ready, the connection fails, or the login is refused.
    bool start(Language &language, const QStringList &args = {}, int unit = Reg::DefaultUnit,
               const QString &level = "LEVEL5")
    {
        sim = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"} + args);
        if (!sim->waitReady())
            return false;
        client = std::make_unique<Client>(language);
        client->connect_tcp("127.0.0.1", QString::number(sim->port()));
        client->unit = unit;
        // The login result holds an int only on success; any other alternative counts as a failed
        // start.
        return client->connected &&
               std::holds_alternative<int>(DeviceLogin::login(*client, "ONXGUI", level, 100ms));
    }

    // Any read failure ends the whole test run through qFatal, with the problem key and arguments.
    DeviceConfiguration read()
    {
        auto c = ConfigReader::read(*client);
        if (auto *p = std::get_if<ConfigProblem>(&c))
            qFatal("read failed: %s", qPrintable(p->key + " " + p->args.join(' ')));
        return std::get<DeviceConfiguration>(c);
    }

    // Writes (start register, first word) since `from`.
    QStringList writesSince(int from) const { return sim->writeLog().mid(from); }
};

QStringList keys(const std::vector<ConfigRow> &rows)
{
    QStringList out;
    for (const ConfigRow &r : rows)
        out << r.key;
    return out;
}

} // namespace

class TestConfigSim : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    // Saved files go here and are removed with the test object.
    QTemporaryDir dir;

    // A saved file, then two values changed on the device through an ordinary Apply.
    DeviceConfiguration saveThenChangeTwo(Rig &rig)
    {
        const DeviceConfiguration saved = rig.read();
        // ConfigFile::save returns something only on failure, which ends the run.
        const QString path = dir.filePath(ConfigFile::suggestedName(saved));
        if (ConfigFile::save(saved, path))
            qFatal("save failed");
        ApplyChoices changed;
        // The moving average count is raised by 5 and the granularity set to 90, then applied as
        // an ordinary change.
        changed.moving_avg_number_modbus = saved.code(ConfigFields::ModbusMovingAverageCount) + 5;
        changed.avg_granularity = 90;
        rig.client->stage(changed);
        rig.client->apply_config(ConfigReader::held);
        // The file is loaded back from disk rather than reused in memory, so the restore also
        // covers the save/load round trip.
        return std::get<DeviceConfiguration>(ConfigFile::load(path));
    }

private slots:
    void saveCompareRestore()
    {
        Rig rig;
        QVERIFY(rig.start(language));
        const DeviceConfiguration file = saveThenChangeTwo(rig);
        QCOMPARE(file.identity.serial, QString("1234567"));
        QCOMPARE(file.identity.firmware, QString("v4.0.4b7"));

        const ConfigComparison c = ConfigComparison::compare(file, rig.read());
        // Exactly the two applied values differ. The granularity row carries the unit "s" and the
        // device's new value 90.
        QCOMPARE(keys(c.differences), (QStringList{"ModbusMovingAverageCount", "AvgGranularity"}));
        QCOMPARE(c.differences[1].unit, QString("s"));
        QCOMPARE(c.differences[1].right, QString("90"));

        // Write-log size before the restore, so only the restore's own writes are checked.
        const int mark = rig.sim->writeLog().size();
        const RestoreResult r = ConfigRestore::run(*rig.client, file, {});
        QCOMPARE(int(r.outcome), int(RestoreResult::Outcome::Verified));
        // One protected exchange: the unlock, the payload, the relock, and nothing else at the lock.
        const QStringList writes = rig.writesSince(mark);
        QVERIFY(writes.size() >= 3);
        // Register 100 is the access lock. The first write there carries the password words and
        // the last writes zeros.
        QVERIFY(writes.first().contains("start=100 words=0x454c,0x4556,0x354c"));
        QVERIFY(writes.last().contains("start=100 words=0x0000,0x0000,0x0000"));
        // Exactly two writes go to register 100: the unlock and the relock.
        QCOMPARE(writes.filter("start=100 ").size(), 2);
        QVERIFY(ConfigComparison::compare(file, rig.read()).same());
    }

    // A device that answers with exceptions is not claimed as written, nor as verified.
    void exceptionDuringRestoreIsNotWritten()
    {
        Rig rig;
        QVERIFY(rig.start(language));
        const DeviceConfiguration file = saveThenChangeTwo(rig);
        // Prepared while the device still answers normally; the exception fault is switched on
        // only for the write.
        RestoreResult r = ConfigRestore::prepare(*rig.client, file, {});
        QVERIFY(!r.problem);
        QVERIFY(rig.sim->control("fault exception on").startsWith("ok"));
        ConsoleCapture console;
        ConfigRestore::write(*rig.client, file, {}, r);
        QCOMPARE(int(r.outcome), int(RestoreResult::Outcome::NotWritten));
        // No write record at all: the device could not be read first, so nothing was sent.
        QVERIFY(!r.write); // the device could not be read first, so nothing was sent
        QVERIFY(console.printed(language.translate("ErrConfigNotWritten")));
        QVERIFY(!console.printed(language.translate("InfoConfigVerified")));
        QVERIFY(rig.sim->control("fault off").startsWith("ok"));
        // Nothing took: the device still differs from the file in the two changed values.
        QCOMPARE(keys(ConfigComparison::compare(file, rig.read()).differences),
                 (QStringList{"ModbusMovingAverageCount", "AvgGranularity"}));
    }

    void cloneToASecondDevice()
    {
        Rig source, target;
        // The source runs with unit code 1 and reference 4. The target uses Modbus unit 19, its
        // own serial, and the client addresses unit 19.
        QVERIFY(source.start(language, {"--unit-code", "1", "--reference", "4"}));
        QVERIFY(target.start(language, {"--unit", "19", "--serial", "7654321"}, 19));
        const DeviceConfiguration file = source.read();
        const ConfigComparison before = ConfigComparison::compare(file, target.read());
        // Before the clone: the unit, the reference conditions and the Modbus address differ.
        QCOMPARE(keys(before.differences),
                 (QStringList{"Unit", "ReferenceConditions", "VeldrinOnxModbusAddress"}));

        const RestoreResult r = ConfigRestore::run(*target.client, file, {});
        QCOMPARE(int(r.outcome), int(RestoreResult::Outcome::Verified));
        const DeviceConfiguration after = target.read();
        // The target keeps its own address 19 and serial. The address is therefore the only
        // difference left after a verified restore.
        QCOMPARE(after.code("VeldrinOnxModbusAddress"), 19);
        QCOMPARE(after.identity.serial, QString("7654321"));
        QCOMPARE(keys(ConfigComparison::compare(file, after).differences),
                 QStringList{"VeldrinOnxModbusAddress"});
        // The client still talks to unit 19 after the restore.
        QCOMPARE(target.client->unit.load(), 19);
    }

    void foreignFilesAreRefusedWithoutAWrite_data()
    {
        QTest::addColumn<QStringList>("targetArgs");
        QTest::addColumn<int>("fileModel");
        QTest::addColumn<QString>("problem");
        QTest::newRow("other hardware edition")
            << QStringList{"--hardware", "2"} << -1 << "ErrConfigHardware";
        QTest::newRow("model not offered")
            << QStringList{"--available-models", "110", "--additional-models", "0"} << 7 << "ErrConfigModel";
    }
    void foreignFilesAreRefusedWithoutAWrite()
    {
        QFETCH(QStringList, targetArgs);
        QFETCH(int, fileModel);
        QFETCH(QString, problem);
        Rig source, target;
        QVERIFY(source.start(language));
        QVERIFY(target.start(language, targetArgs));
        DeviceConfiguration file = source.read();
        if (fileModel >= 0)
            file.values["CorrelativeModel"] = fileModel;
        // Write-log size before the run; it must not grow.
        const int mark = target.sim->writeLog().size();
        const RestoreResult r = ConfigRestore::run(*target.client, file, {});
        QCOMPARE(int(r.outcome), int(RestoreResult::Outcome::Refused));
        QCOMPARE(r.problem->key, problem);
        QVERIFY(target.writesSince(mark).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConfigSim)
#include "tst_ConfigSim.moc"
