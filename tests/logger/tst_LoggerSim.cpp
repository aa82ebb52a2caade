// onx-logger against onx-sim over TCP and over a pty pair (RTU): its rows are the rows the GUI writes,
// one per fresh second; a sensor that goes silent is an outage in the event log, not rows, and its
// rows come back with it.
#include "LoggerProcess.h"
#include "catalogue/Language.h"
#include "device/LogFormatter.h"
#include "registers/RegisterMap.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int ValueColumns = 16;
constexpr int ParamColumns = 11;
constexpr int SerialColumn = 2 + ValueColumns + 1;

QDateTime rowTime(const QString &row)
{
    return QDateTime::fromString(row.section(',', 0, 1), "yyyy:MM:dd,HH:mm:ss");
}

// The logger's login attempts that reached the simulator: each writes the level password first.
int loginAttempts(const SimProcess &sim)
{
    return sim.writeLog().filter(QStringLiteral("start=%1 ").arg(Reg::Holding::LevelPassword)).size();
}

} // namespace

class tst_LoggerSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void silentSensorIsAnOutageThenReturns();
    void rowsAsTheGuiWritesThemOverTcpAndRtu();

private:
    // Both scenarios start in initTestCase, each on its own simulators and logger: they wait mostly for
    // rows, which come once a second, so the second finds its rows already made.
    std::unique_ptr<SimProcess> silentSim;
    std::unique_ptr<LoggerProcess> silentLogger;
    std::unique_ptr<SimProcess> tcp;
    PtyPair pty;
    std::unique_ptr<SimProcess> rtu;
    std::unique_ptr<LoggerProcess> rowsLogger;
};

void tst_LoggerSim::initTestCase()
{
    silentSim = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"});
    QVERIFY(silentSim->waitReady());
    // The simulator gives its login verdict at once.
    silentLogger = std::make_unique<LoggerProcess>(
        QStringLiteral("[logger]\nlog_dir=logs\nstale_limit=2\nretry_min_seconds=0.1\n"
                       "retry_max_seconds=0.2\nverdict_seconds=0.2\n[sensor.s]\ntcp=127.0.0.1:%1\n")
            .arg(silentSim->port())
            .toUtf8());
    QVERIFY(silentLogger->start());

    tcp = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0", "--serial", "1111111"});
    QVERIFY(tcp->waitReady());
    QVERIFY(pty.start());
    rtu = std::make_unique<SimProcess>(
        QStringList{"--rtu", pty.serverSide(), "--unit", "7", "--serial", "2222222"});
    QVERIFY(rtu->waitReady());
    rowsLogger =
        std::make_unique<LoggerProcess>(QStringLiteral("[logger]\nlog_dir=logs\nverdict_seconds=0.2\n"
                                                       "[sensor.tcp]\ntcp=127.0.0.1:%1\n"
                                                       "[sensor.rtu]\nrtu=%2\nunit=7\n")
                                            .arg(tcp->port())
                                            .arg(pty.clientSide())
                                            .toUtf8());
    QVERIFY(rowsLogger->start());
}

void tst_LoggerSim::rowsAsTheGuiWritesThemOverTcpAndRtu()
{
    QVERIFY2(
        LoggerProcess::waitFor(
            [&] { return rowsLogger->rows("tcp").size() >= 3 && rowsLogger->rows("rtu").size() >= 3; }, 15s),
        qPrintable(rowsLogger->errorOutput()));
    QVERIFY(rowsLogger->stop());

    const QString header = LogFormatter(Language::instance()).mainHeader(true, false).trimmed();
    for (const auto &[sensor, serial] : {std::pair{"tcp", "1111111"}, std::pair{"rtu", "2222222"}}) {
        QCOMPARE(rowsLogger->header(sensor).trimmed(), header);
        const QStringList rows = rowsLogger->rows(sensor);
        QDateTime previous;
        for (const QString &row : rows) {
            const QStringList cells = row.split(',');
            QCOMPARE(cells.size(), 2 + ValueColumns + ParamColumns);
            QCOMPARE(cells[SerialColumn], QString(serial));
            // One row per fresh poll: never two for the same second.
            const QDateTime t = rowTime(row);
            QVERIFY2(t.isValid() && (previous.isNull() || t > previous), qPrintable(row));
            previous = t;
        }
        QVERIFY(QFile::exists(rowsLogger->logPath(QString(sensor) + ".VELRaw.csv")));
        QVERIFY(!rowsLogger->events(sensor).contains("outage"));
        QVERIFY(rowsLogger->events(sensor).contains(",stopped,"));
    }
}

void tst_LoggerSim::silentSensorIsAnOutageThenReturns()
{
    SimProcess &sim = *silentSim;
    LoggerProcess &logger = *silentLogger;
    QVERIFY(LoggerProcess::waitFor([&] { return logger.rows("s").size() >= 2; }, 10s));

    QCOMPARE(sim.control("fault silent on"), QString("ok"));
    QVERIFY(LoggerProcess::waitFor([&] { return logger.events("s").contains(",outage start,"); }, 10s));
    const int rowsAtOutage = logger.rows("s").size();
    // Login attempts meanwhile find nobody.
    const int attemptsAtOutage = loginAttempts(sim);
    QVERIFY(LoggerProcess::waitFor([&] { return loginAttempts(sim) >= attemptsAtOutage + 2; }, 10s));
    QCOMPARE(logger.rows("s").size(), rowsAtOutage);

    QCOMPARE(sim.control("fault silent off"), QString("ok"));
    QVERIFY(LoggerProcess::waitFor([&] { return logger.events("s").contains(",outage end,"); }, 10s));
    QVERIFY(LoggerProcess::waitFor([&] { return logger.rows("s").size() >= rowsAtOutage + 2; }, 10s));
    QVERIFY(logger.stop());

    // One outage, with its reason and the last record before it; the gap shows in the rows' times.
    const QString events = logger.events("s");
    QCOMPARE(events.count(",outage start,"), 1);
    QCOMPARE(events.count(",outage end,"), 1);
    QVERIFY2(events.contains("no fresh answer for 3 polls; last record 20"), qPrintable(events));
    const QStringList rows = logger.rows("s");
    QVERIFY(rowTime(rows[rowsAtOutage]).toSecsSinceEpoch() -
                rowTime(rows[rowsAtOutage - 1]).toSecsSinceEpoch() >=
            3);
}

QTEST_GUILESS_MAIN(tst_LoggerSim)
#include "tst_LoggerSim.moc"
