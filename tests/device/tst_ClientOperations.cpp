// Protected write sequences as they reach the link, staged configuration, boost text, and the bus lock
// after failures, on an in-process fake link.
#include "catalogue/Language.h"
#include "device/BusSession.h"
#include "device/Client.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakeLink.h"
#include "threading/InMain.h"

#include <QtTest>

namespace {

using Words = ModbusLink::Words;
using WriteList = QList<QPair<int, QVector<int>>>;

const Words Password{0x6261, 0x6463, 0x6665}; // "abcdef"
// Every protected sequence starts by writing the password words to register 100 and ends by
// writing zeros there.
const QPair<int, QVector<int>> Unlock{100, {0x6261, 0x6463, 0x6665}};
const QPair<int, QVector<int>> Relock{100, {0, 0, 0}};

// What the device holds, as a configuration write reads it before writing.
Client::HeldConfiguration holding(const ApplyDict &held)
{
    // The bus session is ignored; the captured copy of held is returned on each call.
    return [held](BusSession &) { return std::optional<ApplyDict>(held); };
}
const Client::HeldConfiguration heldDefaults = holding(ApplyDict{});

// Pairs in a QList so QCOMPARE can compare and print expected and actual writes; the unit and time
// of each write are dropped.
WriteList asList(const std::vector<FakeDevice::Write> &writes)
{
    WriteList out;
    for (const FakeDevice::Write &w : writes)
        out.append({w.address, QVector<int>(w.words.begin(), w.words.end())});
    return out;
}

} // namespace

class TestClientOperations : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    std::shared_ptr<FakeDevice> device;
    std::unique_ptr<Client> client;

    // Unit 7 is checked on each write in setTimeSequence; a 20 ms span wait keeps span sequences
    // short.
    void connected()
    {
        device = std::make_shared<FakeDevice>();
        client = std::make_unique<Client>(language);
        client->level_password_words.set(Password);
        client->unit = 7;
        client->spanWait = std::chrono::milliseconds(20);
        client->connectLink(std::make_unique<FakeLink>(device));
    }

    bool busFree() { return client->busFree(); }

