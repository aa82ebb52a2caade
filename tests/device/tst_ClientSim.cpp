// The client against onx-sim over TCP and over a socat pty pair: decoded polls, protected writes as
// the simulator logs them, no answer ever taken for another request under late, repeated, left-over,
// corrupt, truncated and other units' answers, stale data and a gap in the log under silence, and a server or
// pty that goes away in the middle of a sequence.
#include "catalogue/Language.h"
#include "config/ConfigReader.h"
#include "device/Client.h"
#include "device/DataDownloader.h"
#include "registers/RegisterMap.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QtTest>

#include <csignal>
#include <thread>

namespace {

QString logLine(int start, const std::vector<int> &words)
{
    QStringList hex;
    for (int w : words)
        hex << QString("0x%1").arg(w, 4, 16, QChar('0'));
    return QString("W fc=16 unit=18 start=%1 words=%2").arg(start).arg(hex.join(','));
}

ModbusLink::Words levelPassword()
{
    const Reg::PasswordWords w = Reg::passwordWords("LEVEL3");
    return ModbusLink::Words(w.begin(), w.end());
}

const QString Unlock = logLine(100, {0x454c, 0x4556, 0x334c});
const QString Relock = logLine(100, {0, 0, 0});

// The link's waits, shorter than the program's (350 ms and 1.5 s) so that a failed RTU request does not
// cost 1.5 s, in the same order: an answer in time < Timeout < the late fault's delay (LateMs) <
// LateLimit, with 150 ms or more between them, so that a late answer comes after the drain that
// follows the time-out and well before the limit.
constexpr std::chrono::milliseconds Timeout{200};
constexpr int LateMs = 350;
constexpr std::chrono::milliseconds LateLimit{550};
// The poll period of the late-answer rows, for the program's 1 s: a late answer of one period comes
// 150 ms after their time-out.
constexpr int PollMs = 300;

// A simulator with a client connected to it.
struct Rig
{
    PtyPair pty;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Client> client;
    bool rtu = false;
    std::chrono::milliseconds responseTimeout = Timeout;
    std::chrono::milliseconds lateAnswerLimit = LateLimit;
    std::chrono::milliseconds deadlineMargin{500};

    bool start(const QString &transport, Language &language)
    {
        rtu = transport == "rtu";
        if (rtu && !pty.start())
            return false;
        const QStringList where =
            rtu ? QStringList{"--rtu", pty.serverSide()} : QStringList{"--tcp", "127.0.0.1:0"};
        sim = std::make_unique<SimProcess>(where + QStringList{"--late-ms", QString::number(LateMs)});
        if (!sim->waitReady())
            return false;
        client = std::make_unique<Client>(language);
        client->responseTimeout = responseTimeout;
        client->lateAnswerLimit = lateAnswerLimit;
        client->deadlineMargin = deadlineMargin;
        client->level_password_words.set(levelPassword());
        reconnect();
        return client->connected;
    }

    void reconnect()
    {
        if (rtu)
            client->connect(Reg::DefaultUnit, pty.clientSide());
        else
            client->connect_tcp("127.0.0.1", QString::number(sim->port()));
    }

    QString input(int reg) { return sim->control(QString("get input %1").arg(reg)).section(' ', 1); }
};

} // namespace

class TestClientSim : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();

    // Fields from both blocks that never change on the simulator: a block answered with another
    // request's registers cannot pass.
    void verifyRecordsMatch(Rig &rig) { verifyRecordsMatch(rig, expectedSensorId(rig)); }

    void verifyRecordsMatch(Rig &rig, const QString &sensorId)
    {
        const Records r = rig.client->latestRecords();
        QVERIFY(!r.ParamDict->isEmpty());
        QCOMPARE(r.ParamDict->text("VeldrinOnxSerialNumber"), QString("1234567"));
        QCOMPARE(r.ParamDict->text("FirmwareVersion"), QString("v4.0.4b7"));
        QCOMPARE(r.ParamDict->text("OnxBoardSerial"), QString("305419896"));
        QCOMPARE(r.ParamDict->text("VeldrinOnxModbusAddress"), QString("18"));
        QCOMPARE(r.ParamDict->text("TCDSensorID"), sensorId);
    }

    QString expectedSensorId(Rig &rig)
    {
        QString id = "0x";
        for (int i = 0; i < 6; ++i)
            id += QString("%1").arg(rig.input(Reg::Input::SensorIdOther + i).toInt(), 4, 16, QChar('0'));
        return id.left(24);
    }

    void transports()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("rtu") << "rtu";
    }

