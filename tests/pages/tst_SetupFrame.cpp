// The configuration form over a private client and an in-process device: the change rule of Apply, the
// refresh from a settings snapshot (model availability, selections, the stop on a value that does not
// fit), language changes, the date and time window and the 4-20 mA calibration and output test.
#include "catalogue/KeyText.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/AnalogOutput.h"
#include "pages/settings/DateTimeEdit.h"
#include "pages/settings/SetupFrame.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakeLink.h"
#include "tests/support/FrameHarness.h"
#include "ui/NRadioButtons.h"
#include "ui/NotificationLabel.h"
#include "ui/RadioSetup.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QtTest>

using namespace SettingsIndex;

namespace {

// Looks the key up in whatever language is current when it is called, so expected texts built here
// only match the form while both use the same language.
QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

// What a poll of a typical device gives: model Arvo of 11112, unit 2, "[15:0]", moving averages off/on.
SettingsList typicalSnapshot()
{
    // The positions must follow the SettingsIndex order that the tests index with. All 23 values
    // are present; enumerated settings are stored as translated texts to match the dropdown
    // entries, and whole numbers are stored as qint64.
    return {QStringLiteral("12:00:00"),
            QStringLiteral("2026-12-15"),
            text("Arvo"),
            QStringLiteral("[15:0]"),
            qint64(2),
            QStringLiteral("18"),
            text("Disabled"),
            qint64(10),
            text("Enabled"),
            qint64(20),
            text("Hs"),
            12.5,
            16.0,
            qint64(655),
            qint64(3276),
            qint64(11112),
            qint64(0),
            qint64(45),
            QStringLiteral("MNISO"),
            QStringLiteral("1234567"),
            QStringLiteral("404"),
            qint64(0),
            qint64(256)};
}

// The typical snapshot with another availability word and current model.
SettingsList snapshotWith(qint64 available, const QString &modelKey)
{
    SettingsList s = typicalSnapshot();
    // Replaces only the availability word and the current model; every other value stays as in the
    // typical snapshot.
    s[AvailableModels] = available;
    s[CorrelativeModel] = Language::instance().translate(modelKey);
    return s;
}

// A table's snapshot value: whole numbers come as int, texts as strings.
RecordValue snapshotValue(const QVariant &value)
{
    // Only a QVariant of type Int becomes a number. Strings of digits such as "404" or "0012345"
    // stay text, which keeps leading zeros, and QVariant(11) becomes qint64(11).
    return value.type() == QVariant::Int ? RecordValue(qint64(value.toInt())) : RecordValue(value.toString());
}

// The member order is required: h and device are declared before form, so they exist before the
// form is built on h.client and h.frame, and they are destroyed after it.
struct Form
{
    // Passing false leaves the client without a link, so testToggleDisconnected can check that
    // nothing reaches the device.
    explicit Form(bool connected = true)
    {
        if (connected) {
            // The link shares the device with the test, so the form's writes land where payload()
            // and takeWrites() read them, and input registers set by a test are what the client
            // sees.
            h.client.connectLink(std::make_unique<FakeLink>(device));
            // The level words are set so that writes can go through the unlock and relock that
            // payload() later filters out.
            h.client.level_password_words.set({0x4c45, 0x4556, 0x334c});
        }
        // Both blocks are cut to 50 ms, so the QTRY waits for the buttons to come back end
        // quickly.
        form.buttonBlockMs = 50;
        form.analogCalib->buttonBlockMs = 50;
        loadTypicalDevice(*device);
    }

    // Writes made since the last call, as "start:word,word,..." without the unlock and relock.
    QStringList payload()
    {
        // For example, a write of the words 800 and 4020 at address 30 is listed as "30:800,4020".
        QStringList out;
        // takeWrites() empties the device's record, so each call sees only the writes made since
        // the previous one. A bare f.payload() call is used this way to discard earlier writes.
        for (const FakeDevice::Write &w : device->takeWrites()) {
            if (w.address == Reg::Holding::AccessLock)
                continue;
            QStringList words;
            for (Reg::Word word : w.words)
                words << QString::number(word);
            out << QStringLiteral("%1:%2").arg(w.address).arg(words.join(','));
        }
        return out;
    }

