// The configuration form against onx-sim over TCP, logged in through the connection frame: what each
// Apply puts on the wire (read from the simulator's write log), the round trip of a change through the
// device to the next login, and that a new login never shows the settings of the device before.
#include "catalogue/KeyText.h"
#include "config/ConfigReader.h"
#include "config/ConfigSnapshot.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/AnalogOutput.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/SimProcess.h"
#include "ui/NRadioButtons.h"
#include "ui/RadioSetup.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// Looks the key up in the language chosen by init(), so expected messages match what the form
// prints.
QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

QString hex(int word)
{
    // Formats a word as 0x plus four lowercase hex digits, as the simulator logs them; 2031 gives
    // "0x07ef", the first word of the manual time row.
    return QStringLiteral("0x%1").arg(word, 4, 16, QLatin1Char('0'));
}

// A write to start=100 ending in these three zero words closes a protected write; any other write
// to start=100 opens one.
const QString relockWords = QStringLiteral("words=0x0000,0x0000,0x0000");

// The writes of each protected write in the log, as "start=N words=..." without the bracket itself.
QList<QStringList> protectedWrites(const QStringList &log)
{
    // Each entry holds the writes between one opening start=100 write and the next start=100
    // write.
    QList<QStringList> brackets;
    bool open = false;
    for (const QString &line : log) {
        // Drops whatever the log puts in front of "start=", so entries compare the same way as the
        // expectations.
        const QString write = line.mid(line.indexOf(QLatin1String("start=")));
        // The trailing space keeps a start such as 1000 from matching.
        if (write.startsWith(QLatin1String("start=100 "))) {
            open = !write.endsWith(relockWords);
            if (open)
                brackets.append(QStringList());
        } else if (open) {
            // Writes made while no bracket is open are dropped, so clock and configuration writes
            // are only seen inside their brackets.
            brackets.last() << write;
        }
    }
    return brackets;
}

struct LiveForm
{
    // SimProcess may fail to start and leave sim null, which each test checks before logging in.
    explicit LiveForm(const QStringList &simArgs = {}) : sim(SimProcess::onLowTcpPort(simArgs))
    {
        form.buttonBlockMs = 50;
    }

    bool login(SimProcess &device, const QString &levelPassword = QStringLiteral("LEVEL3"))
    {
        const int before = h.tabs.count();
        h.useTcp(QString::number(device.port()));
        h.passwords(QStringLiteral("ONXGUI"), levelPassword);
        h.click();
        // A login counts as done only when the frame records a new tab change whose second element
        // is true; logout() expects it false.
        return QTest::qWaitFor([&] { return h.tabs.count() > before; }, 10000) && h.lastTabs().second;
    }
    bool logout()
    {
        const int before = h.tabs.count();
        h.click();
        return QTest::qWaitFor([&] { return h.tabs.count() > before; }, 10000) && !h.lastTabs().second;
    }
    // The protected writes of the last Apply: the clock's (when written) and the configuration's.
    QList<QStringList> applyWrites(int since) const { return protectedWrites(sim->writeLog().mid(since)); }

    std::unique_ptr<SimProcess> sim;
    FrameHarness h;
    // Declared after h so that h's client and frame exist when the form is built from them.
    SetupFrame form{h.client, h.frame};
};

// The whole Settings tab, whose level rules decide which fields the user may change.
struct LiveMenu
{
    // Opens the Settings tab at the given level, so the level rules decide which fields are
    // editable.
    bool login(SimProcess &device, int level)
    {
        h.useTcp(QString::number(device.port()));
        h.passwords(QStringLiteral("ONXGUI"), QStringLiteral("LEVEL%1").arg(level));
        const int before = h.tabs.count();
        h.click();
        if (!QTest::qWaitFor([&] { return h.tabs.count() > before; }, 10000) || !h.lastTabs().second)
            return false;
        // Runs only once the login has succeeded, so the menu is activated for a logged-in client.
        menu.activate(level, true);
        return true;
    }
    bool logout()
    {
        const int before = h.tabs.count();
        h.click();
        // Unlike LiveForm::logout, this does not check the flag of the recorded tab change.
        return QTest::qWaitFor([&] { return h.tabs.count() > before; }, 10000);
    }