private slots:
    void pollDecodesTheSimulator_data() { transports(); }
    void pollDecodesTheSimulator()
    {
        QFETCH(QString, transport);
        Rig rig;
        QVERIFY2(rig.start(transport, language), qPrintable(rig.sim ? rig.sim->errorOutput() : "no pty"));
        QCOMPARE(rig.client->getData(), 0);
        verifyRecordsMatch(rig);
        QCOMPARE(rig.client->latestRecords().DataDict->size(), 16);
    }

    void protectedWritesOnTheWire_data() { transports(); }
    void protectedWritesOnTheWire()
    {
        QFETCH(QString, transport);
        Rig rig;
        QVERIFY(rig.start(transport, language));
        Client &c = *rig.client;
        c.spanWait = std::chrono::milliseconds(50);
        ConsoleCapture console;
        c.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
        c.span_CO2_sensor(12.7);
        c.zero_CH4_sensor();
        c.set_DAC_calibration(800, 4000);
        c.set_DAC_test_code(1234, false);
        c.setCustomAnalogBounds(true);
        c.setCustomAnalogMin("0.1");
        c.setCustomAnalogMax("30");
        c.apply_config(ConfigReader::held);
        c.boost();
        const QStringList expected{
            Unlock, logLine(10, {2024, 3, 7, 9, 5, 3}), Relock, Unlock, logLine(52, {0x414b, 0x3333}),
            logLine(52, {0x414b, 0x3333}), logLine(41, {28002}), Relock, Unlock, logLine(41, {28003}), Relock,
            Unlock, logLine(30, {800, 4000}), Relock, Unlock, logLine(32, {0}), logLine(33, {1234}), Relock,
            Unlock,
            // Only the bounds were chosen; the rest as the device holds it.
            logLine(0, {2, 1}), logLine(2, {0, 10, 0, 10}), logLine(18, {0}), logLine(19, {1}),
            logLine(34, {1}), logLine(39, {0x41f0, 0}), logLine(112, {0x0012, 0xd687}), logLine(49, {18}),
            logLine(35, {0x3dcc, 0xcccd}), logLine(37, {0x41f0, 0}), Relock, Unlock, logLine(16, {1}),
            Relock};
        QCOMPARE(rig.sim->writeLog(), expected);

        QCOMPARE(rig.sim->control("fault exception on"), QString("ok"));
        c.setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
        QCOMPARE(rig.sim->writeLog().mid(expected.size()), QStringList{Unlock}); // refused: no relock
        QVERIFY(console.printed(language.translate("ErrWriteTimeDate")));
        // A device whose configuration cannot be read gets no configuration write at all.
        c.apply_config(ConfigReader::held);
        QCOMPARE(rig.sim->writeLog().mid(expected.size() + 1), QStringList());
        QVERIFY(console.printed(language.translate("ErrConfigNotWritten")));
    }

    void noAnswerTakenForAnotherRequest_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("fault");
        for (const char *t : {"tcp", "rtu"})
            for (const char *f : {"late", "corrupt", "truncate", "wrong-unit"})
                QTest::newRow(QString("%1 %2").arg(t, f).toLatin1()) << t << f;
    }

    void noAnswerTakenForAnotherRequest()
    {
        QFETCH(QString, transport);
        QFETCH(QString, fault);
        Rig rig;
        QVERIFY(rig.start(transport, language));
        ConsoleCapture console;
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(rig.sim->control("fault " + fault + " on"), QString("ok"));
            QVERIFY(rig.client->getData() > 0);
            QCOMPARE(rig.sim->control("fault " + fault + " off"), QString("ok"));
            int stale = -1;
            for (int poll = 0; poll < 5 && stale != 0; ++poll) {
                stale = rig.client->getData();
                if (stale == 0)
                    verifyRecordsMatch(rig);
            }
            QCOMPARE(stale, 0);
        }
        QCOMPARE(rig.client->getData(), 0);
        verifyRecordsMatch(rig);
        QVERIFY(!rig.client->take_link_lost());
    }

    void staleSignalUnderSilence()
    {
        Rig rig;
        QVERIFY(rig.start("tcp", language));
        ConsoleCapture console;
        QCOMPARE(rig.sim->control("fault silent on"), QString("ok"));
        DataDownloader downloader(*rig.client, {std::chrono::milliseconds(50), 2, false});
        int staleSignals = 0;
        QObject::connect(
            &downloader, &DataDownloader::stale_data_signal, &downloader, [&] { ++staleSignals; },
            Qt::QueuedConnection);
        downloader.start();
        QTRY_VERIFY_WITH_TIMEOUT(staleSignals >= 1, 15000);
        QVERIFY(rig.client->staleCount() >= 3);
        QCOMPARE(rig.sim->control("fault silent off"), QString("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.client->staleCount(), 0, 10000);
        downloader.stop();
        verifyRecordsMatch(rig);
    }

    void serverKilledMidSequence()
    {
        Rig rig;
        QVERIFY(rig.start("tcp", language));
        QCOMPARE(rig.client->getData(), 0);
        ConsoleCapture console;
        rig.client->spanWait = std::chrono::milliseconds(300);
        const qint64 pid = rig.sim->process.processId();
        std::thread killer([pid] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        });
        QElapsedTimer t;
        t.start();
        rig.client->span_CO2_sensor(5.0);
        killer.join();
        QVERIFY(rig.client->busFree());
        QCOMPARE(rig.client->getData(), 1);
        // TCP gets the stale allowance to come back: down, but not yet reported lost.
        QVERIFY(rig.client->link_down());
        QVERIFY(!rig.client->take_link_lost());
        rig.client->apply_config(ConfigReader::held);
        QCOMPARE(rig.client->getData(), 2);
        QVERIFY(t.elapsed() < 5000);
        rig.client->disconnect();
        QVERIFY(!rig.client->connected);
    }

    void ptyClosedUnderTheClient()
    {
        Rig rig;
        QVERIFY(rig.start("rtu", language));
        QCOMPARE(rig.client->getData(), 0);
        ConsoleCapture console;
        rig.sim.reset();
        rig.pty.stop();
        QElapsedTimer t;
        t.start();
        QCOMPARE(rig.client->getData(), 1);
        QVERIFY(rig.client->take_link_lost());
        rig.client->boost();
        QCOMPARE(rig.client->getData(), 2);
        QVERIFY(t.elapsed() < 5000);
        verifyRecordsMatchAfterLoss(rig);
    }

    // Late, repeated and left-over answers, once or for a while: every poll either fails or decodes
    // into records whose fields from both blocks are the device's, and two polls after the fault the
    // link works again. Faster than the program: a 150 ms time-out, a 650 ms late limit, a poll every
    // 250 ms; every late answer comes 150 ms or more after the time-out and before the limit.
    void strayAnswersNeverSwapBlocks_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("fault"); // control command
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<int>("faultMs");    // how long polls go on under the fault
        QTest::addColumn<bool>("reconnect"); // a new connection right after the first failed poll
        for (const char *t : {"tcp", "rtu"}) {
            const auto row = [t](const char *name) -> QTestData & {
                return QTest::newRow(QString("%1 %2").arg(t, name).toLatin1());
            };
            row("late 300 ms once") << t << "fault late once" << 300 << 750 << false;
            row("late 400 ms once") << t << "fault late once" << 400 << 750 << false;
            row("late 500 ms once") << t << "fault late once" << 500 << 1000 << false;
            row("late 350 ms for 0.75 s") << t << "fault late on 0.75" << 350 << 1250 << false;
            row("late 500 ms for 0.75 s") << t << "fault late on 0.75" << 500 << 1500 << false;
            row("duplicated answers for 0.5 s") << t << "fault duplicate on 0.5" << 0 << 750 << false;
            row("answer left over from before connect") << t << "fault late once" << 400 << 0 << true;
        }
    }

    void strayAnswersNeverSwapBlocks()
    {
        QFETCH(QString, transport);
        QFETCH(QString, fault);
        QFETCH(int, lateMs);
        QFETCH(int, faultMs);
        QFETCH(bool, reconnect);
        Rig rig;
        rig.responseTimeout = std::chrono::milliseconds(150);
        rig.lateAnswerLimit = std::chrono::milliseconds(650);
        QVERIFY(rig.start(transport, language));
        const QString sensorId = expectedSensorId(rig);
        ConsoleCapture console;
        QCOMPARE(rig.sim->control(QString("late-ms %1").arg(lateMs)), QString("ok"));
        QCOMPARE(rig.sim->control(fault), QString("ok"));
        const auto poll = [&] {
            const int stale = rig.client->getData();
            if (stale == 0)
                verifyRecordsMatch(rig, sensorId);
            return stale;
        };
        QElapsedTimer t;
        t.start();
        if (reconnect) {
            QVERIFY(poll() > 0);
            rig.client->disconnect();
            QTest::qWait(lateMs + 200); // the late answer lands while nobody listens
            rig.reconnect();
            QCOMPARE(poll(), 0);
            return;
        }
        for (int n = 0; t.elapsed() < faultMs; ++n) {
            poll();
            QTest::qWait(int(std::max<qint64>(0, 250 * (n + 1) - t.elapsed())));
        }
        poll();
        QCOMPARE(poll(), 0);
        QCOMPARE(poll(), 0);
    }

    // RTU answers that come late (up to the late limit) or twice, at a poll every PollMs, against a
    // device that stamps each answer with the time its request came in: a record only ever holds
    // answers to requests of its own poll (both blocks stamped after the poll began, the second not
    // before the first), and once the fault ends the polls are fresh again. The program's 1 s poll,
    // 350 ms time-out and 1.5 s late limit, scaled down to keep the six polls short.
    void lateRtuAnswersStayWithTheirRequests_data()
    {
        QTest::addColumn<QString>("fault"); // control command
        QTest::addColumn<int>("lateMs");
        QTest::newRow("late 1.0 polls on every request") << "fault late on" << PollMs;
        QTest::newRow("late 1.35 polls on every request") << "fault late on" << PollMs * 135 / 100;
        QTest::newRow("late 1.2 polls once") << "fault late once" << PollMs * 6 / 5;
        QTest::newRow("late 0.2 polls on every request") << "fault late on" << PollMs / 5;
        QTest::newRow("every answer twice") << "fault duplicate on" << 0;
    }
    void lateRtuAnswersStayWithTheirRequests()
    {
        QFETCH(QString, fault);
        QFETCH(int, lateMs);
        Rig rig;
        rig.responseTimeout = std::chrono::milliseconds(PollMs / 2);
        rig.lateAnswerLimit = std::chrono::milliseconds(PollMs * 2);
        QVERIFY(rig.start("rtu", language));
        ConsoleCapture console;
        QCOMPARE(rig.sim->control("fault request-time on"), QString("ok"));
        QCOMPARE(rig.sim->control(QString("late-ms %1").arg(lateMs)), QString("ok"));
        QCOMPARE(rig.sim->control(fault), QString("ok"));
        int fresh = 0;
        QString misplaced;               // the first record that holds another request's answer
        constexpr qint64 Span = 1 << 24; // the stamps' range
        const auto since = [](qint64 from, qint64 to) { return ((to - from) % Span + Span) % Span; };
        const auto poll = [&] {
            const qint64 began = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count() %
                                 Span;
            const int stale = rig.client->getData();
            if (stale == 0) {
                const Records r = rig.client->latestRecords();
                const auto first = qint64(r.DataDict->number("Hs"));
                const auto second = qint64(r.VELRawDict->number("baselineAll"));
                if (misplaced.isEmpty() && (since(began, first) > 5000 || since(first, second) > 5000))
                    misplaced =
                        QString("stamps %1 and %2 for a poll at %3").arg(first).arg(second).arg(began);
                ++fresh;
            }
            return stale;
        };
        QElapsedTimer t;
        t.start();
        for (int n = 1; n <= 6; ++n) {
            poll();
            QTest::qWait(int(std::max<qint64>(0, PollMs * n - t.elapsed())));
        }
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        const bool everyRequestLate = fault == "fault late on" && lateMs >= PollMs;
        QCOMPARE(fresh == 0, everyRequestLate);
        QCOMPARE(rig.sim->control("fault off"), QString("ok"));
        QCOMPARE(rig.sim->control("fault request-time on"), QString("ok"));
        poll(); // may still meet the answer of a request made under the fault
        QCOMPARE(poll(), 0);
        QCOMPARE(poll(), 0);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    }

    // An RTU device whose every answer is late (past the time-out, within the late limit) gives stale
    // polls only, up to the stale report (the limit and the period are lowered to keep the test short).
    void constantlyLateRtuDeviceEndsInTheStaleReport()
    {
        Rig rig;
        QVERIFY(rig.start("rtu", language));
        ConsoleCapture console;
        QCOMPARE(rig.sim->control("fault late on"), QString("ok"));
        DataDownloader downloader(*rig.client, {std::chrono::milliseconds(300), 2, false});
        int staleSignals = 0;
        QObject::connect(
            &downloader, &DataDownloader::stale_data_signal, &downloader, [&] { ++staleSignals; },
            Qt::QueuedConnection);
        downloader.start();
        QTRY_VERIFY_WITH_TIMEOUT(staleSignals >= 1, 20000);
        downloader.stop();
        QVERIFY(rig.client->staleCount() >= 3);
        QVERIFY(rig.client->latestRecords().DataDict->isEmpty()); // not one poll was taken as fresh
    }

    // An outage (a silent device, a cut TCP link) leaves a gap in the log: no row repeats the last
    // values, and the rows before and after are whole.
    void outageLeavesAGapInTheLog_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("fault");
        QTest::newRow("tcp silent") << "tcp"
                                    << "silent";
        QTest::newRow("rtu silent") << "rtu"
                                    << "silent";
        QTest::newRow("tcp cut") << "tcp"
                                 << "tcp-cut";
    }
    void outageLeavesAGapInTheLog()
    {
        QFETCH(QString, transport);
        QFETCH(QString, fault);
        Rig rig;
        QVERIFY(rig.start(transport, language));
        QTemporaryDir dir;
        const QString file = dir.filePath("gap.csv");
        Client &c = *rig.client;
        c.set_log_file_name(file);
        c.set_is_logging(true);
        c.set_password_OK(true);
        ConsoleCapture console;
        const QStringList plan{"ok", "ok", "out", "out", "out", "ok", "ok"};
        for (int i = 0; i < plan.size(); ++i) {
            if (i > 0 && plan[i] != plan[i - 1])
                QCOMPARE(rig.sim->control(QString("fault %1 %2").arg(fault, plan[i] == "out" ? "on" : "off")),
                         QString("ok"));
            c.getData();
            c.provideData("2024:03:07", QString("10:00:%1").arg(i, 2, 10, QChar('0')));
            // A refused connection is a lost link, yet one the session waits for.
            QCOMPARE(c.link_down(), fault == "tcp-cut" && plan[i] == "out");
            QVERIFY(!c.take_link_lost());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList rows = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
        QStringList times;
        for (const QString &row : rows) {
            QCOMPARE(row.count(','), rows[0].count(','));
            times << row.section(',', 1, 1);
        }
        QCOMPARE(times, (QStringList{"10:00:00", "10:00:01", "10:00:05", "10:00:06"}));
        QCOMPARE(rows[2].section(',', 18), rows[0].section(',', 18)); // same device, same parameters
        QVERIFY(
            console.printed("No new measurement at 10:00:02: log rows stop until the device answers again."));
        QVERIFY(console.printed("New measurements at 10:00:05: log rows resume."));
    }

    // A TCP outage within the stale allowance (21 polls) passes: the link is made again and the
    // session goes on; a longer one is reported as a lost link. Polls run twenty times faster than in
    // the program, so 0.3 s and 1.5 s stand for 6 s and 30 s.
    void tcpOutageAndTheStaleAllowance_data()
    {
        QTest::addColumn<double>("cutSeconds");
        QTest::addColumn<bool>("reportedLost");
        QTest::newRow("short cut") << 0.3 << false;
        QTest::newRow("long cut") << 1.5 << true;
    }
    void tcpOutageAndTheStaleAllowance()
    {
        QFETCH(double, cutSeconds);
        QFETCH(bool, reportedLost);
        Rig rig;
        QVERIFY(rig.start("tcp", language));
        ConsoleCapture console;
        DataDownloader downloader(*rig.client, {std::chrono::milliseconds(50), 20, false});
        int lost = 0, stale = 0;
        QObject::connect(
            &downloader, &DataDownloader::USB_signal, &downloader, [&] { ++lost; }, Qt::QueuedConnection);
        QObject::connect(
            &downloader, &DataDownloader::stale_data_signal, &downloader, [&] { ++stale; },
            Qt::QueuedConnection);
        downloader.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.client->latestRecords().ParamDict->isEmpty(), false, 5000);
        QCOMPARE(rig.sim->control(QString("fault tcp-cut on %1").arg(cutSeconds)), QString("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.client->link_down(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.sim->control("faults").contains("tcp-cut"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.client->staleCount(), 0, 5000);
        QTest::qWait(300); // the reports of the last polls
        downloader.stop();
        QCoreApplication::processEvents();
        QCOMPARE(lost > 0, reportedLost);
        QCOMPARE(stale, 0);
        QVERIFY(rig.client->connected);
        QVERIFY(!rig.client->link_down());
        QVERIFY(console.printed("Link open again"));
        verifyRecordsMatch(rig);
    }

    // A device that trickles its answer just under the byte time-out fails the transaction by its
    // deadline (the trickle would take half a minute), so a device operation pressed meanwhile waits
    // for one deadline and its own; once the device answers properly again, so do the polls. The
    // deadline's margin is a third of the program's, to keep the deadlines short.
    void tricklingDeviceHoldsTheBusForADeadlineOnly_data() { transports(); }
    void tricklingDeviceHoldsTheBusForADeadlineOnly()
    {
        QFETCH(QString, transport);
        Rig rig;
        rig.responseTimeout = std::chrono::milliseconds(200);
        rig.deadlineMargin = std::chrono::milliseconds(150);
        QVERIFY(rig.start(transport, language));
        QCOMPARE(rig.client->getData(), 0);
        ConsoleCapture console;
        QCOMPARE(rig.sim->control("trickle-ms 150"), QString("ok"));
        QCOMPARE(rig.sim->control("fault trickle on"), QString("ok"));
        QElapsedTimer t;
        t.start();
        QCOMPARE(rig.client->getData(), 1);
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));

        std::thread poller([&] { rig.client->getData(); });
        QTest::qWait(100); // the poll holds the bus
        t.restart();
        rig.client->boost();
        const qint64 pressed = t.elapsed();
        poller.join();
        QVERIFY2(pressed < 6000, qPrintable(QString::number(pressed)));
        QVERIFY(console.printed(Language::instance().translate("ErrWriteBoost")));

        QCOMPARE(rig.sim->control("fault trickle off"), QString("ok"));
        int stale = -1;
        for (int poll = 0; poll < 5 && stale != 0; ++poll)
            stale = rig.client->getData();
        QCOMPARE(stale, 0);
        verifyRecordsMatch(rig);
    }

private:
    // The last good records stay in the buffer after the link is gone.
    void verifyRecordsMatchAfterLoss(Rig &rig)
    {
        QCOMPARE(rig.client->latestRecords().ParamDict->text("OnxBoardSerial"), QString("305419896"));
    }
};

QTEST_GUILESS_MAIN(TestClientSim)
#include "tst_ClientSim.moc"
