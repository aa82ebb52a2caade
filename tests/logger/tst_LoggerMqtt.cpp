// onx-logger publishing to a real mosquitto broker started by the test: a subscriber's records are the
// log's rows, one for one; a broker stopped and started again costs no record and no order; a logger
// that dies is shown offline by its last will. Skipped when mosquitto is not installed.
#include "Broker.h"
#include "LoggerProcess.h"
#include "tests/support/SimProcess.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A record or a row as (time, Hs, serial), to compare the two.
struct Sample
{
    QString time; // ISO 8601 without the zone
    double hs;
    QString serial;
    bool operator==(const Sample &o) const { return time == o.time && hs == o.hs && serial == o.serial; }
};

QList<Sample> fromRows(const QStringList &rows)
{
    QList<Sample> out;
    for (const QString &row : rows) {
        const QStringList c = row.split(',');
        const QDateTime t = QDateTime::fromString(c[0] + ' ' + c[1], "yyyy:MM:dd HH:mm:ss");
        out.append({t.toString("yyyy-MM-ddTHH:mm:ss"), c[2].toDouble(), c[19]});
    }
    return out;
}

QList<Sample> fromMessages(const QStringList &lines, const QString &topic)
{
    QList<Sample> out;
    for (const QString &line : lines) {
        if (!line.startsWith(topic + ' '))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line.mid(topic.size() + 1).toUtf8()).object();
        out.append({o["time"].toString().left(19),
                    o["values"].toObject()["Hs"].toObject()["value"].toDouble(), o["serial"].toString()});
    }
    return out;
}

// Sensor i of `simPorts` is named `sensor` + i.
QByteArray config(int brokerPort, const QList<int> &simPorts, const QString &sensor = "s")
{
    // The simulator gives its login verdict at once.
    QByteArray text =
        QStringLiteral(
            "[logger]\nname=test\nlog_dir=logs\nverdict_seconds=0.2\n[mqtt]\nhost=127.0.0.1\nport=%1\n"
            "prefix=site\nretry_min_seconds=0.2\nretry_max_seconds=0.5\n")
            .arg(brokerPort)
            .toUtf8();
    for (int i = 0; i < simPorts.size(); ++i)
        text +=
            QStringLiteral("[sensor.%1%2]\ntcp=127.0.0.1:%3\n").arg(sensor).arg(i).arg(simPorts[i]).toUtf8();
    return text;
}

// One scenario's broker, simulator and loggers, none shared with another scenario.
struct Rig
{
    Broker broker;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<LoggerProcess> logger;
    std::unique_ptr<LoggerProcess> refused; // brokerLoginWithPassword: the one with the wrong password

    bool startSim(int count = 1)
    {
        sim = std::make_unique<SimProcess>(
            QStringList{"--tcp", "127.0.0.1:0", "--count", QString::number(count)});
        return sim->waitReady();
    }
};

} // namespace

class tst_LoggerMqtt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void brokerOutageLosesNoRecord();
    void subscriberSeesTheRows();
    void deadLoggerIsShownOffline();
    void brokerLoginWithPassword();

private:
    // Every scenario starts in initTestCase: each then waits mostly for rows, which come once a
    // second, so the later ones find theirs already made.
    Rig outage, subscriber, dead, login;
};

void tst_LoggerMqtt::initTestCase()
{
    if (Broker::program().isEmpty())
        QSKIP("mosquitto is not installed");

    QVERIFY(outage.broker.start());
    QVERIFY(outage.broker.subscribe("site/+/record"));
    QVERIFY(outage.startSim());
    outage.logger = std::make_unique<LoggerProcess>(config(outage.broker.port(), {outage.sim->port()}));
    QVERIFY(outage.logger->start());

    QVERIFY(subscriber.broker.start());
    QVERIFY(subscriber.broker.subscribe("site/#"));
    QVERIFY(subscriber.startSim(2));
    const int first = subscriber.sim->port();
    QVERIFY(subscriber.sim->waitReady());
    subscriber.logger =
        std::make_unique<LoggerProcess>(config(subscriber.broker.port(), {first, subscriber.sim->port()}));
    QVERIFY(subscriber.logger->start());

    QVERIFY(dead.broker.start());
    QVERIFY(dead.startSim());
    dead.logger = std::make_unique<LoggerProcess>(config(dead.broker.port(), {dead.sim->port()}));
    QVERIFY(dead.logger->start());

    // Side by side, on a simulator each: the refused logger logs sensor "r0", the accepted one "s0".
    login.broker.requireLogin("site-logger", "s3cret");
    QVERIFY(login.broker.start());
    QVERIFY(login.broker.subscribe("site/+/record"));
    QVERIFY(login.startSim(2));
    const int refusedPort = login.sim->port();
    QVERIFY(login.sim->waitReady());
    const QByteArray user("[mqtt]\nusername=site-logger\n");
    login.refused =
        std::make_unique<LoggerProcess>(config(login.broker.port(), {refusedPort}, "r")
                                            .replace("[mqtt]\n", user + "client_id=onx-test-refused\n"));
    login.refused->setEnvironment("ONX_MQTT_PASSWORD", "wrong!");
    QVERIFY(login.refused->start());
    login.logger = std::make_unique<LoggerProcess>(
        config(login.broker.port(), {login.sim->port()}).replace("[mqtt]\n", user));
    login.logger->setEnvironment("ONX_MQTT_PASSWORD", "s3cret");
    QVERIFY(login.logger->start());
}