    FrameHarness h;
    Menu menu{h.client, h.frame};
    // Bound after menu is built, so it refers to the menu's own form rather than to a separate
    // one.
    SetupFrame &form = *menu.setupFrame;
};

// Picks an entry as a mouse does: it sets the index and then emits the popup's pressed signal. The
// bounds rows show that setCurrentIndex alone, the keyboard route, leaves the bounds unwritten,
// while this press writes them.
void pressEntry(DropDownLabel *dropDown, int entry)
{
    dropDown->dropDown->setCurrentIndex(entry);
    QAbstractItemView *view = dropDown->dropDown->view();
    emit view->pressed(view->model()->index(entry, 0));
}

} // namespace

class tst_SetupLive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Language::instance(); }
    // Resets the language before every test function, because a test may change it.
    void init() { Language::instance().current_language = 1; }

    void applySteps_data();
    void applySteps();
    void changesReachTheNextLogin();
    void newLoginNeverShowsTheDeviceBefore();
    void partialRefreshWritesOnlyChoicesAndHeldValues_data();
    void partialRefreshWritesOnlyChoicesAndHeldValues();
};

// Each row gives an action as "what:value", substrings that must appear among the apply's
// protected writes, starts that must not appear, and a console message, where an empty message is
// not checked.
void tst_SetupLive::applySteps_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("notWritten");
    QTest::addColumn<QString>("message");

    const QStringList bounds{"start=35 ", "start=37 "};
    // A rejected address still writes start=49, with the word the device already held (0x0012, the
    // same word as in the other error rows), and reports the range error.
    QTest::newRow("address 0") << "address:0" << QStringList{"start=49 words=0x0012"} << QStringList()
                               << keyText("ErrModbusRange", {"0"});
    QTest::newRow("address 256") << "address:256" << QStringList{"start=49 words=0x0012"} << QStringList()
                                 << keyText("ErrModbusRange", {"256"});
    QTest::newRow("address empty") << "address:" << QStringList{"start=49 words=0x0012"} << QStringList()
                                   << text("ErrModbusNotNumber");
    // A valid address is written as typed: 7 gives 0x0007.
    QTest::newRow("address 7") << "address:7" << QStringList{"start=49 words=0x0007"} << QStringList() << "";
    QTest::newRow("N2") << "analog:16" << QStringList{"start=34 words=0x0011"} << QStringList() << "";
    QTest::newRow("WIs") << "analog:2" << QStringList{"start=34 words=0x0001"} << QStringList() << "";
    QTest::newRow("Hs") << "analog:0" << QStringList{"start=34 words=0x0002"} << QStringList() << "";
    QTest::newRow("serial not a number") << "serial:12ab" << QStringList{"start=112 words=0x0012,0xd687"}
                                         << QStringList() << text("ErrSystemSerial");
    QTest::newRow("serial -1") << "serial:-1" << QStringList{"start=112 words=0x0012,0xd687"} << QStringList()
                               << text("ErrSystemSerial");
    // The serial number takes two words, high word first: 42 gives 0x0000,0x002a.
    QTest::newRow("serial 42") << "serial:42" << QStringList{"start=112 words=0x0000,0x002a"} << QStringList()
                               << "";
    QTest::newRow("granularity 0") << "granularity:0" << QStringList{"start=39 words=0x41f0,0x0000"}
                                   << QStringList() << text("ErrAvgGranularity");
    QTest::newRow("count empty") << "count:" << QStringList{"start=2 words=0x0001,0x000a,0x0000,0x000a"}
                                 << QStringList() << keyText("ErrMovingAverageCount", {""});
    // Typed bounds with the range left on its current entry, or chosen by keyboard, must not write
    // start=35 or start=37.
    QTest::newRow("bounds typed, range Default") << "bounds:typed" << QStringList() << bounds << "";
    QTest::newRow("Manual by keyboard") << "bounds:keyboard" << QStringList() << bounds << "";
    QTest::newRow("Manual with the mouse")
        << "bounds:mouse" << QStringList{"start=35 words=0x40a0,0x0000", "start=37 words=0x4248,0x0000"}
        << QStringList() << text("InfoSetAnalogBounds");
    // The PC time row checks only the first clock word, the current year.
    QTest::newRow("PC time") << "time:pc" << QStringList{"start=10 words=" + hex(QDate::currentDate().year())}
                             << QStringList() << "";
    QTest::newRow("manual time") << "time:manual"
                                 << QStringList{"start=10 words=0x07ef,0x0002,0x0003,0x0004,0x0005,0x0006"}
                                 << QStringList() << "";
    // Manual time with no time picked skips the clock write, so only the configuration bracket is
    // left.
    QTest::newRow("manual, none picked")
        << "time:none" << QStringList() << QStringList{"start=10 "} << text("WarnNoManualTime");
}

