// The logger's parts without a device: the configuration file and its problems, the password sources,
// the on-disk message store (order, bound, a restart) and the published record.
#include "logger/EventLog.h"
#include "logger/LoggerConfig.h"
#include "logger/MessageStore.h"
#include "logger/MqttPublisher.h"
#include "logger/RecordJson.h"
#include "logger/Secrets.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Truncates and writes the file, then sets its permissions; owner read and write is the default,
// and the password tests pass wider ones.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text,
                  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    f.setPermissions(permissions);
    return path;
}

const QByteArray OneSensor = "[logger]\nname=site\n[sensor.north]\ntcp=127.0.0.1:1502\n";

} // namespace

class tst_LoggerParts : public QObject
{
    Q_OBJECT
private slots:
    void configReadsSensorsAndPaths();
    void configProblems_data();
    void configProblems();
    void passwordSources();
    void passwordFileReadableByOthersIsRefused();
    void storeKeepsOrderAcrossARestart();
    void storeRefusesPastItsBoundAndCounts();
    void fullStoreIsSaidOncePerStreak();
    void recordPayload();
};

// Relative paths resolve against the configuration file's folder. log_dir=logs gives dir/logs,
// log=sub/s.csv gives dir/logs/sub/s.csv, and the store lands in dir/logs/mqtt-store. A sensor
// with no log key gets NAME.csv and NAME.events.csv.
void tst_LoggerParts::configReadsSensorsAndPaths()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "l.conf",
                                   "[logger]\nlog_dir=logs\nformat=semicolon\nverdict_seconds=0.5\n"
                                   "[mqtt]\nprefix=plant/a\nstore_max_mib=2\n"
                                   "[sensor.north]\ntcp=10.0.0.5:502\nunit=7\n"
                                   "[sensor.south]\nrtu=/dev/ttyUSB0\nbaud=9600\nunit=1\nlog=sub/s.csv\n");
    QStringList problems;
    const LoggerConfig c = LoggerConfig::read(path, problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // format=semicolon is what turns comma off.
    QVERIFY(!c.comma);
    // verdict_seconds=0.5 becomes 500 ms.
    QCOMPARE(c.verdictWait, std::chrono::milliseconds(500));
    // An [mqtt] section without a host still counts as enabled.
    QVERIFY(c.mqtt.enabled);
    QCOMPARE(c.mqtt.prefix, QString("plant/a"));
    // store_max_mib=2 gives 2 × 1024 × 1024 = 2097152 bytes.
    QCOMPARE(c.mqtt.storeMaxBytes, 2LL * 1024 * 1024);
    QCOMPARE(c.mqtt.storeDir, dir.filePath("logs/mqtt-store"));
    // Sensors come in file order, so north is index 0.
    QCOMPARE(int(c.sensors.size()), 2);
    const SensorConfig &north = c.sensors[0];
    QVERIFY(north.tcp);
    QCOMPARE(north.host, QString("10.0.0.5"));
    // The port is kept as text.
    QCOMPARE(north.port, QString("502"));
    QCOMPARE(north.unit, 7);
    QCOMPARE(north.logFile, dir.filePath("logs/north.csv"));
    QCOMPARE(north.eventFile, dir.filePath("logs/north.events.csv"));
    const SensorConfig &south = c.sensors[1];
    QVERIFY(!south.tcp);
    QCOMPARE(south.serialDevice, QString("/dev/ttyUSB0"));
    QCOMPARE(south.baudrate, 9600);
    QCOMPARE(south.logFile, dir.filePath("logs/sub/s.csv"));
}