    // Returns the entries in row order as the user sees them, including the "not available" texts
    // that replace a model's name.
    QStringList modelTexts() const
    {
        QStringList texts;
        const MyQComboBox *box = form.compositionRangeDropDownLabel->dropDown;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Relies on the dropdown's model being a QStandardItemModel. The form marks a model the device
    // cannot run by disabling its row, and the text of that row may stay unchanged (see the "211"
    // row).
    QList<int> disabledModels() const
    {
        QList<int> disabled;
        const auto *model =
            qobject_cast<QStandardItemModel *>(form.compositionRangeDropDownLabel->dropDown->model());
        for (int i = 0; i < model->rowCount(); ++i)
            if (!model->item(i)->isEnabled())
                disabled << i;
        return disabled;
    }

    FrameHarness h;
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    SetupFrame form{h.client, h.frame};
};

// Emits the view's pressed signal directly, without opening the popup. The form takes this as a
// user pick, whereas setCurrentIndex alone does not count as a change of the user.
void press(DropDownLabel *dropDown, int entry)
{
    QAbstractItemView *view = dropDown->dropDown->view();
    emit view->pressed(view->model()->index(entry, 0));
}

} // namespace

class tst_SetupFrame : public QObject
{
    Q_OBJECT
private slots:
    // Creates the language catalogue once, before any test or data function asks it for texts.
    void initTestCase() { Language::instance(); }
    // Resets the language before each test, because languageChange switches to language 2 and the
    // other tests expect the texts of language 1.
    void init() { Language::instance().current_language = 1; }

