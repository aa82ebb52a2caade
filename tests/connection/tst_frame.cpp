// The connection frame without a device: its widgets and initial states, every way an attempt can end
// before the device is reached, the Return-key rule, the port list and the language choice.
#include "catalogue/KeyText.h"
#include "connection/RememberedLink.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FrameHarness.h"
#include "ui/PasswordEdit.h"

#include <QGroupBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds its own FrameHarness, so no frame state carries from one test to the next; only
// the Language singleton is shared, and init puts it back before every test function.
class TstFrame : public QObject
{
    Q_OBJECT

private slots:
    // Creates the Language singleton before any test function or data function runs, so the data
    // rows that call translate find it built.
    void initTestCase() { Language::instance(); }
    void init()
    {
        // Language 1 and connection type 2 are the values the tests expect by default; the combos
        // show them at one less, language item 0 and type item 1.
        Language::instance().current_language = 1;
        Language::instance().current_connection_type = 2;
    }

    void initialState_data();
    void initialState();
    void passwordsStartFromTheRememberedOnes();
    void attemptEndsBeforeTheDevice_data();
    void attemptEndsBeforeTheDevice();
    void returnKeyRule();
    void newPortListResetsSelection();
    void rememberedLinkIsOfferedAgain();
    void languageChoice();
    void titlesFollowTheLanguage();
};

void TstFrame::initialState_data()
{
    // The value goes straight into current_connection_type: 1 gives the serial widgets (port list
    // and unit), 2 the TCP ones (address and port).
    QTest::addColumn<int>("connectionType");
    QTest::newRow("serial") << 1;
    QTest::newRow("tcp") << 2;
}

void TstFrame::initialState()
{
    QFETCH(int, connectionType);
    Language &langua = Language::instance();
    langua.current_connection_type = connectionType;
    // One port with a description and one with an empty one, so the combo texts below cover both
    // forms of "path : description".
    FrameHarness h({{"/dev/ttyUSB0", "RS485 converter"}, {"/dev/ttyS0", ""}});
    h.frame.show();
    const bool serial = connectionType == 1;

    // The type combo index is the stored type minus one, so 1 and 2 map to items 0 and 1.
    QCOMPARE(h.frame.ConnectionTypeDropDownLabel->dropDown->currentIndex(), connectionType - 1);
    QCOMPARE(h.frame.LanguageDropDownLabel->dropDown->currentIndex(), 0);
    QCOMPARE(h.frame.PortsDropDownLabel->isVisible(), serial);
    QCOMPARE(h.frame.unitTextBox->isVisible(), serial);
    QCOMPARE(h.frame.ipAddressTextBox->isVisible(), !serial);
    QCOMPARE(h.frame.tcpPortTextBox->isVisible(), !serial);
    QVERIFY(h.frame.LanguageDropDownLabel->isVisible() && h.frame.GUIPasswordBox->isVisible() &&
            h.frame.levelPasswordBox->isVisible());

    // The "----" placeholder comes first and stays selected, then the ports in the order given; an
    // empty description still keeps the " : " separator.
    MyQComboBox *ports = h.frame.PortsDropDownLabel->dropDown;
    QCOMPARE(ports->count(), 3);
    QCOMPARE(ports->itemText(0), QStringLiteral("----"));
    QCOMPARE(ports->itemText(1), QStringLiteral("/dev/ttyUSB0 : RS485 converter"));
    QCOMPARE(ports->itemText(2), QStringLiteral("/dev/ttyS0 : "));
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(h.frame.unitTextBox->lineEdit->text(), QStringLiteral("18"));
    QCOMPARE(h.frame.unitTextBox->label->text(), QStringLiteral("Modbus address:"));
    QCOMPARE(h.frame.tcpPortTextBox->lineEdit->text(), QStringLiteral("502"));
    QVERIFY(h.frame.ipAddressTextBox->lineEdit->text().isEmpty());
    QVERIFY(qobject_cast<PasswordEdit *>(h.frame.GUIPasswordBox->lineEdit));
    QVERIFY(h.frame.levelPasswordBox->lineEdit->styleSheet().contains("lineedit-password-character: 9679"));
    QCOMPARE(h.frame.group->title(), langua.translate("LoginTitle"));
    QCOMPARE(h.frame.loginButton->size(), QSize(480, 30));
    QVERIFY(h.idleLoggedOut());
    QVERIFY(h.error().isEmpty());
    // The serial number stays "0" until a granted login reads the device's own.
    QCOMPARE(h.frame.login.Onx_serial_number, QStringLiteral("0"));
    // The port thread runs while logged out; a granted login stops it and a logout starts it
    // again.
    QVERIFY(h.frame.login.com_port_thread->isRunning());
    // Building and showing the frame alone emits none of the four signals the harness records.
    QCOMPARE(h.info.count() + h.tabs.count() + h.check.count() + h.language.count(), 0);
}

