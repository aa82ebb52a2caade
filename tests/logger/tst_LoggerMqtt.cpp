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

QByteArray config(int brokerPort, const QList<int> &simPorts)
{
    // The simulator gives its login verdict at once.
    QByteArray text =
        QStringLiteral(
            "[logger]\nname=test\nlog_dir=logs\nverdict_seconds=0.2\n[mqtt]\nhost=127.0.0.1\nport=%1\n"
            "prefix=site\nretry_min_seconds=0.2\nretry_max_seconds=0.5\n")
            .arg(brokerPort)
            .toUtf8();
    for (int i = 0; i < simPorts.size(); ++i)
        text += QStringLiteral("[sensor.s%1]\ntcp=127.0.0.1:%2\n").arg(i).arg(simPorts[i]).toUtf8();
    return text;
}

} // namespace

class tst_LoggerMqtt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void subscriberSeesTheRows();
    void brokerOutageLosesNoRecord();
    void deadLoggerIsShownOffline();
    void brokerLoginWithPassword();
};

void tst_LoggerMqtt::initTestCase()
{
    if (Broker::program().isEmpty())
        QSKIP("mosquitto is not installed");
}

void tst_LoggerMqtt::subscriberSeesTheRows()
{
    Broker broker;
    QVERIFY(broker.start());
    QVERIFY(broker.subscribe("site/#"));
    SimProcess sim({"--tcp", "127.0.0.1:0", "--count", "2"});
    QVERIFY(sim.waitReady());
    const int first = sim.port();
    QVERIFY(sim.waitReady());
    LoggerProcess logger(config(broker.port(), {first, sim.port()}));
    QVERIFY(logger.start());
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
    Broker broker;
    QVERIFY(broker.start());
    QVERIFY(broker.subscribe("site/+/record"));
    SimProcess sim({"--tcp", "127.0.0.1:0"});
    QVERIFY(sim.waitReady());
    LoggerProcess logger(config(broker.port(), {sim.port()}));
    QVERIFY(logger.start());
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
    Broker broker;
    QVERIFY(broker.start());
    SimProcess sim({"--tcp", "127.0.0.1:0"});
    QVERIFY(sim.waitReady());
    LoggerProcess logger(config(broker.port(), {sim.port()}));
    QVERIFY(logger.start());
    QVERIFY(LoggerProcess::waitFor(
        [&] { return broker.retained("site/logger/test/status").contains("\"state\":\"online\""); }, 10s));
    logger.kill(); // no goodbye: only the will can say it
    QVERIFY(LoggerProcess::waitFor(
        [&] { return broker.retained("site/logger/test/status") == "{\"state\":\"offline\"}"; }, 10s));
}

void tst_LoggerMqtt::brokerLoginWithPassword()
{
    Broker broker;
    broker.requireLogin("site-logger", "s3cret");
    QVERIFY(broker.start());
    QVERIFY(broker.subscribe("site/+/record"));
    SimProcess sim({"--tcp", "127.0.0.1:0"});
    QVERIFY(sim.waitReady());
    const QByteArray withUser =
        config(broker.port(), {sim.port()}).replace("[mqtt]\n", "[mqtt]\nusername=site-logger\n");

    LoggerProcess refused(withUser);
    refused.setEnvironment("ONX_MQTT_PASSWORD", "wrong!");
    QVERIFY(refused.start());
    QVERIFY(LoggerProcess::waitFor([&] { return refused.rows("s0").size() >= 2; }, 10s));
    QVERIFY(refused.stop());
    QVERIFY2(refused.events("test").contains(",broker unreachable,Connection Refused: not authorised"),
             qPrintable(refused.events("test")));
    QVERIFY(fromMessages(broker.received(), "site/s0/record").isEmpty());

    LoggerProcess accepted(withUser);
    accepted.setEnvironment("ONX_MQTT_PASSWORD", "s3cret");
    QVERIFY(accepted.start());
    QVERIFY2(LoggerProcess::waitFor(
                 [&] { return fromMessages(broker.received(), "site/s0/record").size() >= 2; }, 10s),
             qPrintable(accepted.events("test") + broker.received().join('\n')));
    QVERIFY(accepted.stop());
}

QTEST_GUILESS_MAIN(tst_LoggerMqtt)
#include "tst_LoggerMqtt.moc"
