// The login sequence against onx-sim, over TCP and over a pseudo-terminal pair: access levels, refused
// and malformed passwords (checked on the wire through the simulator's write log), the address scan and
// its cancel, reuse of an open link, logouts, and which passwords are remembered.
#include "catalogue/KeyText.h"
#include "connection/MemoryCredentialStore.h"
#include "connection/ModbusAddressThread.h"
#include "connection/RememberedPasswords.h"
#include "device/DataDownloader.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString Gui = QStringLiteral("ONXGUI");

QString level(int n)
{
    return QStringLiteral("LEVEL%1").arg(n);
}

// The write-log text of three password words made from six bytes, first byte of a pair low.
QString wordsOf(const QByteArray &six)
{
    QStringList words;
    for (int k = 0; k < 3; ++k) {
        const int word = static_cast<quint8>(six.at(2 * k)) | static_cast<quint8>(six.at(2 * k + 1)) << 8;
        words << QStringLiteral("0x%1").arg(word, 4, 16, QLatin1Char('0'));
    }
    return "words=" + words.join(',');
}

// The login writes on the wire, in order: level password, GUI password, the clearing write.
QStringList loginWrites(const SimProcess &sim)
{
    return sim.writeLog().filter(QRegularExpression(" start=10[69] "));
}

QString text(const char *key)
{
    return Language::instance().translate(key);
}

// Each unit that does not answer costs a scan one time-out; the simulator answers its own unit within
// a few milliseconds, even in a sanitizer build.
constexpr std::chrono::milliseconds QuickTimeout{100};

} // namespace

class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Language::instance(); }
    void init()
    {
        Language::instance().current_language = 1;
        Language::instance().current_connection_type = 2;
    }

    void verdicts_data();
    void verdicts();
    void wrongLengthSendsNothing_data();
    void wrongLengthSendsNothing();
    void nonAsciiSendsTheFirstSixBytes();
    void scanFindsAnotherAddress();
    void cancelDuringTheScan();
    void failedCheckReusesTheOpenLink();
    void logoutAndForcedLogout();
    void rememberedOnlyAfterLevel0();
    void serialLoginWithThePollingThread();
    void scanOutlastsTheStaleLimit_data();
    void scanOutlastsTheStaleLimit();
    void tcpLoginAfterAStaleDataLogout();
};

void TstLogin::verdicts_data()
{
    QTest::addColumn<QString>("gui");
    QTest::addColumn<QString>("levelPassword");
    QTest::addColumn<int>("expectedLevel");
    QTest::addColumn<QString>("errorKey");

    for (int n = 0; n <= 5; ++n)
        QTest::addRow("level %d", n) << Gui << level(n) << n << QString();
    QTest::newRow("wrong GUI password") << "WRONG1" << level(2) << 222 << "ErrPassNoID";
    QTest::newRow("wrong level password") << Gui << "WRONG2" << 111 << "ErrLevelPassNoID";
}