void tst_LoggerMqtt::subscriberSeesTheRows()
{
    Broker &broker = subscriber.broker;
    LoggerProcess &logger = *subscriber.logger;
    QVERIFY(LoggerProcess::waitFor(
        [&] { return logger.rows("s0").size() >= 3 && logger.rows("s1").size() >= 3; }, 15s));
    QVERIFY(logger.stop());
    QVERIFY(LoggerProcess::waitFor(
        [&] { return fromMessages(broker.received(), "site/s1/record").size() >= logger.rows("s1").size(); },
        5s));

    for (const QString sensor : {"s0", "s1"}) {
        const QList<Sample> rows = fromRows(logger.rows(sensor));
        QCOMPARE(fromMessages(broker.received(), "site/" + sensor + "/record"), rows);
    }
    // Each sensor is its own device.
    QVERIFY(fromRows(logger.rows("s0")).first().serial != fromRows(logger.rows("s1")).first().serial);
    // Retained statuses: the sensors and the logger went offline with the logger's stop.
    QVERIFY(broker.retained("site/s0/status").contains("\"state\":\"offline\""));
    QCOMPARE(broker.retained("site/logger/test/status"), QString("{\"state\":\"offline\"}"));
    QVERIFY(
        !broker.received().filter(QRegularExpression("^site/s0/status .*\"state\":\"online\"")).isEmpty());
}

void tst_LoggerMqtt::brokerOutageLosesNoRecord()
{
    Broker &broker = outage.broker;
    LoggerProcess &logger = *outage.logger;
    QVERIFY(LoggerProcess::waitFor(
        [&] { return fromMessages(broker.received(), "site/s0/record").size() >= 2; }, 15s));

    broker.stop();
    // Back once the logger has seen the broker go and made two rows meanwhile.
    const int rowsAtStop = logger.rows("s0").size();
    QVERIFY(LoggerProcess::waitFor(
        [&] {
            return logger.events("test").contains(",broker lost,") &&
                   logger.rows("s0").size() >= rowsAtStop + 2;
        },
        10s));
    QVERIFY(broker.start());
    const int rowsAtReturn = logger.rows("s0").size();
    QVERIFY(LoggerProcess::waitFor([&] { return logger.rows("s0").size() >= rowsAtReturn + 2; }, 10s));
    QVERIFY(logger.stop());
    const QList<Sample> rows = fromRows(logger.rows("s0"));
    QVERIFY2(
        LoggerProcess::waitFor(
            [&] { return fromMessages(broker.received(), "site/s0/record").size() >= rows.size(); }, 10s),
        qPrintable(QStringLiteral("%1 of %2 rows received; %3")
                       .arg(fromMessages(broker.received(), "site/s0/record").size())
                       .arg(rows.size())
                       .arg(logger.events("test"))));

    // Every row once, in order: those made during the outage waited in the store.
    QCOMPARE(fromMessages(broker.received(), "site/s0/record"), rows);
    const QString events = logger.events("test");
    QVERIFY2(events.contains(",broker lost,") && events.contains(",broker back,"), qPrintable(events));
}

void tst_LoggerMqtt::deadLoggerIsShownOffline()
{
    Broker &broker = dead.broker;
    QVERIFY(LoggerProcess::waitFor(
        [&] { return broker.retained("site/logger/test/status").contains("\"state\":\"online\""); }, 10s));
    dead.logger->kill(); // no goodbye: only the will can say it
    QVERIFY(LoggerProcess::waitFor(
        [&] { return broker.retained("site/logger/test/status") == "{\"state\":\"offline\"}"; }, 10s));
}

void tst_LoggerMqtt::brokerLoginWithPassword()
{
    Broker &broker = login.broker;
    LoggerProcess &refused = *login.refused;
    QVERIFY(LoggerProcess::waitFor([&] { return refused.rows("r0").size() >= 2; }, 10s));
    QVERIFY(refused.stop());
    QVERIFY2(refused.events("test").contains(",broker unreachable,Connection Refused: not authorised"),
             qPrintable(refused.events("test")));
    QVERIFY(fromMessages(broker.received(), "site/r0/record").isEmpty());

    LoggerProcess &accepted = *login.logger;
    QVERIFY2(LoggerProcess::waitFor(
                 [&] { return fromMessages(broker.received(), "site/s0/record").size() >= 2; }, 10s),
             qPrintable(accepted.events("test") + broker.received().join('\n')));
    QVERIFY(accepted.stop());
}

QTEST_GUILESS_MAIN(tst_LoggerMqtt)
#include "tst_LoggerMqtt.moc"
