// The service logbook: entries of a session against onx-sim in order after a restart, no password in
// the database, an unusable database that does not stop an Apply, the schema version guard, the kind
// filter and the CSV export in both separator formats.
#include "catalogue/Language.h"
#include "config/ConfigReader.h"
#include "config/ConfigRestore.h"
#include "config/DeviceLogin.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "logbook/LogbookRecorder.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/SimProcess.h"
#include "version/BuildVersion.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Port 0 lets the system choose the simulator's TCP port, which sim->port() then reports. start()
// fails if the simulator never becomes ready, the connection fails, or the serial read back is not
// 1234567.
struct Session
{
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Client> client;

    bool start(Language &language)
    {
        sim = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"});
        if (!sim->waitReady())
            return false;
        client = std::make_unique<Client>(language);
        client->connect_tcp("127.0.0.1", QString::number(sim->port()));
        client->getData(); // the serial number the entries go under
        return client->connected && client->get_Onx_serial_number() == "1234567";
    }
};

// Returns empty bytes when the file cannot be opened, so a missing write-ahead log adds nothing.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pragma(const QString &path, const QString &name)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA " + name) && q.next())
                value = q.value(0).toString();
            if (name.contains('='))
                value = "set";
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("probe");
    return value;
}

// Every entry goes under serial 0001234; oldValue and the time are left at their defaults.
LogbookEntry make(const char *kind, const QString &what, const QString &newValue, const QString &detail = {})
{
    LogbookEntry e;
    e.serial = "0001234";
    e.kind = kind;
    e.what = what;
    e.newValue = newValue;
    e.detail = detail;
    return e;
}

} // namespace

class TestLogbook : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    // One temporary folder shared by all slots, each of which uses its own file names inside it.
    QTemporaryDir dir;