void TstLogin::verdicts()
{
    QFETCH(QString, gui);
    QFETCH(QString, levelPassword);
    QFETCH(int, expectedLevel);
    QFETCH(QString, errorKey);
    const bool granted = errorKey.isEmpty();

    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    ConsoleCapture console;
    FrameHarness h;
    h.useTcp(QString::number(sim->port()));
    h.passwords(gui, levelPassword);
    h.click();
    QTRY_COMPARE(h.tabs.count(), 1);

    QCOMPARE(h.lastTabs(), qMakePair(expectedLevel, granted));
    QCOMPARE(h.client.authorization_level.load(), expectedLevel);
    QCOMPARE(h.lastCheck(), granted);
    QCOMPARE(h.info.count(), 1);
    QCOMPARE(h.check.count(), 1);
    QVERIFY(h.client.connected); // a refused login leaves the link open too
    if (granted) {
        QCOMPARE(h.lastInfo(), keyText("InfoLogin", {"1234567", QString::number(expectedLevel)}));
        QVERIFY(h.error().isEmpty());
        QCOMPARE(h.frame.loginButton->text(), text("Logout"));
        QVERIFY(h.inputsDisabled());
        QVERIFY(h.frame.login.login_OK());
        QCOMPARE(h.frame.login.Onx_serial_number, QStringLiteral("1234567"));
        QCOMPARE(int(h.settings.size()), 1);
        QCOMPARE(int(h.settings.front().size()), int(SettingsIndex::Count));
        QVERIFY(console.mentions(text(qPrintable(QStringLiteral("InfoLevel%1").arg(expectedLevel)))));
        QVERIFY(!h.frame.login.com_port_thread->isRunning());
    } else {
        QCOMPARE(h.lastInfo(), text("InfoNotLogin"));
        QCOMPARE(h.error(), text(qPrintable(errorKey)));
        QVERIFY(h.idleLoggedOut());
        QVERIFY(h.settings.empty());
    }
    QCOMPARE(h.client.raw_GUI_password.get(), expectedLevel == 0 ? Gui : QStringLiteral(" "));
    QCOMPARE(h.client.raw_level0_password.get(), expectedLevel == 0 ? level(0) : QStringLiteral(" "));

    const QStringList writes = loginWrites(*sim);
    QCOMPARE(writes.size(), 3);
    QVERIFY(writes.at(0).contains("start=109 " + wordsOf(levelPassword.toUtf8())));
    QVERIFY(writes.at(1).contains("start=106 " + wordsOf(gui.toUtf8())));
    QVERIFY(writes.at(2).contains("start=106 words=0x0000,0x0000,0x0000,0x0000,0x0000,0x0000"));
    for (const QString &secret : {gui, levelPassword})
        QVERIFY2(!console.mentions(secret), "a password reached the console");
}

void TstLogin::wrongLengthSendsNothing_data()
{
    QTest::addColumn<QString>("gui");
    QTest::addColumn<QString>("levelPassword");
    QTest::addColumn<QString>("errorKey");
    QTest::newRow("GUI password of 5") << "ONXGU" << level(3) << "ErrPass";
    QTest::newRow("GUI password of 7") << "ONXGUI7" << level(3) << "ErrPass";
    QTest::newRow("level password of 5") << Gui << "LEVEL"
                                         << "ErrLevelPass";
    QTest::newRow("level password of 7") << Gui << "LEVEL33"
                                         << "ErrLevelPass";
    QTest::newRow("spaces around six are trimmed") << " ONXGUI "
                                                   << "\tLEVEL3 " << QString();
}

void TstLogin::wrongLengthSendsNothing()
{
    QFETCH(QString, gui);
    QFETCH(QString, levelPassword);
    QFETCH(QString, errorKey);

    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    FrameHarness h;
    h.useTcp(QString::number(sim->port()));
    h.passwords(gui, levelPassword);
    h.click();
    QTRY_COMPARE(h.tabs.count(), 1);
    if (errorKey.isEmpty()) {
        QCOMPARE(h.lastTabs(), qMakePair(3, true));
        QCOMPARE(loginWrites(*sim).size(), 3);
        return;
    }
    QCOMPARE(h.lastTabs(), qMakePair(111, false));
    QCOMPARE(h.error(), keyText(errorKey, {"0"}));
    QVERIFY(h.idleLoggedOut());
    QTest::qWait(100);
    QVERIFY2(sim->writeLog().isEmpty(), qPrintable(sim->writeLog().join('\n')));
}

void TstLogin::nonAsciiSendsTheFirstSixBytes()
{
    // Six characters, nine bytes: only the first six bytes are sent, so the last characters do not matter.
    const auto sim = SimProcess::onLowTcpPort({"--gui-password", "äöü123"});
    QVERIFY(sim);
    FrameHarness h;
    h.useTcp(QString::number(sim->port()));
    h.passwords("äöüxyz", level(1));
    h.click();
    QTRY_COMPARE(h.tabs.count(), 1);
    QCOMPARE(h.lastTabs(), qMakePair(1, true));
    QVERIFY(loginWrites(*sim).at(1).contains("start=106 words=0xa4c3,0xb6c3,0xbcc3"));
}

