// Decode of complete polls into records, snapshot and client state, and the polls that end early.
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/Client.h"
#include "device/PollDecoder.h"
#include "registers/ParameterRecord.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakeLink.h"
#include "text/NumberText.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// "68=404;29=0x47;74f=1234;21f=nan": words, or reals (f) at a register pair, low half first.
void applyPatch(FakeDevice &d, const QString &patch)
{
    // Each ';'-separated item is one register assignment, and empty items are skipped, so an empty
    // patch leaves the device as loaded.
    for (const QString &item : patch.split(';', Qt::SkipEmptyParts)) {
        const QStringList kv = item.split('=');
        QString reg = kv[0];
        // A trailing 'f' marks a real; it is chopped off so that the rest is the register number
        // passed to setReal.
        if (reg.endsWith('f')) {
            reg.chop(1);
            const QString v = kv[1];
            const double value = v == "nan"   ? std::numeric_limits<double>::quiet_NaN()
                                 : v == "inf" ? std::numeric_limits<double>::infinity()
                                              : v.toDouble();
            d.setReal(reg.toInt(), value);
        } else {
            // Words are written into the device's input table while holding d.m, the same mutex
            // the tests take before changing failReadNumber.
            std::lock_guard<std::mutex> hold(d.m);
            // Base 0 lets toUInt accept both decimal ("404") and hex ("0x47"); the result is cast
            // to Reg::Word.
            d.input[reg.toInt()] = static_cast<Reg::Word>(kv[1].toUInt(nullptr, 0));
        }
    }
}

} // namespace

// Drives a Client against a FakeDevice through a FakeLink, polls with getData and checks the
// decoded records, the settings snapshot, the client flags and the stale-poll counter.
class TestPollDecode : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    // Shared with the FakeLink, so a test can patch registers or inject read failures after the
    // client is connected.
    std::shared_ptr<FakeDevice> device;
    std::unique_ptr<Client> client;

    // The order matters: the device gets its typical values, then the patch, and validation mode
    // is set before the link is connected, so the first poll already sees all three.
    void freshClient(const QString &patch, bool validation = false)
    {
        device = std::make_shared<FakeDevice>();
        loadTypicalDevice(*device);
        applyPatch(*device, patch);
        client = std::make_unique<Client>(language);
        client->set_validation_running(validation);
        client->connectLink(std::make_unique<FakeLink>(device));
    }

