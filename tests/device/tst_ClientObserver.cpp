// What the client tells its observer: one call per device operation, after the bus lock is released,
// with `acknowledged` false when the unlock or any write of the sequence failed.
#include "catalogue/Language.h"
#include "device/BusSession.h"
#include "device/Client.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakeLink.h"

#include <QtTest>

namespace {

// Turns each observer call into a line such as "boost:ack", so one list comparison checks order,
// arguments and acknowledgement together.
struct Recorder : ClientObserver
{
    Client *client = nullptr;
    QStringList calls;
    bool busWasFree = true;

    // client must be set before any call; busWasFree latches false if any call arrives while the
    // bus is still held.
    void note(const QString &call, bool acknowledged)
    {
        calls << call + (acknowledged ? ":ack" : ":nak");
        if (!client->busFree())
            busWasFree = false;
    }
    void configurationApplied(const ApplyDict &d, const WriteOutcome &o) override
    {
        note(QString("config %1").arg(d.unit), o.acknowledged());
    }
    void calibrationWritten(int lo, int hi, bool a) override
    {
        note(QString("dac %1 %2").arg(lo).arg(hi), a);
    }
    void clockSet(const QDateTime &t, bool a) override { note("clock " + t.toString("HH:mm"), a); }
    void boostStarted(bool a) override { note("boost", a); }
    void sensorCommandSent(SensorCommand c, double mol, bool a) override
    {
        // The command is recorded as its integer value.
        note(QString("sensor %1 %2").arg(int(c)).arg(mol), a);
    }
    void validationOutputSet(bool on, bool a) override { note(QString("validation %1").arg(on), a); }
    void dacTestSet(int code, bool enable, bool a) override
    {
        note(QString("test %1 %2").arg(code).arg(enable), a);
    }
};

} // namespace

class TestClientObserver : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();

private slots:
    void everyOperationIsReported_data()
    {
        // Index of the write in each operation's sequence that the fake device fails, with the
        // unlock as 0.
        QTest::addColumn<int>("failWrite"); // -1: none; 0: the unlock; 1: the first payload write
        QTest::addColumn<QString>("suffix");
        QTest::newRow("all good") << -1 << ":ack";
        QTest::newRow("unlock fails") << 0 << ":nak";
        QTest::newRow("payload write fails") << 1 << ":nak";
    }
    void everyOperationIsReported()
    {
        QFETCH(int, failWrite);
        QFETCH(QString, suffix);
        ConsoleCapture console;
        auto device = std::make_shared<FakeDevice>();
        Client client(language);
        // A short span wait keeps the span command's pauses brief.
        client.spanWait = std::chrono::milliseconds(1);
        client.level_password_words.set({0x6261, 0x6463, 0x6665});
        client.connectLink(std::make_unique<FakeLink>(device));
        Recorder recorder;
        recorder.client = &client;
        client.setObserver(&recorder);

        // Clears earlier writes and arms the failure, under the device's lock, before each
        // operation.
        const auto run = [&](const std::function<void()> &operation) {
            device->takeWrites();
            {
                std::lock_guard<std::mutex> hold(device->m);
                device->failWriteNumber = failWrite;
            }
            operation();
        };
        ApplyChoices d;
        d.unit = 3;
        client.stage(d);
        // Hands back a default configuration as the device's held one, so apply_config goes on to
        // write; the observer still reports the staged unit 3.
        const Client::HeldConfiguration held = [](BusSession &) {
            return std::optional<ApplyDict>(ApplyDict{});
        };
        run([&] { client.apply_config(held); });
        run([&] { client.set_DAC_calibration(800, 4020); });
        run([&] { client.setTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4))); });
        run([&] { client.boost(); });
        run([&] { client.span_CO2_sensor(12.5); });
        run([&] { client.set_validation_output(true); });
        run([&] { client.set_DAC_test_code(900, true); });
        // With the observer removed, the last operation must leave no entry: seven operations are
        // expected, not eight.
        client.setObserver(nullptr);
        run([&] { client.zero_CH4_sensor(); });

        const QStringList expected{"config 3",      "dac 800 4020", "clock 03:04", "boost",
                                   "sensor 1 12.5", "validation 1", "test 900 1"};
        QStringList withSuffix;
        for (const QString &e : expected)
            withSuffix << e + suffix;
        QCOMPARE(recorder.calls, withSuffix);
        // Each callback found the bus free, so reports come after the lock is released.
        QVERIFY(recorder.busWasFree);
    }
};

QTEST_GUILESS_MAIN(TestClientObserver)
#include "tst_ClientObserver.moc"