void TstLogin::scanFindsAnotherAddress()
{
    const auto sim = SimProcess::onLowTcpPort({"--unit", "3"});
    QVERIFY(sim);
    ConsoleCapture console;
    FrameHarness h;
    h.client.responseTimeout = QuickTimeout;
    h.useTcp(QString::number(sim->port()));
    h.passwords(Gui, level(2));
    h.click();
    QTRY_COMPARE(h.frame.loginButton->text(), text("InfoLoginProcess"));
    QVERIFY(h.inputsDisabled());
    QTRY_COMPARE_WITH_TIMEOUT(h.tabs.count(), 1, 10000);
    QCOMPARE(h.lastTabs(), qMakePair(2, true));
    QCOMPARE(h.client.unit.load(), 3);
    QCOMPARE(h.frame.unitTextBox->lineEdit->text(), QStringLiteral("3"));
    for (int unit = 0; unit <= 3; ++unit)
        QVERIFY(console.mentions(keyText("WarnModbus", {"18", QString::number(unit)})));
    QVERIFY(!console.mentions(keyText("WarnModbus", {"18", "4"})));
    QVERIFY(console.mentions(keyText("InfoModbus", {"3"})));
    QVERIFY(loginWrites(*sim).first().contains("unit=3 "));
}

void TstLogin::cancelDuringTheScan()
{
    const auto sim = SimProcess::onLowTcpPort({"--unit", "200"});
    QVERIFY(sim);
    ConsoleCapture console;
    FrameHarness h;
    h.client.responseTimeout = QuickTimeout;
    h.useTcp(QString::number(sim->port()));
    h.passwords(Gui, level(2));
    h.click();
    const QString progress = keyText("WarnModbus", {"18", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(h.error(), progress, 5000);

    h.click(); // cancels and logs out
    QVERIFY(h.idleLoggedOut());
    QVERIFY(!h.client.connected);
    QCOMPARE(h.lastInfo(), text("InfoNotLogin"));
    QCOMPARE(h.lastCheck(), false);
    QVERIFY(h.frame.login.com_port_thread->isRunning());

    // The scan reports once it has stopped: nothing found ends the attempt as failed.
    QTRY_COMPARE(h.error(), text("ErrTCPFail"));
    QVERIFY(h.frame.login.modbusAddressThread->isFinished());
    const int warnings = console.count(keyText("WarnModbus", {"18", "0"}).left(20));
    QVERIFY(warnings <= 3);
    QTest::qWait(3 * QuickTimeout.count()); // a scan that went on would have printed more by now
    QCOMPARE(console.count(keyText("WarnModbus", {"18", "0"}).left(20)), warnings);
    QVERIFY(h.idleLoggedOut());
    QCOMPARE(h.lastTabs().second, false);
    QVERIFY(sim->writeLog().isEmpty());
}

void TstLogin::failedCheckReusesTheOpenLink()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    FrameHarness h;
    h.useTcp(QString::number(sim->port()));
    h.passwords("WRONG1", level(4));
    h.click();
    QTRY_COMPARE(h.tabs.count(), 1);
    QCOMPARE(h.oneSecondWaits(), 1);
    QVERIFY(h.client.connected);

    h.passwords(Gui, level(4));
    h.click();
    QTRY_COMPARE(h.tabs.count(), 2);
    QCOMPARE(h.lastTabs(), qMakePair(4, true));
    QCOMPARE(h.oneSecondWaits(), 1); // no new link, no wait

    h.click();                                                // logout
    h.frame.ipAddressTextBox->lineEdit->setText("localhost"); // another address: a new link
    h.click();
    QTRY_COMPARE(h.tabs.count(), 4);
    QCOMPARE(h.lastTabs(), qMakePair(4, true));
    QCOMPARE(h.oneSecondWaits(), 2);
}

void TstLogin::logoutAndForcedLogout()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    FrameHarness h;
    h.useTcp(QString::number(sim->port()));
    h.passwords(Gui, level(4));
    h.click();
    QTRY_COMPARE(h.tabs.count(), 1);
    QVERIFY(h.client.settings_refreshed);
    h.client.set_is_logging(true);
    h.client.set_validation_running(true);

    h.frame.logout(text("ErrStaleData"));
    QCOMPARE(h.error(), text("ErrStaleData"));
    QCOMPARE(h.lastInfo(), text("InfoNotLogin"));
    QCOMPARE(h.lastTabs(), qMakePair(4, false)); // the level stays as it was
    QCOMPARE(h.lastCheck(), false);
    QVERIFY(h.idleLoggedOut());
    QVERIFY(!h.client.connected);
    QVERIFY(!h.client.settings_refreshed);
    QVERIFY(!h.client.get_is_logging());
    QVERIFY(!h.client.get_validation_running());
    QVERIFY(h.frame.login.com_port_thread->isRunning());

    h.click();
    QTRY_COMPARE(h.tabs.count(), 3);
    QVERIFY(h.error().isEmpty());
    QCOMPARE(h.lastTabs(), qMakePair(4, true));
    h.click(); // the button logs out
    QCOMPARE(h.tabs.count(), 4);
    QCOMPARE(h.lastTabs(), qMakePair(4, false));
    QVERIFY(h.error().isEmpty());
    QVERIFY(h.idleLoggedOut());
}