// Each row pairs a configuration with a substring that the reported problems must contain; other
// problems may appear beside it.
void tst_LoggerParts::configProblems_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no sensor") << QByteArray("[logger]\nname=x\n") << "no [sensor.NAME]";
    QTest::newRow("both links") << QByteArray("[sensor.a]\ntcp=h:1\nrtu=/dev/x\n") << "exactly one";
    QTest::newRow("no link") << QByteArray("[sensor.a]\nunit=1\n") << "exactly one";
    QTest::newRow("port missing") << QByteArray("[sensor.a]\ntcp=host\n") << "HOST:PORT";
    // An RTU unit must lie from 1 to 247, so 0 is refused.
    QTest::newRow("rtu unit 0") << QByteArray("[sensor.a]\nrtu=/dev/x\nunit=0\n") << "from 1 to 247";
    QTest::newRow("log not csv") << QByteArray("[sensor.a]\ntcp=h:1\nlog=a.txt\n") << ".csv";
    // A misspelt key is named with its section.
    QTest::newRow("typo") << QByteArray("[sensor.a]\ntcp=h:1\nunti=3\n") << "[sensor.a] unti: unknown key";
    QTest::newRow("bad name") << QByteArray("[sensor.a b]\ntcp=h:1\n") << "letters, digits";
    QTest::newRow("reserved name") << QByteArray("[sensor.logger]\ntcp=h:1\n") << "not \"logger\"";
    QTest::newRow("shared log") << QByteArray(
                                       "[sensor.a]\ntcp=h:1\nlog=x.csv\n[sensor.b]\ntcp=h:2\nlog=x.csv\n")
                                << "used by another sensor";
    // Two sensors on one TCP link are refused, just as two on one log file are.
    QTest::newRow("shared link") << QByteArray("[sensor.a]\ntcp=h:1\n[sensor.b]\ntcp=h:1\n")
                                 << "used by another sensor";
    QTest::newRow("wildcard prefix") << QByteArray("[mqtt]\nprefix=a/#\n[sensor.a]\ntcp=h:1\n")
                                     << "wildcards";
    QTest::newRow("cert without key")
        << QByteArray("[mqtt]\ntls_cert_file=c.pem\n[sensor.a]\ntcp=h:1\n") << "go together";
    QTest::newRow("retry order") << QByteArray("[logger]\nretry_min_seconds=5\nretry_max_seconds=1\n"
                                               "[sensor.a]\ntcp=h:1\n")
                                 << "below retry_min_seconds";
    QTest::newRow("format") << QByteArray("[logger]\nformat=tab\n[sensor.a]\ntcp=h:1\n")
                            << "comma or semicolon";
    // verdict_seconds must be at least 0.1, so 0 is refused.
    QTest::newRow("verdict wait") << QByteArray("[logger]\nverdict_seconds=0\n[sensor.a]\ntcp=h:1\n")
                                  << "[logger] verdict_seconds: needs a number of seconds from 0.1";
}

void tst_LoggerParts::configProblems()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QStringList problems;
    // The configuration returned is ignored; only the joined problem list is searched.
    LoggerConfig::read(writeFile(dir, "l.conf", text), problems);
    QVERIFY2(problems.join('\n').contains(problem), qPrintable(problems.join('\n')));
}

void tst_LoggerParts::passwordSources()
{
    QTemporaryDir dir;
    const QString file =
        writeFile(dir, "pw", "# comment\ngui=FILEGU\nlevel=FILELV\nnorth.level=NORTHL\nmqtt=broker\n");
    QProcessEnvironment env;
    env.insert("ONX_GUI_PASSWORD", "ENVGUI");
    env.insert("ONX_GUI_PASSWORD_SOUTH_2", "SOUTH2");
    QStringList problems;
    const Secrets s = Secrets::load(file, env, problems);
    QVERIFY(problems.isEmpty());
    // A sensor's own password first; at the same level the environment before the file.
    QCOMPARE(*s.guiPassword("north"), QString("ENVGUI"));
    // The name south-2 is matched by the environment suffix _SOUTH_2.
    QCOMPARE(*s.guiPassword("south-2"), QString("SOUTH2"));
    // The file's north.level is north's own and beats the general level=.
    QCOMPARE(*s.levelPassword("north"), QString("NORTHL"));
    // south-2 has no level password of its own, so the file's general one applies.
    QCOMPARE(*s.levelPassword("south-2"), QString("FILELV"));
    QCOMPARE(*s.mqttPassword(), QString("broker"));
    // With no file and no environment, no password is found at all.
    QVERIFY(!Secrets::load({}, {}, problems).guiPassword("north"));
}

void tst_LoggerParts::passwordFileReadableByOthersIsRefused()
{
    QTemporaryDir dir;
    // Each round rewrites the file with one extra read bit, for group and then for others. In both
    // rounds the whole file is refused with a single problem, and even its gui= line is not used.
    for (const auto extra : {QFile::ReadGroup, QFile::ReadOther}) {
        const QString file =
            writeFile(dir, "pw", "gui=ONXGUI\n", QFile::ReadOwner | QFile::WriteOwner | extra);
        QStringList problems;
        const Secrets s = Secrets::load(file, {}, problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains("may be read by others"));
        QVERIFY(!s.guiPassword("north"));
    }
}