private slots:
    void init() { connected(); }

    // After disconnect every printed line must be the connect-first message and no write may reach
    // the device.
    void notConnectedSendsNothing()
    {
        client->disconnect();
        ConsoleCapture console;
        client->apply_config(heldDefaults);
        client->setTime(QDateTime::currentDateTime());
        client->span_CO2_sensor(5);
        client->set_sensor_boosting(true);
        client->boost();
        const QStringList printed = console.take();
        QCOMPARE(printed.size(), 4);
        for (const QString &line : printed)
            QVERIFY(line.endsWith(language.translate("ConnectFirstText")));
        QVERIFY(device->takeWrites().empty());
    }

    void setTimeSequence()
    {
        client->setTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
        const std::vector<FakeDevice::Write> writes = device->takeWrites();
        // Year, month, day, hour, minute and second go out as one block at register 10, between
        // unlock and relock.
        QCOMPARE(asList(writes), (WriteList{Unlock, {10, {2024, 3, 7, 9, 5, 3}}, Relock}));
        for (const FakeDevice::Write &w : writes)
            QCOMPARE(w.unit, 7);
    }

    // Only setTime skips the relock after a failed unlock; the other operations still write it.
    void failedUnlock_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("relocked");

        QTest::newRow("setTime") << "setTime"
                                 << "ErrWriteTimeDate" << false;
        QTest::newRow("apply_config") << "apply_config"
                                      << "ErrWriteConfig" << true;
        QTest::newRow("DAC calibration") << "dac"
                                         << "ErrWriteDACCalibration" << true;
        QTest::newRow("DAC test") << "dacTest"
                                  << "ErrWriteDACOverwrite" << true;
        QTest::newRow("boost") << "boost"
                               << "ErrWriteBoost" << true;
    }

    void failedUnlock()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QFETCH(bool, relocked);
        // Write number 0 is the unlock, so the unlock fails.
        device->failWriteNumber = 0;
        ConsoleCapture console;
        if (operation == "setTime")
            client->setTime(QDateTime::currentDateTime());
        else if (operation == "apply_config")
            client->apply_config(heldDefaults);
        else if (operation == "dac")
            client->set_DAC_calibration(800, 4000);
        else if (operation == "dacTest")
            client->set_DAC_test_code(1000);
        else
            client->boost();
        QCOMPARE(asList(device->takeWrites()), relocked ? (WriteList{Unlock, Relock}) : (WriteList{Unlock}));
        QVERIFY(console.printed(language.translate(message)));
        // The bus must be released after each failure.
        QVERIFY(busFree());
    }

    void setTimeReportsFailedWrites()
    {
        // Write 1 is the payload: it fails, yet all three writes reach the device and the error is
        // printed.
        device->failWriteNumber = 1;
        ConsoleCapture console;
        client->setTime(QDateTime::currentDateTime());
        QVERIFY(console.printed(language.translate("ErrWriteTimeDate")));
        QCOMPARE(device->takeWrites().size(), std::size_t(3));
        // Write 2 is the relock, whose failure has its own message.
        device->failWriteNumber = 2;
        client->setTime(QDateTime::currentDateTime());
        QVERIFY(console.printed(language.translate("ErrResetRegister")));
    }

    void applyConfigPayload()
    {
        client->setUnitSelection(2);
        client->setReferenceConditionSelection(6);
        client->setMoving_AVG_Modbus(1, "12");
        client->setMoving_AVG_Analog(0, "abc"); // not a number: the count stays 0
        client->setCompositionRangeSelection(language.translate("Cirn"));
        client->setMNcalcSelection(0);
        client->setAnalogOutputSelection(16);
        client->setAvgGranularitySelection(60);
        client->SetModbusSystemSerial(4294967295);
        ConsoleCapture console;
        client->apply_config(heldDefaults);
        // Selections go out one above the index: unit 2 as 3, reference condition 6 as 7, analog
        // output 16 as 17. The block at 2 holds the Modbus kind and count, then the analog ones;
        // 60 goes out as the single-precision bits 0x4270 0x0000, high word first, and 4294967295
        // as two 0xFFFF words.
        const WriteList expected{Unlock,     {0, {3, 7}}, {2, {1, 12, 0, 0}},     {18, {7}},
                                 {19, {0}},  {34, {17}},  {39, {0x4270, 0x0000}}, {112, {0xFFFF, 0xFFFF}},
                                 {49, {18}}, Relock};
        QCOMPARE(asList(device->takeWrites()), expected);
        QVERIFY(console.printed(language.translate("InfoApplyConfig")));
        QVERIFY(!console.printed(language.translate("InfoSetAnalogBounds")));

        client->setCustomAnalogBounds(true);
        client->setCustomAnalogMin("12.7");
        client->setCustomAnalogMax("oops"); // stays 0
        client->apply_config(heldDefaults);
        const WriteList withBounds = asList(device->takeWrites());
        // The bounds add two writes after the address write at 49 and before the relock: 12.7 as
        // 0x414B 0x3333 at 35, and the unparsed maximum as zeros at 37.
        QCOMPARE(withBounds.size(), 12);
        QCOMPARE(withBounds[9], (QPair<int, QVector<int>>{35, {0x414B, 0x3333}}));
        QCOMPARE(withBounds[10], (QPair<int, QVector<int>>{37, {0, 0}}));
        QCOMPARE(withBounds[11], Relock);
        QVERIFY(console.printed(language.translate("InfoSetAnalogBounds")));
    }

    // A device whose refresh would stop (hourly average) and that has its own serial: only the unit is
    // chosen, everything else goes back as the device holds it; an unreadable device gets no write.
    void unchosenFieldsGoBackAsHeld()
    {
        ApplyDict held;
        held.unit = 2;
        held.reference_condition = 4;
        held.moving_avg_modbus = 2;
        held.moving_avg_number_modbus = 33;
        held.moving_avg_analog = 2;
        held.moving_avg_number_analog = 44;
        held.composition_range = 5;
        held.mn_model = 0;
        held.analog_output = 9;
        held.avg_granularity = 120;
        held.modbus_address = 7;
        held.system_serial = 7654321;
        client->setUnitSelection(3);
        client->apply_config(holding(held));
        // Unit selection 3 goes out as 4; the rest comes from held, with 120 as 0x42F0 0x0000 and
        // serial 7654321 as 0x0074 0xCBB1.
        const WriteList expected{Unlock,    {0, {4, 4}}, {2, {2, 33, 2, 44}},    {18, {5}},
                                 {19, {0}}, {34, {9}},   {39, {0x42F0, 0x0000}}, {112, {0x0074, 0xCBB1}},
                                 {49, {7}}, Relock};
        QCOMPARE(asList(device->takeWrites()), expected);

        ConsoleCapture console;
        // An empty optional means the held configuration could not be read: not even the unlock is
        // written, the error is printed and the bus is freed.
        client->apply_config([](BusSession &) { return std::optional<ApplyDict>(); });
        QVERIFY(device->takeWrites().empty());
        QVERIFY(console.printed(language.translate("ErrConfigNotWritten")));
        QVERIFY(busFree());
    }

    void modelCodeFromShownName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("code");

        QTest::newRow("Bexa") << "Bexa" << 6;
        QTest::newRow("CM05") << "CM05" << 5;
        QTest::newRow("CM30") << "CM30" << 30;
        QTest::newRow("CM21 of this edition") << "$HW_NAME$CM21" << 21;
        QTest::newRow("Arvo: no match") << "Arvo" << 0;
        QTest::newRow("CM22 is not offered") << "CM22" << 0;
    }

    // The shown name is turned back into its code; value_or(-1) tells an unset range apart from
    // the 0 that unmatched names give.
    void modelCodeFromShownName()
    {
        QFETCH(QString, key);
        QFETCH(int, code);
        client->setCompositionRangeSelection(language.translate(key));
        QCOMPARE(client->apply_dict().composition_range.value_or(-1), code);
    }

    void spanSequence()
    {
        const std::chrono::milliseconds wait(100); // the device's own is 500 ms
        client->spanWait = wait;
        ConsoleCapture console;
        client->span_CO2_sensor(12.7);
        const std::vector<FakeDevice::Write> writes = device->takeWrites();
        // The span value is written twice to 52 and then the command to 41, with at least spanWait
        // between consecutive writes, as the time stamps check.
        QCOMPARE(asList(writes),
                 (WriteList{Unlock, {52, {0x414B, 0x3333}}, {52, {0x414B, 0x3333}}, {41, {28002}}, Relock}));
        QVERIFY(writes[2].at - writes[1].at >= wait);
        QVERIFY(writes[3].at - writes[2].at >= wait);
        QVERIFY(console.printed("Sent span CO2 command"));

        client->span_CH4_sensor(12.7);
        // The CH4 span differs only in the command word, the fourth write.
        QCOMPARE(asList(device->takeWrites()).at(3), (QPair<int, QVector<int>>{41, {28004}}));
    }

    void zeroCommandsIgnoreTheUnlock()
    {
        // The unlock fails here, yet for zero commands the command and the relock still follow.
        device->failWriteNumber = 0;
        client->zero_CO2_sensor();
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, {41, {28001}}, Relock}));
        client->zero_CH4_sensor();
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, {41, {28003}}, Relock}));
    }

    void dacOperations()
    {
        ConsoleCapture console;
        client->set_DAC_calibration(800, 4000);
        // Calibration writes both codes as one block at 30; a DAC test writes the enable flag at
        // 32, then the code at 33, and still sends the code when disabling.
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, {30, {800, 4000}}, Relock}));
        client->set_DAC_test_code(1234);
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, {32, {1}}, {33, {1234}}, Relock}));
        client->set_DAC_test_code(1234, false);
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, {32, {0}}, {33, {1234}}, Relock}));
        QVERIFY(console.printed(language.translate("InfoStartAnalogTest")));
        QVERIFY(console.printed(language.translate("InfoStoppedAnalogTest")));
    }

    void boostOnlyWhenIdle()
    {
        ConsoleCapture console;
        // While boosting, boost() only warns; once idle it writes 1 to register 16.
        client->set_sensor_boosting(true);
        client->boost();
        QVERIFY(device->takeWrites().empty());
        QVERIFY(console.printed(language.translate("WarnAlreadyBoosting")));
        client->set_sensor_boosting(false);
        client->boost();
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, {16, {1}}, Relock}));
    }

    void boostButtonText()
    {
        // A shared atomic lets the clock lambda, copied into the client, read the time the test
        // sets.
        auto now = std::make_shared<std::atomic<long long>>(0);
        client->setMonotonicClock(
            [now] { return Client::Clock::time_point(std::chrono::milliseconds(now->load())); });
        QCOMPARE(client->boostButtonText(), language.translate("Boost5Min"));
        client->set_sensor_boosting(true);
        QCOMPARE(client->boostButtonText(), language.translate("InfoBoosting")); // no start recorded
        client->set_sensor_boosting(false);
        client->boost();
        client->set_sensor_boosting(true);
        now->store(1500);
        // boost() recorded its start at 0 ms, so 1500 ms later 298.5 s of 300 s remain; at 301000
        // ms the time has run out and the plain boosting text returns.
        QCOMPARE(client->boostButtonText(), language.translate("InfoBoostingSeconds").arg("298.5"));
        now->store(301000);
        QCOMPARE(client->boostButtonText(), language.translate("InfoBoosting"));
    }

    void frontActionGoesThroughTheMainThread()
    {
        InMain mainThread;
        // Queued, so functions handed to InMain run only when the event loop handles the signal.
        QObject::connect(&mainThread, &InMain::sig, &mainThread, &InMain::execute_funs, Qt::QueuedConnection);
        QStringList shown;
        client->attachBoostButton(&mainThread, [&](const QString &text) { shown << text; });
        client->front_action();
        QVERIFY(shown.isEmpty()); // deferred to the event loop
        QTRY_COMPARE(shown, QStringList{language.translate("Boost5Min")});
    }

    void failureInPayloadStillRelocks()
    {
        ConsoleCapture console;
        client->span_CO2_sensor(1e39); // too large for a single-precision real
        // The value cannot be converted, so nothing is written between unlock and relock, and a
        // single message is printed.
        QCOMPARE(asList(device->takeWrites()), (WriteList{Unlock, Relock}));
        QVERIFY(busFree());
        QCOMPARE(console.take().size(), 1);

        // A serial of -1 makes the serial write fail: the six payload writes before it go out, the
        // address write after it is skipped, and the relock still follows.
        client->SetModbusSystemSerial(-1);
        client->apply_config(heldDefaults);
        const WriteList writes = asList(device->takeWrites());
        QCOMPARE(writes.size(), 8); // unlock, six payload writes, relock
        QCOMPARE(writes.last(), Relock);
        QVERIFY(busFree());
    }

    void lostLinkMidSequence()
    {
        // Write 2 of the span sequence fails, then the link is lost before the next operations;
        // the bus must still be free after each.
        device->failWriteNumber = 2;
        client->span_CO2_sensor(5.0);
        device->linkLost = true;
        client->apply_config(heldDefaults);
        QVERIFY(busFree());
        client->set_validation_output(true);
        QVERIFY(busFree());
    }

    void validationOutput()
    {
        client->set_validation_output(true);
        client->set_validation_output(false);
        // Each call is its own sequence of unlock, write to 104 and relock.
        QCOMPARE(asList(device->takeWrites()),
                 (WriteList{Unlock, {104, {1}}, Relock, Unlock, {104, {0}}, Relock}));
    }

    void busSessionForOtherHolders()
    {
        {
            // The session holds the bus for its lifetime and frees it when destroyed.
            BusSession bus(*client);
            QVERIFY(!busFree());
            QVERIFY(bus.write(109, {1, 2, 3}));
            Words probe;
            QVERIFY(bus.readHoldingRegisters(40, 49, 1, probe).ok());
            QCOMPARE(probe.size(), std::size_t(1));
        }
        QVERIFY(busFree());
        client->disconnect();
        BusSession bus(*client);
        // Without a link the write is not sent and the result reports LinkLost.
        QCOMPARE(bus.writeRegisters(109, {1}).outcome, ModbusLink::Outcome::LinkLost);
    }
};

// Creates a QCoreApplication without GUI and runs the private slots; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestClientOperations)
#include "tst_ClientOperations.moc"
