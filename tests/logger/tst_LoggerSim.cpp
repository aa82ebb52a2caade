// onx-logger against onx-sim over TCP and over a pty pair (RTU): its rows are the rows the GUI writes,
// one per fresh second; a sensor that goes silent is an outage in the event log, not rows, and its
// rows come back with it.
#include "LoggerProcess.h"
#include "catalogue/Language.h"
#include "device/LogFormatter.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QDateTime>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

constexpr int ValueColumns = 16;
constexpr int ParamColumns = 11;
constexpr int SerialColumn = 2 + ValueColumns + 1;

QDateTime rowTime(const QString &row)
{
    return QDateTime::fromString(row.section(',', 0, 1), "yyyy:MM:dd,HH:mm:ss");
}

} // namespace

class tst_LoggerSim : public QObject
{
    Q_OBJECT
private slots:
    void rowsAsTheGuiWritesThemOverTcpAndRtu();
    void silentSensorIsAnOutageThenReturns();
};

void tst_LoggerSim::rowsAsTheGuiWritesThemOverTcpAndRtu()
{
    SimProcess tcp({"--tcp", "127.0.0.1:0", "--serial", "1111111"});
    QVERIFY(tcp.waitReady());
    PtyPair pty;
    QVERIFY(pty.start());
    SimProcess rtu({"--rtu", pty.serverSide(), "--unit", "7", "--serial", "2222222"});
    QVERIFY(rtu.waitReady());

    // The simulator gives its login verdict at once.
    LoggerProcess logger(QStringLiteral("[logger]\nlog_dir=logs\nverdict_seconds=0.2\n"
                                        "[sensor.tcp]\ntcp=127.0.0.1:%1\n"
                                        "[sensor.rtu]\nrtu=%2\nunit=7\n")
                             .arg(tcp.port())
                             .arg(pty.clientSide())
                             .toUtf8());
    QVERIFY(logger.start());
    QVERIFY2(LoggerProcess::waitFor(
                 [&] { return logger.rows("tcp").size() >= 3 && logger.rows("rtu").size() >= 3; }, 15s),
             qPrintable(logger.errorOutput()));
    QVERIFY(logger.stop());

    const QString header = LogFormatter(Language::instance()).mainHeader(true, false).trimmed();
    for (const auto &[sensor, serial] : {std::pair{"tcp", "1111111"}, std::pair{"rtu", "2222222"}}) {
        QCOMPARE(logger.header(sensor).trimmed(), header);
        const QStringList rows = logger.rows(sensor);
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
        QVERIFY(QFile::exists(logger.logPath(QString(sensor) + ".VELRaw.csv")));
        QVERIFY(!logger.events(sensor).contains("outage"));
        QVERIFY(logger.events(sensor).contains(",stopped,"));
    }
}

void tst_LoggerSim::silentSensorIsAnOutageThenReturns()
{
    SimProcess sim({"--tcp", "127.0.0.1:0"});
    QVERIFY(sim.waitReady());
    LoggerProcess logger(
        QStringLiteral("[logger]\nlog_dir=logs\nstale_limit=2\nretry_min_seconds=0.2\n"
                       "retry_max_seconds=0.5\nverdict_seconds=0.2\n[sensor.s]\ntcp=127.0.0.1:%1\n")
            .arg(sim.port())
            .toUtf8());
    QVERIFY(logger.start());
    QVERIFY(LoggerProcess::waitFor([&] { return logger.rows("s").size() >= 2; }, 10s));

    QCOMPARE(sim.control("fault silent on"), QString("ok"));
    QVERIFY(LoggerProcess::waitFor([&] { return logger.events("s").contains(",outage start,"); }, 10s));
    const int rowsAtOutage = logger.rows("s").size();
    QTest::qWait(1500); // login attempts meanwhile find nobody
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