private slots:
    void sessionIsKeptAcrossARestart()
    {
        const QString path = dir.filePath("session/logbook.sqlite");
        Session s;
        QVERIFY(s.start(language));
        {
            Logbook logbook(path);
            QVERIFY2(logbook.isOpen(), qPrintable(logbook.lastError()));
            LogbookRecorder recorder(*s.client, logbook);
            const auto level = DeviceLogin::login(*s.client, "ONXGUI", "LEVEL3", 100ms);
            QCOMPARE(std::get<int>(level), 3);
            recorder.recordLogin(3);
            const auto device = std::get<DeviceConfiguration>(ConfigReader::read(*s.client));
            const ApplyDict before = ConfigRestore::applyDictOf(device);
            // Giving the recorder the configuration as read lets each write entry carry an old
            // value, e.g. Unit 2 before and 1 after.
            recorder.setKnownConfiguration(device.identity.serial, before);
            ApplyChoices changed;
            changed.unit = 1;
            changed.avg_granularity = 60;
            s.client->stage(changed);
            s.client->apply_config(ConfigReader::held);
            s.client->set_DAC_calibration(810, 4010);
        }
        Logbook reopened(path);
        QVERIFY(reopened.isOpen());
        const std::vector<LogbookEntry> all = reopened.entries("1234567");
        QStringList seen;
        for (const LogbookEntry &e : all)
            seen << e.kind + "|" + e.what + "|" + e.oldValue + "|" + e.newValue + "|" +
                        (e.acknowledged ? QString::number(*e.acknowledged) : "-");
        // Entries come back newest first: calibration, then the two writes, then the login, which
        // has no acknowledgement and so shows "-".
        QCOMPARE(seen, (QStringList{"calibration|4-20 mA calibration codes||810 / 4010|1",
                                    "write|AvgGranularity|30|60|1", "write|Unit|2|1|1",
                                    "login|Access level||3|-"}));
        QVERIFY(all.front().at >= all.back().at);
        QVERIFY(reopened.entries("7654321").empty());
        // Filtering by kind leaves only the single login entry.
        QCOMPARE(reopened.entries("1234567", LogbookEntry::Login).size(), std::size_t(1));

        QCOMPARE(pragma(path, "journal_mode"), QString("wal"));
        // The file must carry the program's own schema version.
        QCOMPARE(pragma(path, "user_version"), QString::number(Logbook::SchemaVersion));
        // Neither password nor its register words reach the database or its write-ahead log.
        const QByteArray stored = fileBytes(path) + fileBytes(path + "-wal");
        QVERIFY(!stored.isEmpty());
        for (const QByteArray &secret : {QByteArray("LEVEL3"), QByteArray("ONXGUI"), QByteArray("EL3L")})
            QVERIFY(!stored.contains(secret));
    }

    void unusableLogbookDoesNotStopAnApply()
    {
        QFile blocker(dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file sits where the folder should be, so the database cannot be created.
        Logbook logbook(dir.filePath("not-a-folder/logbook.sqlite"));
        QVERIFY(!logbook.isOpen());
        QVERIFY(!logbook.lastError().isEmpty());

        Session s;
        QVERIFY(s.start(language));
        LogbookRecorder recorder(*s.client, logbook);
        QCOMPARE(std::get<int>(DeviceLogin::login(*s.client, "ONXGUI", "LEVEL3", 100ms)), 3);
        ConsoleCapture console;
        // Only the simulator's writes logged after this mark belong to the Apply.
        const int mark = s.sim->writeLog().size();
        ApplyChoices changed;
        changed.unit = 1;
        s.client->stage(changed);
        s.client->apply_config(ConfigReader::held);
        const QStringList writes = s.sim->writeLog().mid(mark);
        // The Apply still wrote the device from its first write to its last, and the input read
        // back shows it took effect, all without a logbook.
        QVERIFY(writes.first().contains("start=100 words=0x454c"));
        QVERIFY(writes.last().contains("start=100 words=0x0000,0x0000,0x0000"));
        QCOMPARE(s.sim->control("get input 20"), QString("ok 1"));
        // The lost entry is reported on the console instead of stopping the Apply.
        QVERIFY(!console.take().filter("Logbook: not recorded (write, Configuration").isEmpty());
    }

    void newerSchemaIsNotTouched()
    {
        const QString path = dir.filePath("newer.sqlite");
        // Creating the file with version 7 means the Logbook finds a schema newer than it knows.
        QCOMPARE(pragma(path, "user_version = 7"), QString("set"));
        Logbook logbook(path);
        QVERIFY(!logbook.isOpen());
        QVERIFY(logbook.lastError().contains("schema version 7"));
        // The version is unchanged, so the refused database was not rewritten.
        QCOMPARE(pragma(path, "user_version"), QString("7"));
    }

    void csvInBothFormats()
    {
        Logbook logbook(dir.filePath("csv.sqlite"));
        LogbookEntry a = make(LogbookEntry::Write, "4mAEquivalent", "30.5", "from file a,b");
        LogbookEntry b = make(LogbookEntry::Boost, "Sensor boost", "");
        // A false acknowledgement is exported as "no"; an unset one as an empty cell.
        b.acknowledged = false;
        QVERIFY(logbook.add(a) && logbook.add(b));
        const auto entries = logbook.entries("0001234");
        QVERIFY(Logbook::exportCsv(entries, dir.filePath("comma.csv"), true));
        QVERIFY(Logbook::exportCsv(entries, dir.filePath("semicolon.csv"), false));
        // A byte order mark first, so that a spreadsheet reads UTF-8; then the release, then the header.
        const QByteArray bom("\xEF\xBB\xBF");
        const QByteArray commaBytes = fileBytes(dir.filePath("comma.csv"));
        const QByteArray semiBytes = fileBytes(dir.filePath("semicolon.csv"));
        QVERIFY(commaBytes.startsWith(bom) && semiBytes.startsWith(bom));
        const QStringList comma = QString::fromUtf8(commaBytes.mid(bom.size())).split("\r\n");
        const QStringList semi = QString::fromUtf8(semiBytes.mid(bom.size())).split("\r\n");
        QCOMPARE(comma[0], BuildVersion::programLine("onx"));
        QCOMPARE(semi[0], comma[0]);
        QCOMPARE(comma[1], QString("time,serial,kind,what,old,new,acknowledged,verified,detail"));
        // The boost entry, added last, is the first data row because entries come newest first.
        QVERIFY(comma[2].endsWith(",0001234,boost,Sensor boost,,,no,,"));
        // The detail contains a comma, so in the comma format it is quoted.
        QVERIFY(comma[3].endsWith(",0001234,write,4mAEquivalent,,30.5,,,\"from file a,b\""));
        // In the semicolon format "30.5" becomes "30,5", and the detail needs no quotes because it
        // contains no semicolon.
        QVERIFY(semi[3].endsWith(";0001234;write;4mAEquivalent;;30,5;;;from file a,b"));
        // Export into a folder that does not exist reports failure.
        QVERIFY(!Logbook::exportCsv(entries, dir.filePath("missing/x.csv"), true));
    }

    // Cells a spreadsheet would run get a leading quote; numbers as they stand stay numbers.
    void csvCellsNeverRunAsFormulas_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("comma");     // the cell in the comma format
        QTest::addColumn<QString>("semicolon"); // and in the semicolon format
        QTest::newRow("formula") << "=1+2"
                                 << "'=1+2"
                                 << "'=1+2";
        QTest::newRow("command") << "=cmd|' /C calc'!A0"
                                 << "'=cmd|' /C calc'!A0"
                                 << "'=cmd|' /C calc'!A0";
        QTest::newRow("plus") << "+SUM(A1)"
                              << "'+SUM(A1)"
                              << "'+SUM(A1)";
        QTest::newRow("minus") << "-A1*2"
                               << "'-A1*2"
                               << "'-A1*2";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1"
                             << "'\t=1";
        // A carriage return forces quotes in both formats, around the already quote-prefixed text.
        QTest::newRow("carriage return") << "\r=1"
                                         << "\"'\r=1\""
                                         << "\"'\r=1\"";
        // The comma needs quoting only in the comma format.
        QTest::newRow("formula with separator") << "=A1,B1"
                                                << "\"'=A1,B1\""
                                                << "'=A1,B1";
        // A plain number gets no leading quote; only its decimal point changes in the semicolon
        // format.
        QTest::newRow("negative number") << "-3.5"
                                         << "-3.5"
                                         << "-3,5";
        QTest::newRow("signed number") << "+2"
                                       << "+2"
                                       << "+2";
        // "-inf" is not taken as a number, so it is guarded like a formula.
        QTest::newRow("minus infinity") << "-inf"
                                        << "'-inf"
                                        << "'-inf";
        QTest::newRow("number after a tab") << "\t-3"
                                            << "'\t-3"
                                            << "'\t-3";
        // A dash not at the start of the text needs no guard.
        QTest::newRow("dash inside") << "4-20 mA"
                                     << "4-20 mA"
                                     << "4-20 mA";
    }
    void csvCellsNeverRunAsFormulas()
    {
        QFETCH(QString, value);
        QFETCH(QString, comma);
        QFETCH(QString, semicolon);
        LogbookEntry e = make(LogbookEntry::Write, "20mAEquivalent", value);
        e.at = QDateTime::currentDateTimeUtc();
        for (const bool commaFormat : {true, false}) {
            const QString path = dir.filePath(commaFormat ? "cells-comma.csv" : "cells-semicolon.csv");
            QVERIFY(Logbook::exportCsv({e}, path, commaFormat));
            const QString row = QString::fromUtf8(fileBytes(path)).split("\r\n").value(2);
            const QString sep = commaFormat ? "," : ";";
            QVERIFY2(
                row.contains(sep + "20mAEquivalent" + sep + sep + (commaFormat ? comma : semicolon) + sep),
                qPrintable(row));
        }
    }

    // Another program holding the logbook at start does not switch it off for the session.
    void lockedLogbookIsTriedAgain()
    {
        const QString path = dir.filePath("locked.sqlite");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("CREATE TABLE t (x)"));
            // The exclusive transaction keeps the logbook from opening until COMMIT.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));

            // The 50 ms limit keeps the locked open from holding up the test.
            Logbook logbook(path, 50ms);
            QVERIFY(!logbook.isOpen());
            QVERIFY2(logbook.lastError().contains("locked"), qPrintable(logbook.lastError()));
            LogbookEntry first = make(LogbookEntry::Boost, "Sensor boost", "");
            QVERIFY(!logbook.add(first)); // still locked

            QVERIFY(q.exec("COMMIT"));
            LogbookEntry second = make(LogbookEntry::Boost, "Sensor boost", "again");
            // The add opens the database again now that the lock is gone, so the logbook becomes
            // usable mid-session.
            QVERIFY(logbook.add(second));
            QVERIFY(logbook.isOpen());
            const auto entries = logbook.entries("0001234");
            // Only the second entry exists; the first, refused while locked, was not held back and
            // written later.
            QCOMPARE(entries.size(), std::size_t(1));
            QCOMPARE(entries[0].newValue, QString("again"));
            // Closing inside the block and removing the connection after it lets Qt release the
            // connection without it still being in use.
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
    }
};

QTEST_GUILESS_MAIN(TestLogbook)
#include "tst_Logbook.moc"