void TstFrame::passwordsStartFromTheRememberedOnes()
{
    // The callback fills the client's remembered passwords; the two fields must show them as soon
    // as the harness exists, with no further step.
    FrameHarness h({}, [](Client &client) {
        client.raw_GUI_password.set("ABCDEF");
        client.raw_level0_password.set("GHIJKL");
    });
    QCOMPARE(h.frame.GUIPasswordBox->lineEdit->text(), QStringLiteral("ABCDEF"));
    QCOMPARE(h.frame.levelPasswordBox->lineEdit->text(), QStringLiteral("GHIJKL"));

    FrameHarness none; // nothing remembered: the client's blank texts
    QVERIFY(none.frame.GUIPasswordBox->lineEdit->text().isEmpty());
    QVERIFY(none.frame.levelPasswordBox->lineEdit->text().isEmpty());
}

void TstFrame::attemptEndsBeforeTheDevice_data()
{
    // position is the port combo index, 0 being the placeholder; errorKey names the expected error
    // text; console is a fragment the console must contain, and an empty one skips that check;
    // oneSecondWaits counts the pauses the attempt makes.
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("tcpPort");
    QTest::addColumn<QString>("errorKey");
    QTest::addColumn<QString>("console");
    QTest::addColumn<int>("oneSecondWaits");

    const QString none;
    // With no port chosen, the error label shows ErrComPort while the console gets the
    // invalid-connection text.
    QTest::newRow("no serial port chosen")
        << true << 0 << "18" << none << "ErrComPort"
        << Language::instance().translate("ErrInvalidConnectionInfoText") << 0;
    // Bad unit values fail before any port is opened, so neither row makes a one-second wait.
    QTest::newRow("address above 255") << true << 1 << "256" << none << "ErrModbusAddress" << none << 0;
    QTest::newRow("address not a number") << true << 1 << "1x" << none << "ErrModbusAddressInt" << none << 0;
    // Position 2 is /nonexistent/ttyUSB9; the open fails after exactly one wait.
    QTest::newRow("serial port does not open") << true << 2 << "18" << none << "ErrModbusFail" << none << 1;
    // A port that is not a number reaches the console as typed; 0 and 8000 are both refused with
    // the value quoted, so the range check rejects both ends.
    QTest::newRow("tcp port not a number") << false << 0 << none << "50x"
                                           << "ErrTCPPortRange"
                                           << "50x" << 0;
    QTest::newRow("tcp port 0") << false << 0 << none << "0"
                                << "ErrTCPPortRange"
                                << "\"0\" refused" << 0;
    QTest::newRow("tcp port 8000") << false << 0 << none << "8000"
                                   << "ErrTCPPortRange"
                                   << "\"8000\" refused" << 0;
    // Port 1 passes the range check, so this attempt gets as far as the connect and fails there
    // after one wait.
    QTest::newRow("tcp connection fails") << false << 0 << none << "1"
                                          << "ErrTCPFail" << none << 1;
}