    void applyFollowsUserChanges();
    void applyBlocksItsButton();
    void modelRefresh_data();
    void modelRefresh();
    void fieldRefresh_data();
    void fieldRefresh();
    void refreshStopsAtValueThatDoesNotFit_data();
    void refreshStopsAtValueThatDoesNotFit();
    void unavailableModelIsNotApplied();
    void languageChange();
    void dateTimeWindow();
    void boundFieldsFollowTheRange();
    void calibration_data();
    void calibration();
    void testApply_data();
    void testApply();
    void testToggle();
    void testToggleDisconnected();
    void loadedChangesAreMarkedUntilApplyOrRefresh();
};

// The rule for Apply: only edits made by the user turn it on, and each such edit also switches the
// button to the active style.
void tst_SetupFrame::applyFollowsUserChanges()
{
    Form f;
    QPushButton *apply = f.form.applyButton;
    QVERIFY(!apply->isEnabled());
    QCOMPARE(apply->styleSheet(), Defines::inactiveButtonStyle);

    // Set by program: no change of the user.
    f.form.OnxModbusAddressLabel->lineEdit->setText("20");
    f.form.unitDropDownLabel->dropDown->setCurrentIndex(2);
    f.form.analogCalib->min_DAC->lineEdit->setText("700");
    // Typing into the 4 mA calibration field is outside the form's change rule; calibration has
    // its own applyCalibButton.
    QTest::keyClicks(f.form.analogCalib->min_DAC->lineEdit, "1");
    QVERIFY(!apply->isEnabled());

    const std::vector<std::function<void()>> userChanges{
        [&] { QTest::keyClicks(f.form.OnxModbusAddressLabel->lineEdit, "1"); },
        [&] { QTest::keyClicks(f.form.averageGranularityLabel->lineEdit, "1"); },
        [&] { QTest::keyClicks(f.form.systemSerialLabel->lineEdit, "1"); },
        [&] {
            // analogMin starts disabled, and a disabled widget does not receive key events, so it
            // is enabled first.
            f.form.analogOutput->analogMin->setEnabled(true);
            QTest::keyClicks(f.form.analogOutput->analogMin->lineEdit, "1");
        },
        [&] { press(f.form.unitDropDownLabel, 2); }, // the entry already selected
        [&] { press(f.form.analogOutput->analogOutputDropDown, 3); },
        [&] { press(f.form.methaneNumberDropDownLabel, 1); },
        [&] { f.form.averageSetupAnalog->averageRadioButtons->radioButtons.at(1)->setChecked(true); },
    };
    // Each change is tested alone: the button is switched off before each one, otherwise the first
    // change would leave it on for all the rest. The message names the failing index.
    for (std::size_t i = 0; i < userChanges.size(); ++i) {
        f.form.setAbleButton(false);
        userChanges[i]();
        QVERIFY2(apply->isEnabled(), qPrintable(QString::number(i)));
        QCOMPARE(apply->styleSheet(), Defines::activeButtonStyle);
    }
}

// Apply shows ApplyingChanges and stays off while its block lasts (50 ms here). When the block
// ends, the text comes back but the button stays inactive, because no user change is left to
// apply.
void tst_SetupFrame::applyBlocksItsButton()
{
    Form f;
    // A full snapshot is loaded first, so Apply writes values from the device rather than the
    // form's starting ones.
    emit f.h.frame.settingsSignal(typicalSnapshot());
    f.form.setAbleButton(true);
    f.form.applyButton->click();
    QCOMPARE(f.form.applyButton->text(), text("ApplyingChanges"));
    QVERIFY(!f.form.applyButton->isEnabled());
    QTRY_COMPARE(f.form.applyButton->text(), text("Apply"));
    QVERIFY(!f.form.applyButton->isEnabled());
    QCOMPARE(f.form.applyButton->styleSheet(), Defines::inactiveButtonStyle);
    // A completed Apply also sets the client's reset_graph flag.
    QVERIFY(f.h.client.reset_graph);
}

// Each row gives the availability word, the AdditionalModels word, the current model key and
// FlagWord1. It then lists the entries expected in the dropdown, the disabled rows, the selected
// row and whether the dropdown is locked.
void tst_SetupFrame::modelRefresh_data()
{
    QTest::addColumn<qlonglong>("available");
    QTest::addColumn<qlonglong>("custom");
    QTest::addColumn<QString>("model");
    QTest::addColumn<qlonglong>("flags1");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("lockedOut");

    const QStringList base{text("Arvo"), text("Bexa"), text("Cirn")};
    // The CM21 entry takes its text from the catalogue, while the other CM entries appear as plain
    // names.
    const QString cm21 = Language::instance().translate("$HW_NAME$CM21");
    QTest::newRow("111") << 111LL << 0LL << "Arvo" << 0LL << base << QList<int>{} << 0 << false;
    QTest::newRow("11112") << 11112LL << 0LL << "CM02" << 0LL << base + QStringList{"CM01", "CM02"}
                           << QList<int>{} << 4 << false;
    // Here Bexa stays selected at row 1 even though that row is disabled and renamed
    // InfoH2NotAvailable.
    QTest::newRow("10158, Bexa selected")
        << 10158LL << 0LL << "Bexa" << 0LL
        << QStringList{text("Arvo"), text("InfoH2NotAvailable"), text("Cirn"), "CM05", "CM08"}
        << QList<int>{1} << 1 << false;
    QTest::newRow("110") << 110LL << 0LL << "Arvo" << 0LL
                         << QStringList{text("Arvo"), text("Bexa"), text("InfoCO2NotAvailable")}
                         << QList<int>{2} << 0 << false;
    QTest::newRow("211 disables Arvo, keeps its text")
        << 211LL << 0LL << "Bexa" << 0LL << base << QList<int>{0} << 1 << false;
    QTest::newRow("11145 + 1021") << 11145LL << 1021LL << "CM10" << 0LL
                                  << base + QStringList{"CM04", "CM05", "CM10", cm21} << QList<int>{} << 5
                                  << false;
    // With custom model 30 the list has no Arvo entry, so CM30 is found at index 3, after Bexa,
    // Cirn and the CM21 text.
    QTest::newRow("custom 30") << 111LL << 30LL << "CM30" << 0LL
                               << QStringList{text("Bexa"), text("Cirn"), cm21, "CM30"} << QList<int>{} << 3
                               << false;
    // lockedOut is bit 2 of FlagWord1: flags 2 and 3 disable the dropdown, while flags 1 and 4
    // leave it enabled.
    for (qlonglong flags : {1LL, 2LL, 3LL, 4LL})
        QTest::addRow("flags1 %lld", flags)
            << 111LL << 0LL << "Arvo" << flags << base << QList<int>{} << 0 << bool(flags & 2);
}

void tst_SetupFrame::modelRefresh()
{
    QFETCH(qlonglong, available);
    QFETCH(qlonglong, custom);
    QFETCH(QString, model);
    QFETCH(qlonglong, flags1);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, disabled);
    QFETCH(int, selected);
    QFETCH(bool, lockedOut);

    Form f;
    // The extra word and the flags are set after snapshotWith, which leaves both positions at
    // their typical values.
    SettingsList s = snapshotWith(available, model);
    s[AdditionalModels] = qint64(custom);
    s[FlagWord1] = qint64(flags1);
    // The capture must not see WarnSettingsNotUpdated, which shows that the refresh got past the
    // model values. The captured lines are joined into the failure message.
    ConsoleCapture console;
    f.form.update_settings_fields(s);
    QVERIFY2(!console.mentions(text("WarnSettingsNotUpdated")), qPrintable(console.lines().join('|')));

    QCOMPARE(f.modelTexts(), texts);
    QCOMPARE(f.disabledModels(), disabled);
    QCOMPARE(f.form.compositionRangeDropDownLabel->dropDown->currentIndex(), selected);
    QCOMPARE(f.form.compositionRangeDropDownLabel->dropDown->isEnabled(), !lockedOut);
}