void tst_SetupLive::applySteps()
{
    QFETCH(QString, action);
    QFETCH(QStringList, written);
    QFETCH(QStringList, notWritten);
    QFETCH(QString, message);

    LiveForm live;
    QVERIFY(live.sim);
    QVERIFY(live.login(*live.sim));
    SetupFrame &form = live.form;
    // section(':', 1) keeps everything after the first colon, so "address:" yields an empty value.
    const QString what = action.section(':', 0, 0);
    const QString value = action.section(':', 1);
    AnalogOutput &analog = *form.analogOutput;
    if (what == "address") {
        form.OnxModbusAddressLabel->lineEdit->setText(value);
    } else if (what == "analog") {
        analog.analogOutputDropDown->dropDown->setCurrentIndex(value.toInt());
    } else if (what == "serial") {
        form.systemSerialLabel->lineEdit->setText(value);
    } else if (what == "granularity") {
        form.averageGranularityLabel->lineEdit->setText(value);
    } else if (what == "count") {
        form.averageSetup->averageRadioButtons->radioButtons.at(1)->setChecked(true);
        form.averageSetup->averageNumberText->setText(value);
    } else if (what == "bounds") {
        analog.analogMin->lineEdit->setText("5");
        analog.analogMax->lineEdit->setText("50");
        if (value == "keyboard")
            analog.analogCheckDropDown->dropDown->setCurrentIndex(1);
        if (value == "mouse")
            pressEntry(analog.analogCheckDropDown, 1);
    } else if (what == "time" && value != "pc") {
        form.timeButton->dropDown->setCurrentIndex(1);
        if (value == "manual")
            form.time_to_set = QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6));
    }

    // Taken after the edits and before Apply, so only the Apply's writes are examined.
    const int since = live.sim->writeLog().size();
    ConsoleCapture console;
    form.on_applyButton_clicked();
    QList<QStringList> brackets;
    QVERIFY(QTest::qWaitFor([&] {
        brackets = live.applyWrites(since);
        // Waits until the last bracket holds the address write, which every expected configuration
        // write list here puts last.
        return !brackets.isEmpty() && !brackets.last().filter("start=49 ").isEmpty();
    }));
    if (!message.isEmpty())
        QVERIFY2(console.mentions(message), qPrintable(console.lines().join('|')));
    // The clock goes in a protected write of its own, the configuration in one more.
    QCOMPARE(brackets.size(), what == "time" && value == "none" ? 1 : 2);
    QStringList all;
    for (const QStringList &bracket : brackets)
        all += bracket;
    for (const QString &write : written)
        QVERIFY2(!all.filter(write).isEmpty(), qPrintable(write + " in " + all.join('|')));
    for (const QString &start : notWritten)
        QVERIFY2(all.filter(start).isEmpty(), qPrintable(start + " in " + all.join('|')));
    // The log must end with the relock, so no protected write is left open.
    QTRY_COMPARE(live.sim->writeLog().last().right(relockWords.size()), relockWords);
}