void TstFrame::attemptEndsBeforeTheDevice()
{
    QFETCH(bool, serial);
    QFETCH(int, position);
    QFETCH(QString, unit);
    QFETCH(QString, tcpPort);
    QFETCH(QString, errorKey);
    QFETCH(QString, console);
    QFETCH(int, oneSecondWaits);

    // The capture starts before the harness so that messages printed while the frame is built are
    // caught too.
    ConsoleCapture capture;
    // Behind the placeholder, index 1 is /dev/ttyS0 and index 2 the device that cannot be opened.
    FrameHarness h({{"/dev/ttyS0", ""}, {"/nonexistent/ttyUSB9", "gone"}});
    if (serial)
        h.useSerial(position, unit);
    else
        h.useTcp(tcpPort);
    h.passwords("ONXGUI", "LEVEL1");
    h.click();
    // The attempt may end after the click returns, so wait for the one info signal instead of
    // checking at once.
    QTRY_COMPARE(h.info.count(), 1);

    QCOMPARE(h.error(), errorKey.isEmpty() ? QString() : Language::instance().translate(errorKey));
    if (!console.isEmpty())
        QVERIFY2(capture.mentions(console), qPrintable(capture.lines().join('|')));
    if (!serial && console.isEmpty() && errorKey.isEmpty())
        QVERIFY(capture.lines().isEmpty());
    QCOMPARE(h.oneSecondWaits(), oneSecondWaits);
    QVERIFY(!h.client.connected);
    QVERIFY(h.idleLoggedOut());
    QCOMPARE(h.info.count(), 1);
    QCOMPARE(h.lastInfo(), Language::instance().translate("InfoNotLogin"));
    // Every failed attempt here reports level 111 with access false, and the checkbox signal
    // false.
    QCOMPARE(h.lastTabs(), qMakePair(111, false));
    QCOMPARE(h.lastCheck(), false);
    // No settings are emitted, as the device is never reached.
    QVERIFY(h.settings.empty());
}

void TstFrame::returnKeyRule()
{
    // TCP port 0 makes each attempt end at once with a single info signal, so info.count() below
    // counts the attempts that started.
    FrameHarness h;
    h.useTcp("0"); // an attempt that ends at once
    h.passwords({}, {});
    // With both boxes empty, Return starts no attempt.
    QTest::keyClick(h.frame.levelPasswordBox->lineEdit, Qt::Key_Return);
    QCOMPARE(h.info.count(), 0);

    // Return in the level box with the GUI box empty copies the level text into the GUI box, then
    // starts an attempt.
    h.passwords({}, "LEVEL1");
    QTest::keyClick(h.frame.levelPasswordBox->lineEdit, Qt::Key_Return);
    QCOMPARE(h.frame.GUIPasswordBox->lineEdit->text(), QStringLiteral("LEVEL1"));
    QCOMPARE(h.info.count(), 1);

    // The same rule the other way round: the empty level box takes the GUI text.
    h.passwords("ONXGUI", {});
    QTest::keyClick(h.frame.GUIPasswordBox->lineEdit, Qt::Key_Return);
    QCOMPARE(h.frame.levelPasswordBox->lineEdit->text(), QStringLiteral("ONXGUI"));
    QCOMPARE(h.info.count(), 2);
}

void TstFrame::newPortListResetsSelection()
{
    FrameHarness h({{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "RS485"}});
    h.useSerial(2);
    const SerialPortList plugged{{"/dev/ttyUSB1", "FT232R"}, {"/dev/ttyUSB0", "RS485"}};
    // Replacing the list resets the selection to the placeholder even though /dev/ttyUSB0, chosen
    // before, is still present at a new index.
    h.frame.update_COM_ports(plugged);
    MyQComboBox *ports = h.frame.PortsDropDownLabel->dropDown;
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(ports->count(), 3);
    QCOMPARE(ports->itemText(1), QStringLiteral("/dev/ttyUSB1 : FT232R"));
    QCOMPARE(h.frame.comports, plugged);

    // Plugged in while logged out: the watcher brings the new list within a period.
    h.ports->set({{"/dev/ttyACM0", "CDC"}});
    // The 3 s allow the watcher at least one period to bring the list set just above.
    QTRY_COMPARE_WITH_TIMEOUT(ports->itemText(1), QStringLiteral("/dev/ttyACM0 : CDC"), 3000);
}