// Each row replaces one snapshot position. It then names the widget state, by key into the map
// built in fieldRefresh, that must show the expected value.
void tst_SetupFrame::fieldRefresh_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // A model text with a suffix still selects its entry: "MNEN 16726:2015" selects index 1 of the
    // methane number dropdown.
    QTest::newRow("MNEN") << int(MNModel) << QVariant("MNEN 16726:2015") << "mn" << QVariant(1);
    QTest::newRow("MNISO") << int(MNModel) << QVariant("MNISO") << "mn" << QVariant(0);
    QTest::newRow("[60:14.696]") << int(ReferenceConditions) << QVariant("[60:14.696]") << "reference"
                                 << QVariant("60°F/14.696 psi");
    QTest::newRow("[15:0]") << int(ReferenceConditions) << QVariant("[15:0]") << "reference"
                            << QVariant("15°C/0°C, 1013.25 mbar");
    // A unit code of 4 selects index 3, so the typical code 2 would select index 1.
    QTest::newRow("unit 4") << int(UnitCode) << QVariant(4) << "unit" << QVariant(3);
    QTest::newRow("O2") << int(AnalogOutputParameter) << QVariant(text("O2")) << "analog"
                        << QVariant(text("O2"));
    QTest::newRow("N2") << int(AnalogOutputParameter) << QVariant(text("N2")) << "analog"
                        << QVariant(text("N2"));
    // Firmware 403 hides the serial field and 404 shows it.
    QTest::newRow("firmware 403") << int(FirmwareNumber) << QVariant("403") << "serialShown"
                                  << QVariant(false);
    QTest::newRow("firmware 404") << int(FirmwareNumber) << QVariant("404") << "serialShown"
                                  << QVariant(true);
    QTest::newRow("serial keeps zeros")
        << int(SerialNumber) << QVariant("0012345") << "serial" << QVariant("0012345");
}

void tst_SetupFrame::fieldRefresh()
{
    QFETCH(int, position);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    Form f;
    SettingsList s = typicalSnapshot();
    // The replacement keeps the type given by snapshotValue, so a row can also feed a text where a
    // number is expected.
    s[std::size_t(position)] = snapshotValue(value);
    f.form.update_settings_fields(s);
    SetupFrame &form = f.form;
    // The map reads every widget after the refresh, but only the entry named by the row's field is
    // compared.
    const QMap<QString, QVariant> shown{
        {"mn", form.methaneNumberDropDownLabel->dropDown->currentIndex()},
        {"reference", form.refConditionDropDownLabel->dropDown->currentText()},
        {"unit", form.unitDropDownLabel->dropDown->currentIndex()},
        {"analog", form.analogOutput->analogOutputDropDown->dropDown->currentText()},
        {"serialShown", !form.systemSerialLabel->isHidden()},
        {"serial", form.systemSerialLabel->lineEdit->text()}};
    QCOMPARE(shown.value(field), expected);
    // An empty note shows that the refresh ran through every value.
    QCOMPARE(form.applyNotification->text(), QString());
}

// Each row feeds a value the refresh cannot place. The two flags tell whether the average
// granularity (45) and the analog moving average (20, second radio) were filled before the refresh
// stopped, which shows the order in which the refresh fills the form.
void tst_SetupFrame::refreshStopsAtValueThatDoesNotFit_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("granularityFilled");
    QTest::addColumn<bool>("averagesFilled");

    // "Hourly" stops the refresh after the granularity but before the analog averages. An unknown
    // analog output stops it only after both.
    QTest::newRow("Hourly") << int(ModbusMovingAverage) << QVariant(text("Hourly")) << true << false;
    QTest::newRow("unknown model") << int(CorrelativeModel) << QVariant("CM77") << false << false;
    QTest::newRow("availability 11") << int(AvailableModels) << QVariant(11) << false << false;
    QTest::newRow("unknown MN model") << int(MNModel) << QVariant("MN?") << false << false;
    QTest::newRow("unknown reference") << int(ReferenceConditions) << QVariant("[1:2]") << false << false;
    QTest::newRow("firmware not a number") << int(FirmwareNumber) << QVariant("x4") << false << false;
    QTest::newRow("unknown analog output") << int(AnalogOutputParameter) << QVariant("Q") << true << true;
    // Position -1 marks the short row: the last value is dropped, leaving 22 of the 23.
    QTest::newRow("22 values") << -1 << QVariant() << false << false;
}

