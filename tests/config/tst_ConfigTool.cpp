// onx-config as a user runs it, against onx-sim: the exit code of each outcome, passwords from the
// environment and from standard input, and what it prints; what it finds left on the device.
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "logbook/Logbook.h"
#include "registers/RegisterMap.h"
#include "tests/support/ModbusTestClient.h"
#include "tests/support/SimProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <future>
#include <thread>

#include <sys/stat.h>

namespace {

// Exit code, or -1 when the process did not exit normally or timed out, and both output streams.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Started, not waited for. A restore waits for the simulator's verdict and between its relocks only as
// long as the simulator needs.
void startOnxConfig(QProcess &p, QStringList args, const QStringList &env = {})
{
    // Restores get 100 ms waits for the verdict and between relocks, so the tests do not wait on
    // defaults.
    if (args.value(0) == "restore")
        args << QStringList{"--verdict-wait-ms", "100", "--relock-retry-ms", "100"};
    // The test's own data folder (see initTestCase), so the logbook lands in the temporary folder.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Inherited password variables are removed first, so only those a test passes reach the tool.
    e.remove("ONX_GUI_PASSWORD");
    e.remove("ONX_LEVEL_PASSWORD");
    for (const QString &kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.start(QCoreApplication::applicationDirPath() + "/onx-config", args);
}

Run onxConfig(const QStringList &args, const QByteArray &input = {}, const QStringList &env = {})
{
    QProcess p;
    startOnxConfig(p, args, env);
    // Standard input is closed after the given text, so a tool reading passwords from it sees the
    // end rather than waiting.
    p.write(input);
    p.closeWriteChannel();
    // A run still going after 60 s gives a default Run with code -1.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Passwords for onx-config restore, passed through the environment.
const QStringList Passwords{"ONX_GUI_PASSWORD=ONXGUI", "ONX_LEVEL_PASSWORD=LEVEL4"};

ModbusTestClient::Words passwordWords(const char *password)
{
    const Reg::PasswordWords w = Reg::passwordWords(QString::fromLatin1(password));
    return {w.begin(), w.end()};
}

// What a session that never finished leaves behind, written as another tool would.
void leaveUnlocked(int port)
{
    ModbusTestClient c = ModbusTestClient::tcp(port);
    QVERIFY(c.write(Reg::Holding::AccessLock, passwordWords("LEVEL5")));
}

// Unlocks, writes the test enable flag and code to DACTestEnable, then relocks with three zero
// words.
void setTestFlag(int port, bool on, int code)
{
    ModbusTestClient c = ModbusTestClient::tcp(port);
    QVERIFY(c.write(Reg::Holding::AccessLock, passwordWords("LEVEL5")));
    QVERIFY(c.write(Reg::Holding::DACTestEnable, {quint16(on ? 1 : 0), quint16(code)}));
    QVERIFY(c.write(Reg::Holding::AccessLock, {0, 0, 0}));
}

QString text(const char *key)
{
    return Language::instance().translate(key);
}

// The logbook entries of one device, newest first, as kind|what|old|new|acknowledged.
QStringList logbookOf(const QString &serial)
{
    Language &language = Language::instance();
    // Opens the logbook at the default path from the first distributor and device names, under the
    // test's XDG_DATA_HOME.
    Logbook logbook(Logbook::defaultPath(language.name_distributor[0], language.device_name[0]));
    QStringList rows;
    for (const LogbookEntry &e : logbook.entries(serial))
        rows << QStringList{e.kind, e.what, e.oldValue, e.newValue,
                            e.acknowledged ? QString::number(*e.acknowledged) : QString()}
                    .join('|');
    return rows;
}

} // namespace

class TestConfigTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimProcess> sim;
    QTemporaryDir dir;
    QStringList device;
    QString saved;
    // The simulator silenced after the unlock, with the restore started against it and the future
    // that silences it.
    std::unique_ptr<SimProcess> silenced;
    QProcess unansweredRestore;
    std::future<QString> silencing; // the answer to the silencing once the unlock is seen

    // restoreUnansweredAfterUnlock's restore waits mostly for time-outs: it runs while the other tests do.
    void startUnansweredRestore()
    {
        // A separate simulator with serial 7000003, so its logbook entries are apart from the
        // others, and answers delayed 150 ms once the late fault is on.
        silenced = std::make_unique<SimProcess>(
            QStringList{"--tcp", "127.0.0.1:0", "--serial", "7000003", "--late-ms", "150"});
        QVERIFY(silenced->waitReady());
        const QStringList at{"--tcp", QString("127.0.0.1:%1").arg(silenced->port())};
        const QString file = dir.filePath("silent.json");
        // The file is saved before the late fault is switched on.
        QCOMPARE(onxConfig(QStringList{"save", "--out", file} + at).code, 0);

        // Every answer comes late until the unlock is seen and the device silenced; the shorter
        // time-out still waits 150 ms longer than a late answer takes.
        QCOMPARE(silenced->control("fault late on"), QString("ok"));
        startOnxConfig(unansweredRestore,
                       QStringList{"restore", file, "--verify", "--response-timeout-ms", "300"} + at,
                       Passwords);
        // A background thread polls the write log every 10 ms for up to 30 s. Once the unlock
        // appears it silences the device and returns the simulator's answer. The lambda holds a
        // reference to the simulator, so the future must be consumed before it goes.
        silencing = std::async(std::launch::async, [&other = *silenced] {
            const QString unlockLine = "start=100 words=0x454c,0x4556,0x344c"; // LEVEL4
            QElapsedTimer timer;
            timer.start();
            while (!other.writeLog().join('\n').contains(unlockLine)) {
                if (timer.elapsed() > 30000)
                    return QString("no unlock");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return other.control("fault silent on");
        });
    }

private slots:
    void initTestCase()
    {
        // Set before any tool starts, so every logbook is created inside the temporary folder.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
        sim = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"});
        QVERIFY(sim->waitReady());
        device = QStringList{"--tcp", QString("127.0.0.1:%1").arg(sim->port())};
        // Given a folder, save chooses the name itself; exactly one file with serial 1234567 must
        // appear, and the output names it.
        const Run r = onxConfig(QStringList{"save", "--out", dir.path()} + device);
        QCOMPARE(r.code, 0);
        const QStringList files = QDir(dir.path()).entryList({"1234567_*.onxcfg.json"});
        QCOMPARE(files.size(), 1);
        saved = dir.filePath(files.first());
        QVERIFY(r.out.contains(files.first()));
        // Started last, so the slow restore runs while the remaining tests run.
        startUnansweredRestore();
    }

    void usageErrors_data()
    {
        // Each row must fail as a usage error before any device is reached.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"clone", "--tcp", "127.0.0.1:1"};
        QTest::newRow("save without device") << QStringList{"save"};
        QTest::newRow("both transports") << QStringList{"save", "--tcp", "127.0.0.1:1", "--rtu", "/dev/null"};
        // A password on the command line is refused; restore takes passwords only from the
        // environment or standard input.
        QTest::newRow("password option")
            << QStringList{"restore", "f.json", "--password", "LEVEL4", "--tcp", "h:1"};
        // 256 is out of range for a Modbus unit.
        QTest::newRow("unit 256") << QStringList{"save", "--unit", "256", "--tcp", "127.0.0.1:1"};
        // Both waits must be whole milliseconds; "2s" and "0.3" are refused.
        QTest::newRow("wait not in milliseconds")
            << QStringList{"save", "--verdict-wait-ms", "2s", "--tcp", "127.0.0.1:1"};
        QTest::newRow("time-out not in milliseconds")
            << QStringList{"save", "--response-timeout-ms", "0.3", "--tcp", "127.0.0.1:1"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const Run r = onxConfig(args);
        // Exit code 2, the usage text with its exit-code list on standard error, nothing on
        // standard output.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("Exit codes"));
        QVERIFY(r.out.isEmpty());
    }

    // Both programs: help and version on standard output with exit 0, a bad option on standard error.
    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString config = QCoreApplication::applicationDirPath() + "/onx-config";
        // The help text includes the exit-code list, with "8 not written" among its lines.
        QTest::newRow("config --help") << config << QStringList{"--help"} << 0 << "8 not written"
                                       << "";
        QTest::newRow("config -h") << config << QStringList{"-h"} << 0 << "Exit codes"
                                   << "";
        QTest::newRow("config --version") << config << QStringList{"--version"} << 0 << "onx-config 0."
                                          << "";
        QTest::newRow("config bad option") << config << QStringList{"--bogus"} << 2 << ""
                                           << "Unknown option";
        QTest::newRow("sim --help") << SimProcess::program() << QStringList{"--help"} << 0 << "usage: onx-sim"
                                    << "";
        QTest::newRow("sim -h") << SimProcess::program() << QStringList{"-h"} << 0 << "--version"
                                << "";
        QTest::newRow("sim --version")
            << SimProcess::program() << QStringList{"--version"} << 0 << "onx-sim 0."
            << "";
        // The simulator rejects an unknown option even alongside a valid --tcp.
        QTest::newRow("sim bad option")
            << SimProcess::program() << QStringList{"--tcp", "127.0.0.1:0", "--x", "1"} << 2 << ""
            << "unknown option";
    }
    void helpAndVersion()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        p.start(program, args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), code);
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        // An empty expected text means that stream must be empty.
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.contains(err), qPrintable(stdErr));
    }

    void compareExitCodes()
    {
        // Exit 0 for no difference, both file against device and file against itself.
        QCOMPARE(onxConfig(QStringList{"compare", saved} + device).code, 0);
        QCOMPARE(onxConfig({"compare", saved, saved}).code, 0);

        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        QJsonObject config = root["configuration"].toObject();
        // The Unit entry is replaced by a bare value 3, without unit or meaning; the file still
        // loads and compares.
        config["Unit"] = QJsonObject{{"value", 3}};
        root["configuration"] = config;
        const QString other = dir.filePath("other.json");
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write(QJsonDocument(root).toJson());
        o.close();
        const Run diff = onxConfig({"compare", saved, other});
        QCOMPARE(diff.code, 1);
        // Exit 1 for differences. A line holds the key, an empty unit column and both values, each
        // with its meaning, separated by tabs.
        QVERIFY(diff.out.contains("Unit\t\t2 (KWh/m³, mbar, kg/m³, °C)\t3 (Btu(IT)/scf, psi, lb/scf, °F)"));

        const QString damaged = dir.filePath("damaged.json");
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::WriteOnly));
        // Truncated JSON: exit 4, for compare and for restore alike.
        d.write("{\"format\": \"onx-configuration\", \"version\": 1");
        d.close();
        QCOMPARE(onxConfig(QStringList{"compare", damaged} + device).code, 4);
        QCOMPARE(onxConfig(QStringList{"restore", damaged} + device, {}, Passwords).code, 4);
    }

    // Refused before reading, so a pipe or device cannot hang the tool nor a huge file fill memory.
    void refusesSpecialAndHugeFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // what the refusal says after the path
        // Each row names what is put at the path: a named pipe, a device, a folder, or a file of
        // that many spaces.
        QTest::newRow("pipe") << "fifo"
                              << "is not an ordinary file";
        QTest::newRow("device") << "/dev/zero"
                                << "is not an ordinary file";
        QTest::newRow("folder") << "dir"
                                << "is not an ordinary file";
        QTest::newRow("over 1 MiB") << "1048577"
                                    << "holds 1048577 bytes; a configuration file holds at most 1048576";
        // At exactly 1048576 bytes the size check passes; the spaces are read and then refused as
        // no configuration.
        QTest::newRow("1 MiB exactly is read") << "1048576"
                                               << "";
    }
    void refusesSpecialAndHugeFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir here;
        QString path = here.filePath("config.onxcfg.json");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(qPrintable(path), 0600), 0);
        else if (kind == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (kind.startsWith('/'))
            path = kind;
        else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Fills the file with kind.toInt() spaces and checks every byte was written.
            QVERIFY(f.write(QByteArray(kind.toInt(), ' ')) == kind.toInt());
        }
        const Run r = onxConfig({"compare", path, saved});
        QCOMPARE(r.code, 4);
        QVERIFY(r.out.isEmpty());
        // A file that is read and then refused does not have its path in the refusal text.
        if (message.isEmpty())
            QVERIFY2(!r.err.contains(path), qPrintable(r.err)); // read, and refused as no configuration
        else
            QVERIFY2(r.err.contains(path + ' ' + message), qPrintable(r.err));
    }

    // A refused file is refused before the device is touched: no login, no write, not even a relock.
    void refusedFileTouchesNoDevice_data()
    {
        // An empty value means a folder is made at the path instead of a file.
        QTest::addColumn<QByteArray>("contents"); // empty: a folder
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << QByteArray("{\"format\": \"onx-configuration\"") << "invalid JSON";
        QTest::newRow("version as text")
            << QByteArray("{\"format\": \"onx-configuration\", \"version\": \"1\"}")
            << "must be a number, not the text \"1\"";
        QTest::newRow("version 2") << QByteArray("{\"format\": \"onx-configuration\", \"version\": 2}")
                                   << "version 2 is not known";
        QTest::newRow("folder") << QByteArray() << "is not an ordinary file";
    }
    void refusedFileTouchesNoDevice()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QTemporaryDir here;
        const QString path = here.filePath("refused.onxcfg.json");
        if (contents.isEmpty()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        SimProcess other(QStringList{"--tcp", "127.0.0.1:0"});
        QVERIFY(other.waitReady());
        // Left unlocked, the device would get a relock from any connection; an unchanged write log
        // proves no connection was made.
        leaveUnlocked(other.port()); // a connection would relock it: that write must not come either
        const int writesBefore = other.writeLog().size();
        const QStringList at{"--tcp", QString("127.0.0.1:%1").arg(other.port())};
        const Run r = onxConfig(QStringList{"restore", path, "--verify"} + at, {}, Passwords);
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(other.writeLog().size(), writesBefore);
        // Register 100 still holds the unlock.
        QVERIFY(other.control("get holding 100") != QString("ok 0"));
        QCOMPARE(other.terminate(), 0);
    }

    // A "%1", "%2" or "%" in a path reaches the message as it is.
    void placeholdersInPaths()
    {
        // The path holds "%1", "%2" and a bare "%"; the missing folder makes the save fail with
        // output error 7.
        const QString missing = dir.filePath("no %1 folder %2 100%/x%1.json");
        const Run r = onxConfig(QStringList{"save", "--out", missing} + device);
        QCOMPARE(r.code, 7);
        QVERIFY2(r.err.contains(missing + ": "), qPrintable(r.err));
        const QString absent = dir.filePath("gone %2 %1 %.json");
        // A missing input file gives exit 4, with the path shown as given.
        const Run c = onxConfig({"compare", absent, saved});
        QCOMPARE(c.code, 4);
        QVERIFY2(c.err.contains(absent + ": "), qPrintable(c.err));
    }

    void deviceAndOutputErrors()
    {
        // Exit 3 when the device cannot be reached, exit 7 when the output folder is missing.
        QCOMPARE(onxConfig({"save", "--tcp", "127.0.0.1:1"}).code, 3);
        QCOMPARE(onxConfig(QStringList{"save", "--out", dir.filePath("missing/x.json")} + device).code, 7);
    }

    // --unit reaches a TCP device that answers only its own unit.
    void unitOverTcp()
    {
        // This simulator answers only unit 19.
        SimProcess other(QStringList{"--tcp", "127.0.0.1:0", "--unit", "19", "--serial", "7654321"});
        QVERIFY(other.waitReady());
        const QStringList at{"--tcp", QString("127.0.0.1:%1").arg(other.port())};
        // Nobody answers at unit 18: no answer can come late.
        QCOMPARE(
            onxConfig(QStringList{"save", "--response-timeout-ms", "100", "--out", dir.filePath("u19")} + at)
                .code,
            3);
        // The folder is made only now, so the first save failed on the device, not on the output.
        QVERIFY(QDir().mkpath(dir.filePath("u19")));
        // With --unit 19 the save succeeds and names the file after this simulator's serial.
        QCOMPARE(onxConfig(QStringList{"save", "--unit", "19", "--out", dir.filePath("u19")} + at).code, 0);
        QCOMPARE(QDir(dir.filePath("u19")).entryList({"7654321_*.onxcfg.json"}).size(), 1);
        QCOMPARE(other.terminate(), 0);
    }

    void restoreExitCodes()
    {
        const QStringList restore = QStringList{"restore", saved, "--verify"} + device;
        const Run verified = onxConfig(restore, {}, Passwords);
        QCOMPARE(verified.code, 0);
        // Exit 0 and "Restore verified"; the level password is not printed.
        QVERIFY(verified.out.contains("Restore verified"));
        QVERIFY(!verified.out.contains("LEVEL4"));

        // Passwords from standard input, one per line; this time the level is 2.
        const Run fromStdin = onxConfig(restore + QStringList{"--passwords-stdin"}, "ONXGUI\nLEVEL2\n");
        QCOMPARE(fromStdin.code, 0);

        // Both restores are in the logbook of the device: login, the write, the verified read-back.
        Language &language = Language::instance();
        Logbook logbook(Logbook::defaultPath(language.name_distributor[0], language.device_name[0]));
        QVERIFY2(logbook.isOpen(), qPrintable(logbook.lastError()));
        QStringList kinds;
        for (const LogbookEntry &e : logbook.entries("1234567"))
            kinds << e.kind + ":" + e.newValue.left(12);
        // Two restores of three entries each: login, the write and the verified read-back. The
        // newer restore logged in at level 2.
        QCOMPARE(kinds.size(), 6);
        QCOMPARE(kinds.mid(0, 3), (QStringList{"write:verified", "write:no value cha", "login:2"}));
        QCOMPARE(kinds.mid(3, 3), (QStringList{"write:verified", "write:no value cha", "login:4"}));

        // Exit 5 with no passwords, with a wrong level password, and with level 0.
        QCOMPARE(onxConfig(restore).code, 5); // no passwords
        QCOMPARE(onxConfig(restore + QStringList{"--passwords-stdin"}, "ONXGUI\nWRONG1\n").code,
                 5); // refused
        QCOMPARE(onxConfig(restore, {}, {"ONX_GUI_PASSWORD=ONXGUI", "ONX_LEVEL_PASSWORD=LEVEL0"}).code, 5);
    }

    // Every command that reaches the device reports a forced output and leaves it as it is.
    void forcedOutputIsReportedNotReleased()
    {
        // Own simulator with serial 7000001, so its logbook entries are apart from the others.
        SimProcess other(QStringList{"--tcp", "127.0.0.1:0", "--serial", "7000001"});
        QVERIFY(other.waitReady());
        const QStringList at{"--tcp", QString("127.0.0.1:%1").arg(other.port())};
        // Forces the output test on with code 1500 before any command runs.
        setTestFlag(other.port(), true, 1500);
        const QString warning = text("WarnOutputForcedTool").arg(1500);
        const Run saveRun = onxConfig(QStringList{"save", "--out", dir.filePath("forced.json")} + at);
        QCOMPARE(saveRun.code, 0);
        // The warning with 1500 filled in goes to standard error only.
        QVERIFY2(saveRun.err.contains(warning), qPrintable(saveRun.err));
        QVERIFY(!saveRun.out.contains(warning));
        const Run compareRun = onxConfig(QStringList{"compare", dir.filePath("forced.json")} + at);
        QCOMPARE(compareRun.code, 0);
        QVERIFY2(compareRun.err.contains(warning), qPrintable(compareRun.err));
        // Holding 32 still reads 1 and no zero was written there: the forced output is left as
        // found.
        QCOMPARE(other.control("get holding 32"), QString("ok 1"));
        QVERIFY(!other.writeLog().join('\n').contains("start=32 words=0x0000"));
        // The newest logbook entry records the test found on with 1500 as new value.
        QCOMPARE(logbookOf("7000001").value(0), QString("calibration|4-20 mA test found on||1500|"));
        QCOMPARE(other.terminate(), 0);
    }

    // A restore killed between its unlock and its relock leaves the device open; the next command
    // (another tool's unlock alike) relocks it at once and says so.
    void leftUnlockedIsRelockedAndReported()
    {
        // Answers are delayed 50 ms once the late fault is on; serial 7000002 keeps its logbook
        // apart.
        SimProcess other(QStringList{"--tcp", "127.0.0.1:0", "--serial", "7000002", "--late-ms", "50"});
        QVERIFY(other.waitReady());
        const QStringList at{"--tcp", QString("127.0.0.1:%1").arg(other.port())};
        const QString file = dir.filePath("unlock.json");
        QCOMPARE(onxConfig(QStringList{"save", "--out", file} + at).code, 0);

        // Every answer comes late, so the restore's bracket of ten payload writes takes half a second:
        // room to kill it inside.
        QCOMPARE(other.control("fault late on"), QString("ok"));
        QProcess restore;
        startOnxConfig(restore, QStringList{"restore", file} + at, Passwords);
        const QString unlockLine = "start=100 words=0x454c,0x4556,0x344c"; // LEVEL4
        // Killed only once the unlock has reached the device, inside the bracket of payload
        // writes.
        QVERIFY(QTest::qWaitFor([&] { return other.writeLog().join('\n').contains(unlockLine); }, 30000));
        restore.kill();
        QVERIFY(restore.waitForFinished(5000));
        QCOMPARE(other.control("fault off"), QString("ok"));
        // The device is left unlocked and the last write is not a relock.
        QVERIFY(other.control("get holding 100") != QString("ok 0"));
        QVERIFY(!other.writeLog().last().contains("start=100 words=0x0000,0x0000,0x0000"));

        // The next command warns, relocks with three zero words, and logs the relock.
        const Run saveRun = onxConfig(QStringList{"save", "--out", dir.filePath("after.json")} + at);
        QCOMPARE(saveRun.code, 0);
        QVERIFY2(saveRun.err.contains(text("WarnDeviceLeftUnlocked")), qPrintable(saveRun.err));
        QCOMPARE(other.control("get holding 100"), QString("ok 0"));
        const QStringList log = other.writeLog();
        QVERIFY2(log.last().endsWith("start=100 words=0x0000,0x0000,0x0000"), qPrintable(log.join('\n')));
        QCOMPARE(logbookOf("7000002").value(0), QString("write|Access lock|unlocked|relocked|1"));

        // Nothing left open: nothing reported, nothing written.
        const Run clean = onxConfig(QStringList{"compare", file} + at);
        QVERIFY(!clean.err.contains(text("WarnDeviceLeftUnlocked")));
        // With nothing left open, compare writes nothing at all.
        QCOMPARE(other.writeLog().size(), log.size());

        // An unlock written by another tool is relocked and reported the same way.
        leaveUnlocked(other.port());
        const Run compareRun = onxConfig(QStringList{"compare", file} + at);
        QVERIFY2(compareRun.err.contains(text("WarnDeviceLeftUnlocked")), qPrintable(compareRun.err));
        QCOMPARE(other.control("get holding 100"), QString("ok 0"));
        QCOMPARE(other.terminate(), 0);
    }

    // A device that falls silent right after the unlock: nothing is claimed as written, the exit code
    // says so, and the user is told the device may be unlocked and how to lock it; the next command does.
    // Its restore started in initTestCase.
    void restoreUnansweredAfterUnlock()
    {
        SimProcess &other = *silenced;
        // Waits until the background thread has silenced the device and checks the simulator
        // accepted it.
        QCOMPARE(silencing.get(), QString("ok"));
        QProcess &restore = unansweredRestore;
        // It may have ended while the other tests ran.
        QVERIFY(restore.state() == QProcess::NotRunning || restore.waitForFinished(60000));
        QCOMPARE(restore.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(restore.readAllStandardError());
        const QString out = QString::fromUtf8(restore.readAllStandardOutput());
        // Exit 8 is the "not written" code, with the unanswered write and the may-be-unlocked
        // warning on standard error.
        QCOMPARE(restore.exitCode(), 8);
        QVERIFY2(err.contains(text("ErrConfigWriteUnanswered")), qPrintable(err));
        QVERIFY2(err.contains(text("WarnMayBeUnlocked")), qPrintable(err));
        // The step summary: unlock acknowledged, payload and relock not answered.
        QVERIFY2(err.contains(keyText("InfoWriteSteps", {text("StepAcknowledged"), text("StepNotAnswered"),
                                                         text("StepNotAnswered")})),
                 qPrintable(err));
        QVERIFY(!out.contains(text("InfoConfigWritten")) && !out.contains(text("InfoConfigVerified")));
        // The relock was tried twice: once in the bracket, once more after it.
        const QStringList log = other.writeLog();
        // The silent simulator still logs what it receives; two relocks arrived, the bracket's and
        // the retry.
        QCOMPARE(log.filter("start=100 words=0x0000,0x0000,0x0000").size(), 2);

        Language &language = Language::instance();
        Logbook logbook(Logbook::defaultPath(language.name_distributor[0], language.device_name[0]));
        const std::vector<LogbookEntry> entries = logbook.entries("7000003");
        QVERIFY(!entries.empty());
        const LogbookEntry &written = entries.front();
        QCOMPARE(written.kind, QString("write"));
        // The write is logged as not acknowledged, with the same step detail.
        QCOMPARE(written.acknowledged, std::optional<bool>(false));
        QVERIFY2(written.detail.startsWith("unlock acknowledged, payload no answer, relock no answer"),
                 qPrintable(written.detail));

        QCOMPARE(other.control("fault off"), QString("ok"));
        // After the fault is lifted, the next command finds the device unlocked, warns and relocks
        // it.
        const Run next = onxConfig(QStringList{"compare", dir.filePath("silent.json"), "--tcp",
                                               QString("127.0.0.1:%1").arg(other.port())});
        QVERIFY2(next.err.contains(text("WarnDeviceLeftUnlocked")), qPrintable(next.err));
        QCOMPARE(other.control("get holding 100"), QString("ok 0"));
        QCOMPARE(other.terminate(), 0);
    }

    // The shared simulator must exit with code 0.
    void cleanupTestCase() { QCOMPARE(sim->terminate(), 0); }
};

QTEST_GUILESS_MAIN(TestConfigTool)
#include "tst_ConfigTool.moc"