void tst_LoggerParts::storeKeepsOrderAcrossARestart()
{
    QTemporaryDir dir;
    {
        // A bound of 1 MiB, ample for five small messages.
        MessageStore store(dir.path(), 1 << 20);
        for (int i = 0; i < 5; ++i)
            QVERIFY(store.append({"t/a", QByteArray::number(i)}));
        // remove(2) drops the two oldest, so the front is now "2".
        store.remove(2);
        QCOMPARE(store.at(0)->payload, QByteArray("2"));
    }
    // A second run takes up where the first left off, and adds behind it.
    MessageStore store(dir.path(), 1 << 20);
    // A store reopened on the same folder finds the three that were left.
    QCOMPARE(int(store.size()), 3);
    QVERIFY(store.append({"t/b", "{\"x\":1}"}));
    QStringList seen;
    for (std::size_t i = 0; i < store.size(); ++i)
        seen << QString::fromUtf8(store.at(i)->topic + ' ' + store.at(i)->payload);
    QCOMPARE(seen, QStringList({"t/a 2", "t/a 3", "t/a 4", "t/b {\"x\":1}"}));
    // Emptied, the spool starts again from nothing, and a restart finds nothing waiting.
    store.remove(store.size());
    QCOMPARE(QFileInfo(store.spoolPath()).size(), 0);
    QCOMPARE(int(MessageStore(dir.path(), 1 << 20).size()), 0);
}

void tst_LoggerParts::storeRefusesPastItsBoundAndCounts()
{
    QTemporaryDir dir;
    // Each message costs topic, space, payload and newline: 3 + 1 + 7 + 1 = 12. Two take 24 of the
    // 30 bytes, and a third would need 36, so it is refused and counted.
    MessageStore store(dir.path(), 30); // each message below costs 12 bytes
    QVERIFY(store.append({"t/a", "1234567"}));
    QVERIFY(store.append({"t/a", "1234567"}));
    QVERIFY(!store.append({"t/a", "1234567"}));
    QCOMPARE(store.refused(), 1u);
    store.remove(1);
    // After remove(1) only 12 bytes are used, so 24 fits again.
    QVERIFY(store.append({"t/a", "1234567"}));
    QCOMPARE(int(store.size()), 2);
}

void tst_LoggerParts::fullStoreIsSaidOncePerStreak()
{
    QTemporaryDir dir;
    // "onx/s/record 1234\n" is 18 bytes, so the bound of 54 holds exactly three records.
    const int spoolLine = QByteArray("onx/s/record 1234\n").size(); // what a record below costs
    MessageStore store(dir.filePath("store"), 3 * spoolLine);
    const EventLog events(dir.filePath("events.csv"));
    // Not started, the publisher only queues each record into the store.
    MqttPublisher publisher(MqttConfig{}, "site", std::nullopt, store, events); // never started: no broker
    // Records one to three fit. The fourth is refused and logs "store full"; the fifth is refused
    // in the same streak and logs nothing.
    for (int i = 0; i < 5; ++i)
        publisher.record("s", "1234");
    store.remove(1);
    // One slot freed by remove(1) takes this record and ends the streak with "store accepts".
    publisher.record("s", "1234");
    QFile f(events.file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Three lines in all, the last two being the events of the streak.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].endsWith(",store full,\"records refused from now on, 1 so far\""),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].endsWith(",store accepts,2 records refused in all"), qPrintable(lines[2]));
    // Both refused records are counted.
    QCOMPARE(store.refused(), 2u);
}

void tst_LoggerParts::recordPayload()
{
    Records r;
    r.DataDict = RecordBuilder().add("Hs", 11.25).add("Pressure", 101300.0).add("MN", qQNaN()).build();
    r.ParamDict =
        RecordBuilder().add("VeldrinOnxSerialNumber", QString("1234567")).add("Unit", qint64(2)).build();
    // An offset of 3600 s must appear as +01:00 in the payload's time.
    const QDateTime t(QDate(2026, 12, 15), QTime(22, 1, 3), Qt::OffsetFromUTC, 3600);
    const QJsonObject o = QJsonDocument::fromJson(RecordJson::payload("north", r, t)).object();
    QCOMPARE(o["sensor"].toString(), QString("north"));
    QCOMPARE(o["serial"].toString(), QString("1234567"));
    QCOMPARE(o["time"].toString(), QString("2026-12-15T22:01:03+01:00"));
    const QJsonObject values = o["values"].toObject();
    // 11.25 is exact in binary, so an exact comparison is sound.
    QCOMPARE(values["Hs"].toObject()["value"].toDouble(), 11.25);
    // The unit as the output page shows it, in the record's unit system (2).
    QCOMPARE(values["Hs"].toObject()["unit"].toString(), QString("KWh/m³"));
    // A NaN value is published as JSON null.
    QVERIFY(values["MN"].toObject()["value"].isNull());
    QCOMPARE(o["parameters"].toObject()["Unit"].toInt(), 2);
    QCOMPARE(RecordJson::rowTime("2026:12:15", "22:01:03"), QDateTime(QDate(2026, 12, 15), QTime(22, 1, 3)));
}

QTEST_GUILESS_MAIN(tst_LoggerParts)
#include "tst_LoggerParts.moc"