void tst_SetupFrame::refreshStopsAtValueThatDoesNotFit()
{
    QFETCH(int, position);
    QFETCH(QVariant, value);
    QFETCH(bool, granularityFilled);
    QFETCH(bool, averagesFilled);

    Form f;
    SettingsList s = typicalSnapshot();
    if (position < 0)
        s.pop_back();
    else
        s[std::size_t(position)] = snapshotValue(value);
    ConsoleCapture console;
    f.form.update_settings_fields(s);
    // A refresh that stops warns on the console and leaves a stale note above Apply.
    QVERIFY(console.mentions(text("WarnSettingsNotUpdated")));
    QCOMPARE(f.form.applyNotification->text(), text("WarnFormPartlyStale"));
    // The values "30", "60", "30", "800" and "0" are what the form holds before any snapshot, so
    // every field after the stop keeps them.
    QCOMPARE(f.form.averageGranularityLabel->lineEdit->text(), granularityFilled ? "45" : "30");
    // The later fields keep what they had.
    QCOMPARE(f.form.averageSetupAnalog->averageNumberText->text(), averagesFilled ? "20" : "60");
    QCOMPARE(f.form.averageSetupAnalog->averageRadioButtons->radioButtons.at(1)->isChecked(), averagesFilled);
    QCOMPARE(f.form.analogOutput->analogMin->lineEdit->text(), "30");
    QCOMPARE(f.form.analogCalib->min_DAC->lineEdit->text(), "800");
    QCOMPARE(f.form.systemSerialLabel->lineEdit->text(), "0");

    // A complete refresh takes the stale note away again.
    f.form.update_settings_fields(typicalSnapshot());
    QCOMPARE(f.form.applyNotification->text(), QString());
    QCOMPARE(f.form.systemSerialLabel->lineEdit->text(), "1234567");
}

// The relabelled entry names no model: the device's own model is written back.
void tst_SetupFrame::unavailableModelIsNotApplied()
{
    // The device's own model (7) is put in its input register before Apply reads it back.
    Form f;
    f.device->input[Reg::Input::CorrelativeModel] = 7;
    f.device->input[Reg::Input::FlagWord1] = 0;
    emit f.h.frame.settingsSignal(snapshotWith(10158, "Cirn"));
    // Row 1 is the InfoH2NotAvailable entry under availability 10158, so the selection names no
    // model.
    f.form.compositionRangeDropDownLabel->dropDown->setCurrentIndex(1);
    ConsoleCapture console;
    // Writes made before Apply are dropped, so payload() sees only what Apply writes.
    f.device->takeWrites();
    f.form.on_applyButton_clicked();
    QVERIFY(console.mentions(text("WarnModelNotAvailable")));
    // Instead of the relabelled entry, the device's own value 7 is written to address 18.
    QVERIFY(f.payload().contains("18:7"));
}

void tst_SetupFrame::languageChange()
{
    Form f;
    f.form.update_settings_fields(snapshotWith(10158, "CM08"));
    SetupFrame &form = f.form;
    // Non-default choices are made before the switch, so the test can check which of them survive
    // the new texts.
    form.timeButton->dropDown->setCurrentIndex(1);
    form.analogOutput->analogCheckDropDown->dropDown->setCurrentIndex(1);
    form.analogOutput->analogOutputDropDown->dropDown->setCurrentIndex(16);
    QVERIFY(form.averageSetup->averageRadioButtons->titleLabel->text().endsWith(':'));

    // update_text() must be called after current_language changes; setting the language alone does
    // not relabel the form.
    Language::instance().current_language = 2;
    form.update_text();
    // The time choice falls back to index 0, the PC clock, while the analog range choice keeps
    // index 1 and its bound fields stay shown.
    QCOMPARE(form.timeButton->dropDown->currentIndex(), 0);
    QCOMPARE(form.timeButton->dropDown->currentText(), text("PCDateAndTime"));
    QCOMPARE(form.analogOutput->analogCheckDropDown->dropDown->currentIndex(), 1);
    // Entry 16 of the analog output list, chosen above, is N2 in the new language.
    QVERIFY(!form.analogOutput->analogMin->isHidden());
    QCOMPARE(form.analogOutput->analogOutputDropDown->dropDown->currentText(), text("N2"));
    QCOMPARE(form.averageSetup->averageRadioButtons->titleLabel->text(), text("ModbusMA"));
    QCOMPARE(form.averageSetupAnalog->averageRadioButtons->radioButtons.at(1)->text(), text("ActiveMA"));
    QCOMPARE(form.group->title(), text("CONFIGURATION"));
    // The model choice and the availability marks survive the new texts.
    QCOMPARE(form.compositionRangeDropDownLabel->dropDown->currentText(), text("CM08"));
    QCOMPARE(f.disabledModels(), QList<int>{1});
    QCOMPARE(f.modelTexts().at(1), text("InfoH2NotAvailable"));
    // Reference conditions and units are not translated.
    QCOMPARE(form.refConditionDropDownLabel->dropDown->itemText(0), Defines::refCond.first());
    QVERIFY(form.unitDropDownLabel->dropDown->itemText(0).startsWith("MJ/m³, mbar"));
}