// Reference condition, units and Modbus moving average changed and applied in one protected write come
// back from the device at the next login; so do the calibration codes.
void tst_SetupLive::changesReachTheNextLogin()
{
    LiveForm live;
    QVERIFY(live.sim);
    QVERIFY(live.login(*live.sim));
    SetupFrame &form = live.form;
    // Starting values as served by a fresh simulator, checked so the later round trip proves a
    // change.
    QCOMPARE(form.unitDropDownLabel->dropDown->currentIndex(), 1);
    QCOMPARE(form.refConditionDropDownLabel->dropDown->currentIndex(), 0);
    QCOMPARE(form.averageSetup->averageNumberText->text(), "10");
    QCOMPARE(form.analogCalib->min_DAC->lineEdit->text(), "655");

    pressEntry(form.refConditionDropDownLabel, 3);
    pressEntry(form.unitDropDownLabel, 0);
    form.averageSetup->averageRadioButtons->radioButtons.at(1)->click();
    form.averageSetup->averageNumberText->setText("25");
    QVERIFY(form.applyButton->isEnabled());
    const int since = live.sim->writeLog().size();
    form.applyButton->click();
    // Checked in order by prefix; start=2 carries the count 25 as 0x0019, and the other fields are
    // only checked for presence.
    const QStringList expected{"start=0 words=0x0001,0x0004",
                               "start=2 words=0x0001,0x0019,0x0000,0x000a",
                               "start=18 ",
                               "start=19 ",
                               "start=34 ",
                               "start=39 ",
                               "start=112 ",
                               "start=49 "};
    QList<QStringList> brackets;
    QVERIFY(QTest::qWaitFor([&] {
        brackets = live.applyWrites(since);
        // Waits for both brackets and for all eight configuration writes before comparing them.
        return brackets.size() == 2 && brackets.last().size() == expected.size();
    }));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(brackets.last().at(i).startsWith(expected.at(i)), qPrintable(brackets.last().join('|')));

    form.analogCalib->min_DAC->lineEdit->setText("800");
    form.analogCalib->max_DAC->lineEdit->setText("4020");
    form.analogCalib->applyCalibButton->click();
    // Calibration goes to start=30 outside the check of brackets: 800 is 0x0320 and 4020 is
    // 0x0fb4.
    QTRY_VERIFY(!live.sim->writeLog().filter("start=30 words=0x0320,0x0fb4").isEmpty());

    QVERIFY(live.logout());
    // Nothing shown now may come from the form's own memory.
    form.refConditionDropDownLabel->dropDown->setCurrentIndex(9);
    form.unitDropDownLabel->dropDown->setCurrentIndex(3);
    form.averageSetup->averageRadioButtons->radioButtons.at(0)->setChecked(true);
    form.averageSetup->averageNumberText->setText("1");
    QVERIFY(live.login(*live.sim));
    // Compared by text, because the drop-down entries come from Defines::refCond.
    QCOMPARE(form.refConditionDropDownLabel->dropDown->currentText(), Defines::refCond.at(3));
    QCOMPARE(form.unitDropDownLabel->dropDown->currentIndex(), 0);
    QVERIFY(form.averageSetup->averageRadioButtons->radioButtons.at(1)->isChecked());
    QCOMPARE(form.averageSetup->averageNumberText->text(), "25");
    QCOMPARE(form.analogCalib->min_DAC->lineEdit->text(), "800");
    QCOMPARE(form.analogCalib->max_DAC->lineEdit->text(), "4020");
}

// The identity watch ends a login without clearing the snapshot flag; the next login, to another device,
// must still fill the form from that device.
void tst_SetupLive::newLoginNeverShowsTheDeviceBefore()
{
    LiveForm live;
    // The second device starts with other values, and the test expects unit code 4 to show as
    // index 3 and reference 7 as refCond entry 6.
    const auto other = SimProcess::onLowTcpPort({"--unit-code", "4", "--reference", "7"});
    QVERIFY(live.sim && other);
    QVERIFY(live.login(*live.sim));
    QCOMPARE(live.form.unitDropDownLabel->dropDown->currentIndex(), 1);

    live.h.frame.login.identity_lost(); // the identity watch's reaction: no logout
    // The flag stays set after the identity loss, which is the state the next login must cope
    // with.
    QVERIFY(live.h.client.settings_refreshed);

    QVERIFY(live.login(*other));
    QCOMPARE(live.form.unitDropDownLabel->dropDown->currentIndex(), 3);
    QCOMPARE(live.form.refConditionDropDownLabel->dropDown->currentText(), Defines::refCond.at(6));
    // No choice from the first device may be waiting to be applied to the second.
    QVERIFY(live.h.client.apply_dict().empty()); // the choices of the login before are gone
}