void TstLogin::rememberedOnlyAfterLevel0()
{
    const auto sim = SimProcess::onLowTcpPort();
    QVERIFY(sim);
    MemoryCredentialStore store({QStringLiteral("OLDGUI"), QStringLiteral("OLDLV0")});
    RememberedPasswords remembered(store);
    FrameHarness h({}, [&remembered](Client &client) { remembered.load_into(client); });
    QCOMPARE(h.frame.GUIPasswordBox->lineEdit->text(), QStringLiteral("OLDGUI"));
    QCOMPARE(h.frame.levelPasswordBox->lineEdit->text(), QStringLiteral("OLDLV0"));

    h.useTcp(QString::number(sim->port()));
    h.passwords(Gui, level(4));
    h.click();
    QTRY_COMPARE(h.tabs.count(), 1);
    QCOMPARE(h.lastTabs(), qMakePair(4, true));
    // The store in memory answers at once.
    const auto storeNow = [&remembered, &h] {
        std::optional<bool> written;
        remembered.store_from(h.client, [&written](bool answer) { written = answer; });
        return written;
    };
    QCOMPARE(storeNow(), std::optional<bool>(false));
    QCOMPARE(store.writes, 0);

    h.click();
    h.passwords(Gui, level(0));
    h.click();
    QTRY_COMPARE(h.tabs.count(), 3);
    QCOMPARE(h.lastTabs(), qMakePair(0, true));
    QCOMPARE(storeNow(), std::optional<bool>(true));
    QCOMPARE(store.entries.guiPassword, Gui);
    QCOMPARE(store.entries.level0Password, level(0));
}

void TstLogin::serialLoginWithThePollingThread()
{
    // The verdict brought by the polling thread that the frame starts, within the verdict wait. Waits and
    // poll period are those of the program scaled down; the program's own verdict wait outlasts its poll
    // period in the same way, so a poll that starts after the password writes ends inside the wait.
    const LoginSequence::Waits programWaits;
    const DataDownloader::Schedule programPolls;
    QVERIFY(programWaits.verdict >= 2 * programPolls.period);
    PtyPair pty;
    QVERIFY(pty.start());
    SimProcess sim({"--rtu", pty.serverSide()});
    QVERIFY(sim.waitReady());
    FrameHarness h({{pty.clientSide(), "pty"}});
    h.frame.login.set_waits({200ms, 500ms});
    h.pollInVerdictWait = false;
    DataDownloader downloader(h.client, DataDownloader::Schedule{100ms, 20, false});
    int starts = 0;
    h.frame.login.set_acquisition_starter([&downloader, &starts] {
        ++starts;
        if (!downloader.isRunning())
            downloader.start();
    });
    h.useSerial(1);
    h.passwords(Gui, level(3));
    h.click();
    QTRY_COMPARE_WITH_TIMEOUT(h.tabs.count(), 1, 8000);
    QCOMPARE(h.lastTabs(), qMakePair(3, true));
    QCOMPARE(starts, 1);
    QCOMPARE(h.lastInfo(), keyText("InfoLogin", {"1234567", "3"}));
    QCOMPARE(loginWrites(sim).size(), 3);
    h.click();
    QVERIFY(!h.client.connected);
    downloader.stop();
}

namespace {

// The polling thread at a quick pace, with the output page's stale-data logout after the third stale poll.
std::unique_ptr<DataDownloader> quickPolls(FrameHarness &h)
{
    auto downloader = std::make_unique<DataDownloader>(h.client, DataDownloader::Schedule{20ms, 2, false});
    QObject::connect(downloader.get(), &DataDownloader::stale_data_signal, &h.frame,
                     [&h] { h.frame.logout(text("ErrStaleData")); });
    downloader->start();
    return downloader;
}

} // namespace