// Clock writes start at address 10. The test follows the PC clock, then manual entry with no time
// picked, then a time picked in the DateTimeEdit window.
void tst_SetupFrame::dateTimeWindow()
{
    Form f;
    SetupFrame &form = f.form;
    emit f.h.frame.settingsSignal(typicalSnapshot());
    form.on_applyButton_clicked(); // the PC clock
    // With the PC clock chosen, exactly one write starts at 10.
    QCOMPARE(f.payload().filter(QRegularExpression("^10:")).size(), 1);
    // Manual time is chosen by program only, so no window opens and time_to_set stays empty.
    form.timeButton->dropDown->setCurrentIndex(1);

    // Manual entry chosen, nothing picked yet: no clock write (not the PC time of before), the rest goes on.
    ConsoleCapture console;
    form.on_applyButton_clicked();
    QVERIFY(console.mentions(text("WarnNoManualTime")));
    QStringList writes = f.payload();
    QVERIFY(writes.filter(QRegularExpression("^10:")).isEmpty());
    QVERIFY(!writes.filter(QRegularExpression("^0:")).isEmpty());

    // activated(1) is what opens the window. It is stored in time_object, and the QPointer becomes
    // null once the window is destroyed.
    emit form.timeButton->dropDown->activated(1);
    QPointer<DateTimeEdit> window = form.time_object;
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(500, 90));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->windowTitle(), text("TimeDateTitle"));
    QCOMPARE(window->dateEdit->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(window->dateEdit->calendarPopup());
    // The window starts at the current time, within a minute.
    QVERIFY(qAbs(window->dateEdit->dateTime().secsTo(QDateTime::currentDateTime())) < 60);

    const QDateTime picked(QDate(2031, 2, 3), QTime(4, 5, 6));
    window->dateEdit->setDateTime(picked);
    window->button->click();
    // Clicking the window's button closes and destroys it, so the QPointer is null afterwards.
    QTRY_VERIFY(!window);
    QCOMPARE(form.time_to_set, std::optional<QDateTime>(picked));
    for (int round = 0; round < 2; ++round) { // the same time again until a new one is picked
        form.on_applyButton_clicked();
        // The picked time is written as year, month, day, hour, minute and second, and it is
        // written again on every Apply.
        QVERIFY(f.payload().contains("10:2031,2,3,4,5,6"));
    }
}

// The minimum and maximum fields of the analog output are shown and enabled only while the manual
// range (index 1) is chosen; otherwise they keep 30 and 60 hidden.
void tst_SetupFrame::boundFieldsFollowTheRange()
{
    Form f;
    AnalogOutput &block = *f.form.analogOutput;
    for (LineLabel *field : {block.analogMin, block.analogMax}) {
        QVERIFY(field->isHidden());
        QVERIFY(!field->isEnabled());
    }
    QCOMPARE(block.analogMin->lineEdit->text(), "30");
    QCOMPARE(block.analogMax->lineEdit->text(), "60");

    // The press is the user's pick and enables Apply; setCurrentIndex alone does not count as a
    // change.
    block.analogCheckDropDown->dropDown->setCurrentIndex(1);
    press(block.analogCheckDropDown, 1);
    QVERIFY(!block.analogMax->isHidden() && block.analogMax->isEnabled());
    QVERIFY(f.form.applyButton->isEnabled());
    block.analogCheckDropDown->dropDown->setCurrentIndex(0);
    press(block.analogCheckDropDown, 0);
    QVERIFY(block.analogMax->isHidden() && !block.analogMax->isEnabled());

    // The validator: 0 to 1000000 with at most five decimals, no exponent.
    QLineEdit *edit = block.analogMin->lineEdit;
    // validate() takes the cursor position by reference, so a variable is needed. The three inputs
    // test the decimal limit, the exponent and the upper bound.
    int at = 0;
    QString input = "12.123456";
    QVERIFY(edit->validator()->validate(input, at) == QValidator::Invalid);
    input = "1e3";
    QVERIFY(edit->validator()->validate(input, at) == QValidator::Invalid);
    input = "999999.12345";
    QCOMPARE(edit->validator()->validate(input, at), QValidator::Acceptable);
}

