// The Settings page over a connection frame of its own: the controls each access level leaves usable in
// its blocks and in the configuration form, a later login undoing what an earlier one disabled, the login
// line and the logging block following the frame's login and logout.
#include "pages/common/PageHeader.h"
#include "pages/settings/AnalogCalib.h"
#include "pages/settings/Boosting.h"
#include "pages/settings/Logging.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "tests/support/FrameHarness.h"
#include "ui/DebugWindow.h"
#include "ui/LineLabel.h"

#include <QGroupBox>
#include <QPushButton>

#include <QTextEdit>
#include <QtTest>

namespace {

QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

// Places a Menu over a FrameHarness and answers the logging block's questions with a fixed path
// and a yes, so a start never waits on a dialog.
struct Page
{
    Page()
    {
        menu.logging->set_save_dialog([](QWidget *, const QString &, const QString &) {
            return QStringLiteral("/tmp/menu-test/run.csv");
        });
        menu.logging->set_append_question([](QWidget *, const QString &) { return true; });
    }
    // Emits the frame's tab login signal with the given level and true.
    void login(int level) { emit h.frame.loginInfoSignalTabs(level, true); }

    // What the level rules decide, as one text per control: "on"/"off", or the button's look.
    QStringList state() const
    {
        // Reads only isEnabled, which in Qt is also false under a disabled parent; that is why the
        // form's own controls read off whenever the form is off.
        const auto onOff = [](const QWidget *w) { return w->isEnabled() ? "on" : "off"; };
        const auto look = [](const QWidget *w) {
            // Any style other than the active one, including an empty style, counts as grey.
            return w->styleSheet() == Defines::activeButtonStyle ? "green" : "grey";
        };
        const SetupFrame &form = *menu.setupFrame;
        // Twelve entries, in the order the data rows list them.
        return {onOff(menu.boostButton),
                look(menu.boostButton->boostButton),
                onOff(menu.logging),
                onOff(&form),
                onOff(form.compositionRangeDropDownLabel),
                onOff(form.methaneNumberDropDownLabel),
                onOff(form.group_calib),
                onOff(form.OnxModbusAddressLabel),
                onOff(form.systemSerialLabel),
                onOff(form.refConditionDropDownLabel),
                look(form.analogCalib->overrideDACButton),
                look(form.analogCalib->applyCalibButton)};
    }

    // h is declared first, so the harness exists when menu takes its client and frame.
    FrameHarness h;
    Menu menu{h.client, h.frame};
};

} // namespace

class tst_Menu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Language::instance().current_language = 1; }

    void levelDecidesWhatIsUsable_data();
    void levelDecidesWhatIsUsable();
    void laterLoginUndoesALevelZeroLogin();
    void logoutBringsLoggingBackToIdle();
};

void tst_Menu::levelDecidesWhatIsUsable_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("expected");
    // boost block, boost button look, logging block; the form, its model, methane-number and calibration
    // controls, address, system serial, reference condition; test and calibration Apply looks
    QTest::newRow("0") << 0 << QStringList{"off", "grey", "on",  "off", "off",  "off",
                                           "off", "off",  "off", "off", "grey", "grey"};
    QTest::newRow("1") << 1 << QStringList{"on",  "green", "on",  "on", "off",  "off",
                                           "off", "off",   "off", "on", "grey", "grey"};
    QTest::newRow("2") << 2 << QStringList{"on", "green", "on",  "on", "on",    "on",
                                           "on", "off",   "off", "on", "green", "green"};
    QTest::newRow("3") << 3 << QStringList{"on", "green", "on",  "on", "on",    "on",
                                           "on", "on",    "off", "on", "green", "green"};
    // Levels 4, 5, 111, 222 and 333 each unlock every control.
    for (int level : {4, 5, 111, 222, 333})
        QTest::newRow(qPrintable(QString::number(level)))
            << level
            << QStringList{"on", "green", "on", "on", "on", "on", "on", "on", "on", "on", "green", "green"};
}

void tst_Menu::levelDecidesWhatIsUsable()
{
    QFETCH(int, level);
    QFETCH(QStringList, expected);
    Page p;
    p.login(level);
    QCOMPARE(p.state(), expected);
}

void tst_Menu::laterLoginUndoesALevelZeroLogin()
{
    Page p;
    p.login(0);
    // Level 0 greys the form's Apply button by giving it the inactive style.
    QCOMPARE(p.menu.setupFrame->applyButton->styleSheet(), Defines::inactiveButtonStyle);
    // Levels 1 and then 5 must re-enable every control that level 0 turned off, so each login has
    // to set every control, not only switch some off.
    p.login(1);
    p.login(5);
    QCOMPARE(p.state(),
             (QStringList{"on", "green", "on", "on", "on", "on", "on", "on", "on", "on", "green", "green"}));
}

void tst_Menu::logoutBringsLoggingBackToIdle()
{
    Page p;
    // The text of loginInfoSignal is shown in the menu's own login line.
    emit p.h.frame.loginInfoSignal(text("InfoLogin"));
    QCOMPARE(p.menu.loginInfoLabel->text(), text("InfoLogin"));
    // With the fixed dialog answer, this starts logging at once.
    p.menu.logging->startLoggingButton->click();
    QVERIFY(p.h.client.get_is_logging());
    QCOMPARE(p.menu.logging->startLoggingButton->text(), text("StopLogging"));

    // logout() must reset the login line, stop the client's logging and bring the block back to
    // idle, while the chosen path stays in the line edit.
    p.h.frame.logout();
    QCOMPARE(p.menu.loginInfoLabel->text(), text("InfoNotLogin"));
    QVERIFY(!p.h.client.get_is_logging());
    QCOMPARE(p.menu.logging->startLoggingButton->text(), text("StartLogging"));
    QVERIFY(p.menu.logging->loggingFormatDropDownLabel->isEnabled());
    QVERIFY(p.menu.logging->loggingGranularityDropDownLabel->isEnabled());
    QCOMPARE(p.menu.logging->saveFileDialog->text(), QStringLiteral("/tmp/menu-test/run.csv"));
}

QTEST_MAIN(tst_Menu)
#include "tst_Menu.moc"