void TstLogin::scanOutlastsTheStaleLimit_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<int>("deviceUnit");
    QTest::addColumn<QString>("typedUnit");
    QTest::newRow("tcp, device at 16") << false << 16 << "";
    QTest::newRow("rtu, device at 3, 100 typed") << true << 3 << "100";
}

void TstLogin::scanOutlastsTheStaleLimit()
{
    // The scan takes far longer than three polls; the poll keeps off the bus meanwhile and no stale-data
    // logout ends it.
    QFETCH(bool, serial);
    QFETCH(int, deviceUnit);
    QFETCH(QString, typedUnit);
    PtyPair pty;
    std::unique_ptr<SimProcess> sim;
    if (serial) {
        QVERIFY(pty.start());
        sim = std::make_unique<SimProcess>(
            QStringList{"--rtu", pty.serverSide(), "--unit", QString::number(deviceUnit)});
        QVERIFY(sim->waitReady());
    } else {
        sim = SimProcess::onLowTcpPort({"--unit", QString::number(deviceUnit)});
        QVERIFY(sim);
    }
    ConsoleCapture console;
    FrameHarness h({{pty.clientSide(), "pty"}});
    // 200 unanswered probes at the full time-out would take 70 s. Over the serial line a probe also
    // costs the line's quiet gaps, so its time-out stays long enough to tell one time-out from two.
    h.client.responseTimeout = serial ? 200ms : 60ms;
    h.client.lateAnswerLimit = 250ms; // the typed unit's second probe waits it out
    if (serial)
        h.useSerial(1, typedUnit);
    else
        h.useTcp(QString::number(sim->port()));
    h.passwords(Gui, level(2));
    const auto downloader = quickPolls(h);
    QElapsedTimer t;
    t.start();
    h.click();
    QTRY_COMPARE_WITH_TIMEOUT(h.tabs.count(), 1, 60000);
    downloader->stop();
    QCOMPARE(h.lastTabs(), qMakePair(2, true));
    QCOMPARE(h.client.unit.load(), deviceUnit);
    QVERIFY(console.mentions(keyText("InfoModbus", {QString::number(deviceUnit)})));
    QVERIFY(!console.mentions(text("ErrStaleData")));
    // Each unanswered probe costs about one time-out: about 250 ms over the serial line, quiet gap included
    // (the typed unit's second probe also waits out the rest of the late-answer limit).
    const int probes = deviceUnit + 3;
    const qint64 perProbe = t.elapsed() / probes;
    QVERIFY2(perProbe < (serial ? 500 : 200), qPrintable(QString::number(perProbe)));
}

void TstLogin::tcpLoginAfterAStaleDataLogout()
{
    const auto first = SimProcess::onLowTcpPort({"--unit", "2"});
    const auto second = SimProcess::onLowTcpPort();
    QVERIFY(first && second);
    FrameHarness h;
    h.client.responseTimeout = QuickTimeout; // the scan to unit 2 and the silent polls
    h.useTcp(QString::number(first->port()));
    h.passwords(Gui, level(2));
    h.click();
    QTRY_COMPARE_WITH_TIMEOUT(h.tabs.count(), 1, 20000);
    QCOMPARE(h.lastTabs(), qMakePair(2, true));
    QCOMPARE(h.client.unit.load(), 2);

    QCOMPARE(first->control("fault silent on"), QStringLiteral("ok"));
    auto downloader = quickPolls(h);
    QTRY_COMPARE_WITH_TIMEOUT(h.error(), text("ErrStaleData"), 30000);
    QVERIFY(h.idleLoggedOut());
    downloader->stop();
    QTest::qWait(200); // stale signals of polls that were under way when the link closed
    const int tabsBefore = h.tabs.count();

    // Another device at the default unit: the old link's stale count and unit must not carry over.
    downloader = quickPolls(h);
    h.useTcp(QString::number(second->port()));
    h.click();
    QTRY_COMPARE_WITH_TIMEOUT(h.tabs.count(), tabsBefore + 1, 20000);
    QCOMPARE(h.lastTabs(), qMakePair(2, true));
    QCOMPARE(h.client.unit.load(), 18);
    QTest::qWait(200); // ten polls at the pace of 20 ms: none may log out
    QCOMPARE(h.tabs.count(), tabsBefore + 1);
    QCOMPARE(loginWrites(*second).size(), 3);
    downloader->stop();
}

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