// Columns: the 4 mA and 20 mA codes typed in, the console message expected, and the writes
// expected.
void tst_SetupFrame::calibration_data()
{
    QTest::addColumn<QString>("code4");
    QTest::addColumn<QString>("code20");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("writes");

    // An empty or signed code gives ErrAnalogNum, 4097 at either end gives a range error, and
    // nothing is written in these cases.
    QTest::newRow("empty") << ""
                           << "4020" << text("ErrAnalogNum") << QStringList();
    QTest::newRow("sign") << "+800"
                          << "4020" << text("ErrAnalogNum") << QStringList();
    QTest::newRow("20 mA 4097") << "800"
                                << "4097" << text("ErrAnalogMax") << QStringList();
    QTest::newRow("4 mA 4097") << "4097"
                               << "4020" << text("ErrAnalogMin") << QStringList();
    QTest::newRow("800/4020") << "800"
                              << "4020" << keyText("InfoAnalog", {"800", "4020"})
                              << QStringList{"30:800,4020"};
    // 4096 is accepted at both ends, and both codes are written as two words starting at address
    // 30.
    QTest::newRow("4096/4096") << "4096"
                               << "4096" << keyText("InfoAnalog", {"4096", "4096"})
                               << QStringList{"30:4096,4096"};
}

void tst_SetupFrame::calibration()
{
    QFETCH(QString, code4);
    QFETCH(QString, code20);
    QFETCH(QString, message);
    QFETCH(QStringList, writes);

    Form f;
    AnalogCalib &calib = *f.form.analogCalib;
    calib.min_DAC->lineEdit->setText(code4);
    calib.max_DAC->lineEdit->setText(code20);
    ConsoleCapture console;
    calib.applyCalibButton->click();
    // The button shows ApplyingValues right after the click, even when the codes are rejected.
    QCOMPARE(calib.applyCalibButton->text(), text("ApplyingValues"));
    QVERIFY2(console.mentions(message), qPrintable(console.lines().join('|')));
    QCOMPARE(f.payload(), writes);
    // The block lasts 50 ms; afterwards the button is enabled again with its normal text.
    QTRY_VERIFY(calib.applyCalibButton->isEnabled());
    QCOMPARE(calib.applyCalibButton->text(), text("Apply"));
}

// A test code is written as the on flag 1 at address 32 and the code at 33. 4097 is out of range
// and an empty field is not a number; neither writes anything.
void tst_SetupFrame::testApply_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("writes");

    QTest::newRow("4096") << "4096" << keyText("InfoAnalogSingle", {"4096"})
                          << QStringList{"32:1", "33:4096"};
    QTest::newRow("4097") << "4097" << text("ErrAnalogRange") << QStringList();
    QTest::newRow("empty") << "" << text("ErrAnalogSingleNum") << QStringList();
}

void tst_SetupFrame::testApply()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QStringList, writes);

    Form f;
    AnalogCalib &calib = *f.form.analogCalib;
    // One click starts the output test, which sets override_DAC to false and enables the test's
    // Apply.
    calib.overrideDACButton->click();
    QVERIFY(!calib.override_DAC);
    // Discards the writes made by starting the test.
    f.payload();
    calib.test_DAC->lineEdit->setText(code);
    ConsoleCapture console;
    calib.applyDACButton->click();
    QVERIFY2(console.mentions(message), qPrintable(console.lines().join('|')));
    QCOMPARE(f.payload(), writes);
}

// The output test switch. Starting it writes 1 at 32 with the field's code at 33; stopping it
// writes 0 at 32.
void tst_SetupFrame::testToggle()
{
    Form f;
    AnalogCalib &calib = *f.form.analogCalib;
    // The client holds the form's override button, taken from the form.
    QCOMPARE(f.h.client.dacButton(), calib.overrideDACButton);
    // At the start the test is off, with its field and Apply disabled.
    QVERIFY(calib.override_DAC && !calib.applyDACButton->isEnabled() && !calib.test_DAC->isEnabled());

    calib.overrideDACButton->click();
    QCOMPARE(calib.overrideDACButton->text(), text("AnalogStopButton"));
    QVERIFY(calib.applyDACButton->isEnabled() && calib.test_DAC->isEnabled());
    QCOMPARE(calib.applyDACButton->styleSheet(), Defines::activeButtonStyle);
    QCOMPARE(f.payload(), (QStringList{"32:1", "33:800"}));

    // A test field that holds no usable code still stops the test.
    for (const QString &field : {QString(), QStringLiteral("abc"), QStringLiteral("99999")}) {
        // Whether the field is empty, not a number or above 4096, the stop still goes through and
        // sends code 0. The test is then restarted with 800.
        calib.test_DAC->lineEdit->setText(field);
        calib.overrideDACButton->click();
        QVERIFY2(calib.override_DAC, qPrintable(field));
        QCOMPARE(f.payload(), (QStringList{"32:0", "33:0"}));
        calib.test_DAC->lineEdit->setText("800");
        calib.overrideDACButton->click();
        QCOMPARE(f.payload(), (QStringList{"32:1", "33:800"}));
    }

    calib.test_DAC->lineEdit->setText("1234");
    calib.overrideDACButton->click();
    QCOMPARE(calib.overrideDACButton->text(), text("AnalogStartButton"));
    QVERIFY(!calib.applyDACButton->isEnabled() && !calib.test_DAC->isEnabled());
    QCOMPARE(calib.applyDACButton->styleSheet(), Defines::inactiveButtonStyle);
    // A stop with a valid code sends that code with the off flag: "32:0", "33:1234".
    QCOMPARE(f.payload(), (QStringList{"32:0", "33:1234"}));

    // The test Apply's block ends with the button enabled, but a stopped test is not switched on again.
    calib.applyDACButton->setEnabled(true);
    // The test Apply writes nothing while the test is stopped, even with its button enabled.
    calib.applyDACButton->click();
    QVERIFY(f.payload().isEmpty());
}