// Eight rows: levels 1 and 5, with or without an earlier login to another device, changing the
// unit by loading a file or in the drop-down.
void tst_SetupLive::partialRefreshWritesOnlyChoicesAndHeldValues_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("anotherDeviceFirst");
    QTest::addColumn<bool>("loadFile");
    for (const int level : {1, 5})
        for (const bool another : {false, true})
            for (const bool load : {false, true})
                QTest::addRow("level %d, %s, %s", level, another ? "after another device" : "first login",
                              load ? "load into form" : "apply")
                    << level << another << load;
}

// The device's Modbus moving average is hourly, which the form cannot show: its refresh stops after the
// granularity, and the later fields keep start-up values or those of the device logged in before. The
// configuration write may carry only the unit the user chose and what this device holds.
void tst_SetupLive::partialRefreshWritesOnlyChoicesAndHeldValues()
{
    QFETCH(int, level);
    QFETCH(bool, anotherDeviceFirst);
    QFETCH(bool, loadFile);
    // Serial 7654321 is written as 0x0074,0xcbb1, since 0x74 × 65536 + 0xcbb1 = 7602176 + 52145.
    const auto device = SimProcess::onLowTcpPort({"--serial", "7654321"});
    const auto other = SimProcess::onLowTcpPort({"--serial", "1111111", "--unit-code", "4"});
    QVERIFY(device && other);
    // The control commands answer "ok" when accepted. The other device gets values of its own, so
    // any of them leaking into this device's write would break the exact comparison below.
    QCOMPARE(device->control("set input 25 2"), QString("ok"));
    QCOMPARE(other->control("set input 26 77"), QString("ok"));
    QCOMPARE(other->control("set input 66 9"), QString("ok"));
    LiveMenu live;
    live.form.buttonBlockMs = 50;
    if (anotherDeviceFirst) {
        QVERIFY(live.login(*other, 5));
        QCOMPARE(live.form.systemSerialLabel->lineEdit->text(), QString("1111111"));
        QVERIFY(live.logout());
    }
    ConsoleCapture console;
    QVERIFY(live.login(*device, level));
    // The partial refresh is reported on the console at every level.
    QVERIFY(console.mentions(text("WarnSettingsNotUpdated")));

    if (loadFile) {
        // The file differs from the device in its unit only; loading it stops at the same value.
        DeviceConfiguration file = std::get<DeviceConfiguration>(ConfigReader::read(live.h.client));
        // Copied before the change, so the snapshot differs from what the device holds only in its
        // unit.
        const DeviceConfiguration held = file;
        file.values["Unit"] = 3;
        live.form.update_settings_fields(ConfigSnapshot::fromConfiguration(file, held, Language::instance()));
        live.form.showLoadedChanges({"Unit"});
    } else {
        // Drop-down entry 2 and the file's Unit 3 must lead to the same first word, 0x0003, since
        // both routes share one expected list.
        live.form.unitDropDownLabel->dropDown->setCurrentIndex(2);
    }
    const int since = device->writeLog().size();
    live.form.on_applyButton_clicked();
    // Read without waiting, so the test expects the writes to be logged by the time the call
    // returns.
    const QList<QStringList> brackets = protectedWrites(device->writeLog().mid(since));
    QVERIFY(!brackets.isEmpty());
    const QStringList config = brackets.last();
    const QStringList expected{"start=0 words=0x0003,0x0001",   "start=2 words=0x0002,0x000a,0x0000,0x000a",
                               "start=18 words=0x0000",         "start=19 words=0x0001",
                               "start=34 words=0x0001",         "start=39 words=0x41f0,0x0000",
                               "start=112 words=0x0074,0xcbb1", "start=49 words=0x0012"};
    // Compared in full, unlike the prefix checks above, so the serial number, the count and every
    // other word must match this device.
    QCOMPARE(config, expected);
    // The device reports 3 back, the same value as the first written word.
    QCOMPARE(device->control("get input 20"), QString("ok 3"));
}

// Creates the application object and runs every private slot in turn.
QTEST_MAIN(tst_SetupLive)
#include "tst_SetupLive.moc"