// The link of the last granted login comes back in the next run's frame; the passwords never go to
// the settings store, and a stored value the fields would not accept is left out.
void TstFrame::rememberedLinkIsOfferedAgain()
{
    // The settings go to an INI file in a temporary directory, so the test never reads or writes
    // the user's own settings.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    {
        FrameHarness h({{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "RS485"}});
        h.useSerial(2);
        h.frame.GUIPasswordBox->lineEdit->setText("ONXGUI");
        h.frame.levelPasswordBox->lineEdit->setText("LEVEL5");
        RememberedLink::store(h.frame, settings); // a serial login: the TCP fields are not its link
        // Index 1 is TCP, so this second store records the address and port typed next.
        h.frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(1);
        // The spaces around the address must be gone when the link is read back.
        h.frame.ipAddressTextBox->lineEdit->setText(" 192.0.2.7 ");
        h.frame.tcpPortTextBox->lineEdit->setText("1502");
        RememberedLink::store(h.frame, settings);
    }
    // sync writes the file, so the scan of all keys below sees exactly what a next run would read.
    settings.sync();
    for (const QString &key : settings.allKeys())
        QVERIFY2(!settings.value(key).toString().contains("LEVEL5") &&
                     !settings.value(key).toString().contains("ONXGUI"),
                 qPrintable(key));

    // The remembered converter is not plugged in when the next run starts, and is chosen once it is.
    FrameHarness next(SerialPortList{{"/dev/ttyS0", ""}});
    // The remembered port is absent when fill runs, so the selection stays on the placeholder; the
    // update below, with the port third in the list, must select it.
    RememberedLink::fill(next.frame, settings);
    QCOMPARE(next.frame.ipAddressTextBox->lineEdit->text(), QString("192.0.2.7"));
    QCOMPARE(next.frame.tcpPortTextBox->lineEdit->text(), QString("1502"));
    QCOMPARE(next.frame.PortsDropDownLabel->dropDown->currentIndex(), 0);
    next.frame.update_COM_ports({{"/dev/ttyS0", ""}, {"/dev/ttyACM0", "CDC"}, {"/dev/ttyUSB0", "RS485"}});
    QCOMPARE(next.frame.chosenPort(), QString("/dev/ttyUSB0"));

    // Too large, zero and not a number: each stored value must be dropped and the field left at
    // its default 502.
    for (const char *port : {"99999", "0", "five"}) {
        settings.setValue("TCP port", port);
        FrameHarness h;
        RememberedLink::fill(h.frame, settings);
        QCOMPARE(h.frame.tcpPortTextBox->lineEdit->text(), QString("502"));
    }
}

// Choosing language item 1 stores language 2 and emits one language signal; a change of connection
// type stores the new type but emits no second one.
void TstFrame::languageChoice()
{
    FrameHarness h;
    h.frame.LanguageDropDownLabel->dropDown->setCurrentIndex(1);
    QCOMPARE(Language::instance().current_language.load(), 2);
    QCOMPARE(h.language.count(), 1);
    h.frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(0);
    QCOMPARE(Language::instance().current_connection_type.load(), 1);
    QCOMPARE(h.language.count(), 1);
}

// update_text retranslates the labels and refills the fixed combos; the chosen items must stay as
// they were, and the IP address and port labels keep the same text in either language.
void TstFrame::titlesFollowTheLanguage()
{
    FrameHarness h;
    Language &langua = Language::instance();
    const QString englishPorts = h.frame.PortsDropDownLabel->label->text();
    langua.current_language = 2;
    h.frame.update_text();
    QCOMPARE(h.language.count(), 0); // re-filling the fixed items is no user choice
    QCOMPARE(h.frame.LanguageDropDownLabel->dropDown->currentIndex(), 0);
    QCOMPARE(h.frame.ConnectionTypeDropDownLabel->dropDown->currentIndex(), 1);
    QCOMPARE(h.frame.ConnectionTypeDropDownLabel->label->text(), langua.translate("CommunicationType"));
    QCOMPARE(h.frame.LanguageDropDownLabel->label->text(), langua.translate("Language"));
    QCOMPARE(h.frame.PortsDropDownLabel->label->text(), langua.translate("COMPorts"));
    QCOMPARE(h.frame.unitTextBox->label->text(), langua.translate("ModbusAddress"));
    QCOMPARE(h.frame.GUIPasswordBox->label->text(), langua.translate("InterfacePass"));
    QCOMPARE(h.frame.levelPasswordBox->label->text(), langua.translate("LevelPass"));
    QCOMPARE(h.frame.loginButton->text(), langua.translate("Login"));
    QCOMPARE(h.frame.group->title(), langua.translate("LoginTitle"));
    QCOMPARE(h.frame.ipAddressTextBox->label->text(), QStringLiteral("IP Address"));
    QCOMPARE(h.frame.tcpPortTextBox->label->text(), QStringLiteral("Port"));
    // Without this check, a translate that gave the same text in both languages would let every
    // comparison above pass unchanged.
    QVERIFY(h.frame.PortsDropDownLabel->label->text() != englishPorts);
}

QTEST_MAIN(TstFrame)
#include "tst_frame.moc"