// Without a link the switch never leaves its stopped state, and nothing is written.
void tst_SetupFrame::testToggleDisconnected()
{
    Form f(false);
    AnalogCalib &calib = *f.form.analogCalib;
    ConsoleCapture console;
    // Two presses check that the state holds and does not toggle.
    for (int press = 0; press < 2; ++press) {
        calib.overrideDACButton->click();
        QVERIFY(calib.override_DAC);
        QCOMPARE(calib.overrideDACButton->text(), text("AnalogStartButton"));
        QVERIFY(!calib.applyDACButton->isEnabled());
    }
    // Also shows that the form gives no ConnectFirstText message on this path.
    QVERIFY(f.device->takeWrites().empty());
    QVERIFY(!console.mentions(text("ConnectFirstText")));
}

void tst_SetupFrame::loadedChangesAreMarkedUntilApplyOrRefresh()
{
    Form f;
    emit f.h.frame.settingsSignal(typicalSnapshot());
    f.form.setAbleButton(false); // the refresh's radio toggles enabled it
    f.form.show();               // the bounds are staged only from visible fields
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    const QString unitSheet = f.form.unitDropDownLabel->styleSheet();
    // Keys as they would come from a loaded settings file; they name the unit, the 4 mA bound and
    // the serial field.
    const QStringList loaded{"Unit", "4mAEquivalent", "VeldrinOnxSerialNumber"};

    f.form.analogOutput->analogMin->lineEdit->setText("13.5"); // as the file's value fills it
    // Marks only the fields whose keys are listed and changes their style sheet. The reference
    // conditions are not listed, so they stay unmarked.
    f.form.showLoadedChanges(loaded);
    for (QWidget *field : {static_cast<QWidget *>(f.form.unitDropDownLabel),
                           static_cast<QWidget *>(f.form.analogOutput->analogMin),
                           static_cast<QWidget *>(f.form.systemSerialLabel)})
        QVERIFY(f.form.changedMarks.isMarked(field));
    QVERIFY(!f.form.changedMarks.isMarked(f.form.refConditionDropDownLabel));
    QVERIFY(f.form.unitDropDownLabel->styleSheet() != unitSheet);
    // The file's bounds are written only with the manual range, so loading them chooses it.
    QCOMPARE(f.form.analogOutput->analogCheckDropDown->dropDown->currentIndex(), 1);
    QVERIFY(!f.form.analogOutput->analogMin->isHidden());
    QVERIFY(f.form.applyButton->isEnabled());

    // Apply clears every mark and restores the plain style sheet.
    f.form.applyButton->click();
    QVERIFY(f.form.changedMarks.isEmpty());
    QCOMPARE(f.form.unitDropDownLabel->styleSheet(), unitSheet);
    const QStringList written = f.payload();
    QVERIFY2(written.contains(QStringLiteral("35:16728,0")), qPrintable(written.join(" "))); // 13.5, a real

    // A login's refresh brings the device's values back, and with them the plain look.
    f.form.showLoadedChanges(loaded);
    QVERIFY(!f.form.changedMarks.isEmpty());
    emit f.h.frame.settingsSignal(typicalSnapshot());
    QVERIFY(f.form.changedMarks.isEmpty());
    QCOMPARE(f.form.unitDropDownLabel->styleSheet(), unitSheet);
}

// QTEST_MAIN with widgets creates a QApplication, which the form, its windows and
// qWaitForWindowExposed need.
QTEST_MAIN(tst_SetupFrame)
#include "tst_SetupFrame.moc"