private slots:
    // Each row names the record to search ("data", "param" or "raw"), the key in it, and the
    // expected cell text, with "<absent>" meaning the key is not in that record.
    void fields_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("validation");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QString absent = "<absent>";
        // The expected text is the single-precision value widened to double without rounding back
        // to a shorter decimal.
        QTest::newRow("real widened") << "" << false << "data"
                                      << "Hs"
                                      << "40.099998474121094";
        QTest::newRow("O2 carried as -1") << "" << false << "data"
                                          << "O2"
                                          << "-1";
        QTest::newRow("validation: no O2") << "" << true << "data"
                                           << "O2" << absent;
        QTest::newRow("validation: viscosity") << "96f=1.25" << true << "data"
                                               << "NormalizedViscosity"
                                               << "1.25";
        QTest::newRow("validation: transfer") << "" << true << "data"
                                              << "Transfer"
                                              << "0.25";
        // Firmware number 404 gives the digits of "v4.0.4", and the build word 0x47 gives "b7".
        QTest::newRow("firmware text") << "68=404;29=0x47" << false << "param"
                                       << "FirmwareVersion"
                                       << "v4.0.4b7";
        // 0xFFC7 also gives b7: only the low six bits count, and both 0x47 and 0xFFC7 have 000111
        // there, which is 7.
        QTest::newRow("build bits above 5 ignored") << "29=0xFFC7" << false << "param"
                                                    << "FirmwareVersion"
                                                    << "v4.0.4b7";
        // A two-digit firmware number is not turned into version text, and the cell shows 0.
        QTest::newRow("short firmware number") << "68=12" << false << "param"
                                               << "FirmwareVersion"
                                               << "0";
        // The serial is a real shown as an integer zero-padded to seven digits, so 1234 becomes
        // 0001234, while 12345678 keeps all eight digits.
        QTest::newRow("serial padded") << "74f=1234" << false << "param"
                                       << "VeldrinOnxSerialNumber"
                                       << "0001234";
        QTest::newRow("serial long") << "74f=12345678" << false << "param"
                                     << "VeldrinOnxSerialNumber"
                                     << "12345678";
        // Fractions are truncated rather than rounded, so 99.9 becomes 99 and is padded to
        // 0000099; -0.0 gives 0000000, but -0.5 and any other negative value give "N/A".
        QTest::newRow("serial truncated") << "74f=99.9" << false << "param"
                                          << "VeldrinOnxSerialNumber"
                                          << "0000099";
        QTest::newRow("serial minus zero") << "74f=-0.0" << false << "param"
                                           << "VeldrinOnxSerialNumber"
                                           << "0000000";
        QTest::newRow("serial negative") << "74f=-65536" << false << "param"
                                         << "VeldrinOnxSerialNumber"
                                         << "N/A";
        QTest::newRow("serial slightly negative") << "74f=-0.5" << false << "param"
                                                  << "VeldrinOnxSerialNumber"
                                                  << "N/A";
        // With firmware 312 the sensor id text differs from the one decoded with firmware 404, so
        // the decode depends on the firmware number.
        QTest::newRow("sensor id, firmware 3") << "68=312" << false << "param"
                                               << "TCDSensorID"
                                               << "0x123456789abcdef0112233";
        QTest::newRow("sensor id, firmware 4") << "68=404" << false << "param"
                                               << "TCDSensorID"
                                               << "0xaaaabbbbccccddddeeeeff";
        // Status words appear as 16 binary digits followed by four upper-case hex digits.
        QTest::newRow("status 1") << "46=0x8001" << false << "param"
                                  << "Status1Register"
                                  << "0b1000000000000001 - 0x8001";
        QTest::newRow("status 2") << "47=0x00A0" << false << "param"
                                  << "Status2Register"
                                  << "0b0000000010100000 - 0x00A0";
        // Reference conditions join the two reals as "[a:b]", each printed without trailing zeros.
        QTest::newRow("reference 60:14.696") << "21f=60;23f=14.696" << false << "param"
                                             << "ReferenceConditions"
                                             << "[60:14.696]";
        QTest::newRow("reference 0:0") << "21f=0;23f=0" << false << "param"
                                       << "ReferenceConditions"
                                       << "[0:0]";
        QTest::newRow("time") << "51=9;52=5;53=3" << false << "param"
                              << "VeldrinOnxTime"
                              << "09:05:03";
        QTest::newRow("date") << "48=2024;49=3;50=7" << false << "param"
                              << "VeldrinOnxDate"
                              << "2024.03.07";
        QTest::newRow("equivalent rounded") << "62f=0.1" << false << "param"
                                            << "4mAEquivalent"
                                            << "0.1";
        QTest::newRow("unit code") << "20=3" << false << "param"
                                   << "Unit"
                                   << "3";
        // Register 145 is the high word above register 144: 1*65536 + 0x2345 (9029) = 74565.
        QTest::newRow("board serial") << "144=0x2345;145=1" << false << "param"
                                      << "OnxBoardSerial"
                                      << "74565";
        QTest::newRow("address") << "71=33" << false << "param"
                                 << "VeldrinOnxModbusAddress"
                                 << "33";
        // MN model codes 0 and 1 map to fixed names; code 2 ends the poll, as pollEnds_data shows.
        QTest::newRow("MN model 0") << "39=0" << false << "param"
                                    << "MNModel"
                                    << "MNISO";
        QTest::newRow("MN model 1") << "39=1" << false << "param"
                                    << "MNModel"
                                    << "MNEN 16726:2015";
        // The raw record decodes a real starting at odd register 175, so reals are not restricted
        // to even addresses.
        QTest::newRow("raw real at odd address") << "175f=2.5" << false << "raw"
                                                 << "normTau"
                                                 << "2.5";
        QTest::newRow("raw word") << "171=44" << false << "raw"
                                  << "heatDuration"
                                  << "44";
    }

    // getData returns 0 for a complete poll; the other tests show it counting consecutive stale
    // polls.
    void fields()
    {
        QFETCH(QString, patch);
        QFETCH(bool, validation);
        QFETCH(QString, record);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        freshClient(patch, validation);
        QCOMPARE(client->getData(), 0);
        const Records r = client->latestRecords();
        // Any record name other than "data" or "param" selects the raw record.
        const Record &rec = record == "data" ? *r.DataDict : record == "param" ? *r.ParamDict : *r.VELRawDict;
        const RecordValue *v = rec.find(key);
        QCOMPARE(v ? NumberText::cell(*v) : QString("<absent>"), expected);
    }

    // The rows expect text translated through the shared Language instance, not the raw register
    // code.
    void translatedFields_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("catalogueKey");

        QTest::newRow("edition 3") << "73=3"
                                   << "VeldrinOnxHardwareModel"
                                   << "Cirn";
        // Editions outside the known range, here 0 and 9, decode as edition 1.
        QTest::newRow("edition 0 taken as 1") << "73=0"
                                              << "VeldrinOnxHardwareModel"
                                              << "Arvo";
        QTest::newRow("edition 9 taken as 1") << "73=9"
                                              << "VeldrinOnxHardwareModel"
                                              << "Arvo";
        // Analog-output code 0 maps to the last entry in the list rather than the first.
        QTest::newRow("analog output 0 is the last code") << "66=0"
                                                          << "4-20mAOutputParameter"
                                                          << "N2";
        QTest::newRow("analog output 2") << "66=2"
                                         << "4-20mAOutputParameter"
                                         << "Hs";
        QTest::newRow("moving average 2") << "25=2"
                                          << "ModbusMovingAverage"
                                          << "Hourly";
        // The model name uses the edition read in the same poll (73=2), not one left from an
        // earlier poll.
        QTest::newRow("model named after this poll's edition") << "73=2;67=21"
                                                               << "CorrelativeModel"
                                                               << "BexaCM21";
    }

    void translatedFields()
    {
        QFETCH(QString, patch);
        QFETCH(QString, key);
        QFETCH(QString, catalogueKey);
        freshClient(patch);
        client->getData();
        QCOMPARE(client->latestRecords().ParamDict->text(key), language.translate(catalogueKey));
    }

    // Checks record sizes, that the parameter keys keep the order of Reg::parameterRecord, and
    // that validation mode gives exactly the keys of Defines::outputValuesVal.
    void recordShapes()
    {
        freshClient("");
        client->getData();
        Records r = client->latestRecords();
        QCOMPARE(r.DataDict->size(), 16);
        QCOMPARE(r.ParamDict->size(), 24);
        QCOMPARE(r.VELRawDict->size(), 17);
        QStringList paramKeys;
        for (const auto &e : r.ParamDict->entries())
            paramKeys << e.first;
        QStringList expected;
        for (const Reg::ParameterKey &p : Reg::parameterRecord)
            expected << QString::fromLatin1(p.key);
        QCOMPARE(paramKeys, expected);

        freshClient("", true);
        client->getData();
        r = client->latestRecords();
        QStringList dataKeys;
        for (const auto &e : r.DataDict->entries())
            dataKeys << e.first;
        QCOMPARE(dataKeys, Defines::outputValuesVal);
    }

    // Status bits set the sensor-boosting and zero/span flags, edition 4 renames the hardware in
    // Language, and register 70 is published as the password result.
    void sideEffects()
    {
        freshClient("46=0x8000;47=0x6000;40=0x0006;73=4;70=111");
        client->getData();
        QVERIFY(client->get_sensor_boosting());
        QVERIFY(client->CO2Zeroed && client->CO2Spanned && client->CH4Zeroed && client->CH4Spanned);
        QCOMPARE(language.HardwareName(), QString("Dulo"));
        QCOMPARE(client->get_Onx_password_result(), std::optional<int>(111));
        QCOMPARE(client->get_Onx_serial_number(), QString("0001234"));
        QVERIFY(client->get_settings_list().empty()); // 111 is no accepted login

        // A second poll with the bits cleared resets the flags, so they are recomputed on each
        // poll rather than latched.
        applyPatch(*device, "46=0;47=0;40=0;70=104");
        client->getData();
        QVERIFY(!client->get_sensor_boosting());
        QVERIFY(!client->CO2Zeroed && !client->CH4Spanned);
    }

    // The settings snapshot is taken on the first complete poll after login and sets
    // settings_refreshed.
    void snapshotOncePerLogin()
    {
        freshClient("");
        client->getData();
        QVERIFY(client->settings_refreshed);
        const SettingsList s = client->get_settings_list();
        QCOMPARE(int(s.size()), int(SettingsIndex::Count));
        QCOMPARE(std::get<QString>(s[SettingsIndex::DeviceTime]), QString("09:05:03"));
        QCOMPARE(std::get<QString>(s[SettingsIndex::ReferenceConditions]), QString("[15:0]"));
        QCOMPARE(std::get<qint64>(s[SettingsIndex::UnitCode]), qint64(1));
        QCOMPARE(std::get<double>(s[SettingsIndex::Equivalent20mA]), 60.0);
        QCOMPARE(std::get<qint64>(s[SettingsIndex::AvailableModels]), qint64(110));
        QCOMPARE(std::get<qint64>(s[SettingsIndex::AdditionalModels]), qint64(1011));
        QCOMPARE(std::get<qint64>(s[SettingsIndex::AvgGranularity]), qint64(30));
        QCOMPARE(std::get<QString>(s[SettingsIndex::FirmwareNumber]), QString("404"));
        QCOMPARE(std::get<qint64>(s[SettingsIndex::FlagWord2]), qint64(5));

        // Changing the unit code to 4 leaves the snapshot at 1 while settings_refreshed stays set.
        applyPatch(*device, "20=4");
        client->getData();
        QCOMPARE(std::get<qint64>(client->get_settings_list()[SettingsIndex::UnitCode]), qint64(1));
        client->settings_refreshed = false; // what a logout does
        client->getData();
        QCOMPARE(std::get<qint64>(client->get_settings_list()[SettingsIndex::UnitCode]), qint64(4));
    }

    // Each row holds a value that cannot be decoded; passwordPublished says whether register 70's
    // new value 105 reaches the client before decoding stops.
    void pollEnds_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("passwordPublished");

        QTest::newRow("correlative model 31") << "67=31;70=105" << true;
        QTest::newRow("methane-number model 2") << "39=2;70=105" << true;
        QTest::newRow("moving-average state 3") << "27=3;70=105" << true;
        QTest::newRow("analog output 18") << "66=18;70=105" << true;
        QTest::newRow("granularity not finite") << "54f=nan;70=105" << true;
        QTest::newRow("additional models not finite") << "80f=inf;70=105" << true;
        // A non-finite serial stops the poll before the password is published, so the result stays
        // at 103, the value from the first poll.
        QTest::newRow("serial not finite") << "74f=nan;70=105" << false;
    }

    void pollEnds()
    {
        QFETCH(QString, patch);
        QFETCH(bool, passwordPublished);
        freshClient("");
        client->getData();
        // The records from the good poll are kept so the test can check that the failed polls do
        // not replace them.
        const Records before = client->latestRecords();
        // Cleared so the test can tell whether a failed poll takes a new snapshot; it must not.
        client->settings_refreshed = false;
        applyPatch(*device, patch);
        ConsoleCapture console;
        // Undecodable registers make the poll stale like a failed read, so a stream of them ends in
        // the stale-data logout instead of freezing the display.
        QCOMPARE(client->getData(), 1);
        // Each further undecodable poll raises the counter by one instead of resetting it.
        QCOMPARE(client->getData(), 2);
        QVERIFY(console.printed(language.translate("WarnStaleData")));
        const Records after = client->latestRecords();
        QCOMPARE(after.DataDict, before.DataDict);
        QCOMPARE(after.ParamDict, before.ParamDict);
        QVERIFY(!client->settings_refreshed);
        QCOMPARE(client->get_Onx_password_result(), std::optional<int>(passwordPublished ? 105 : 103));
        // Besides the stale-data warning, the failed decode prints something more to the console.
        QVERIFY(!console.take().isEmpty());
    }

    // failingBlock is the index of the failing read within the next poll, and readsAfter is the
    // expected total read count afterwards.
    void incompleteReadsAreStale_data()
    {
        QTest::addColumn<int>("failingBlock");
        QTest::addColumn<int>("readsAfter");
        // A poll reads two blocks, so the first poll takes 2 reads; if the third read fails the
        // poll stops there (3), and if the fourth fails all 4 happen.
        QTest::newRow("first block fails, second not read") << 0 << 3;
        QTest::newRow("second block fails") << 1 << 4;
    }

    void incompleteReadsAreStale()
    {
        QFETCH(int, failingBlock);
        QFETCH(int, readsAfter);
        freshClient("");
        client->getData();
        const Records before = client->latestRecords();
        {
            std::lock_guard<std::mutex> hold(device->m);
            // The failure is counted from the device's current read number so that it hits the
            // next poll and not the one already done.
            device->failReadNumber = device->reads + failingBlock;
        }
        ConsoleCapture console;
        QCOMPARE(client->getData(), 1);
        QVERIFY(console.printed(language.translate("WarnStaleData")));
        QCOMPARE(client->latestRecords().DataDict, before.DataDict);
        QCOMPARE(device->readCount(), readsAfter);
        // A silent device keeps every poll stale, and the counter climbs without a break up to 20.
        device->silent = true;
        for (int i = 2; i <= 20; ++i)
            QCOMPARE(client->getData(), i);
        device->silent = false;
        // The first complete poll resets the counter to 0.
        QCOMPARE(client->getData(), 0);
    }

    // After disconnect, getData returns 0 without any reads, and the records are still empty.
    void notConnectedPollsNothing()
    {
        freshClient("");
        client->disconnect();
        QCOMPARE(client->getData(), 0);
        QCOMPARE(device->readCount(), 0);
        QVERIFY(client->latestRecords().DataDict->isEmpty());
    }
};

// Runs the tests without a GUI application, and the moc include supplies the meta-object code for
// the Q_OBJECT class in this .cpp.
QTEST_GUILESS_MAIN(TestPollDecode)
#include "tst_PollDecode.moc"
