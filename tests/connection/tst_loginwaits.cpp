// What comes while the login waits, against onx-sim over TCP: the user's click is held back and acts on
// the state after the wait; a forced logout or the identity watch's reaction ends the attempt at once
// and clears passwords already sent; a second press starts no second login; a language change leaves
// every text in the new language. Each case ends ready for a clean next login.
#include "catalogue/KeyText.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/SimProcess.h"

#include <QGroupBox>
#include <QtTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(LoginSequence::State)

namespace {

using State = LoginSequence::State;

QString text(const char *key)
{
    return Language::instance().translate(key);
}

// The login writes on the wire: level password, GUI password, the clearing write.
QStringList loginWrites(const SimProcess &sim)
{
    return sim.writeLog().filter(QRegularExpression(" start=10[69] "));
}

// Runs `action` from the event loop once the sequence has entered `waitingState`, well inside the wait.
void duringWait(FrameHarness &h, State waitingState, std::function<void()> action)
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&h.frame.login, &LoginSequence::changed, &h.frame,
                             [&h, waitingState, action = std::move(action), once] {
                                 if (h.frame.login.state() != waitingState)
                                     return;
                                 QObject::disconnect(*once);
                                 QTimer::singleShot(0, &h.frame, action);
                             });
}

} // namespace

class TstLoginWaits : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<FrameHarness> h;
    LoginSequence::Waits waits;

    // A frame with waits long enough to act in, set up for a level-3 login to the simulator.
    void prepare(LoginSequence::Waits caseWaits = {WaitLength, WaitLength})
    {
        waits = caseWaits;
        sim = SimProcess::onLowTcpPort();
        QVERIFY(sim);
        h = std::make_unique<FrameHarness>();
        h->frame.login.set_waits(waits);
        h->frame.show();
        h->useTcp(QString::number(sim->port()));
        h->passwords("ONXGUI", "LEVEL3");
    }
    // The next login runs as if nothing had happened; its waits are not what is tested.
    void nextLoginSucceeds()
    {
        h->frame.login.set_waits({0ms, 0ms});
        const int tabs = h->tabs.count();
        const int writes = loginWrites(*sim).size();
        h->click();
        QTRY_COMPARE_WITH_TIMEOUT(h->tabs.count(), tabs + 1, 10000);
        QCOMPARE(h->lastTabs(), qMakePair(3, true));
        QCOMPARE(h->frame.loginButton->text(), text("Logout"));
        QCOMPARE(loginWrites(*sim).size(), writes + 3);
        h->click();
        QVERIFY(h->idleLoggedOut());
        h->frame.login.set_waits(waits);
    }
    // A case acts in one wait; the other one need not take time.
    static LoginSequence::Waits onlyThe(State waitingState)
    {
        if (waitingState == State::OpeningLink)
            return {WaitLength, 0ms};
        return {0ms, WaitLength};
    }

    // Long enough for an action posted at its start to run inside it, even in a sanitizer build.
    static constexpr std::chrono::milliseconds WaitLength = 200ms;
    // From a moment inside the wait to well after its end: a dropped wait that came back would show.
    static constexpr std::chrono::milliseconds PastTheWait = WaitLength + 150ms;

private slots:
    void initTestCase() { Language::instance(); }
    void init()
    {
        Language::instance().current_language = 1;
        Language::instance().current_connection_type = 2;
    }
    void cleanup()
    {
        h.reset();
        sim.reset();
        Language::instance().current_language = 1;
    }

    void heldClickActsAfterTheWait();
    void forcedLogoutEndsTheWait_data();
    void forcedLogoutEndsTheWait();
    void changedDeviceEndsTheWait_data();
    void changedDeviceEndsTheWait();
    void secondPressStartsNoSecondLogin_data();
    void secondPressStartsNoSecondLogin();
    void languageChangeDuringTheWait_data();
    void languageChangeDuringTheWait();
};

namespace {

void waitingStates()
{
    QTest::addColumn<State>("waitingState");
    QTest::newRow("link wait") << State::OpeningLink;
    QTest::newRow("verdict wait") << State::CheckingPasswords;
}

} // namespace

void TstLoginWaits::heldClickActsAfterTheWait()
{
    // In the link wait: after it the scan runs, and the held click cancels it.
    prepare();
    h->click();
    QCOMPARE(h->frame.login.state(), State::OpeningLink);
    QTest::mouseClick(h->frame.loginButton, Qt::LeftButton);
    QCOMPARE(h->frame.login.state(), State::OpeningLink);
    QCOMPARE(h->info.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(h->error(), text("ErrTCPFail"), 10000); // the cancelled scan found nothing
    QVERIFY(h->idleLoggedOut());
    QVERIFY(!h->client.connected);
    QCOMPARE(h->lastTabs().second, false);
    QVERIFY(loginWrites(*sim).isEmpty());
    nextLoginSucceeds();

    // In the verdict wait: the login ends first, then the held click logs out.
    const int tabs = h->tabs.count();
    bool pressed = false;
    duringWait(*h, State::CheckingPasswords, [this, &pressed] {
        QTest::mouseClick(h->frame.loginButton, Qt::LeftButton);
        pressed = h->frame.login.state() == State::CheckingPasswords;
    });
    h->click();
    QTRY_COMPARE_WITH_TIMEOUT(h->tabs.count(), tabs + 2, 10000);
    QVERIFY(pressed);
    QCOMPARE(h->tabs.at(tabs).at(1).toBool(), true);
    QCOMPARE(h->lastTabs(), qMakePair(3, false));
    QVERIFY(h->idleLoggedOut());
    QVERIFY(!h->client.connected);
}

void TstLoginWaits::forcedLogoutEndsTheWait_data()
{
    waitingStates();
}

void TstLoginWaits::forcedLogoutEndsTheWait()
{
    QFETCH(State, waitingState);
    prepare(onlyThe(waitingState));
    duringWait(*h, waitingState, [this] { h->frame.logout(text("ErrStaleData")); });
    h->click();
    QTRY_COMPARE_WITH_TIMEOUT(h->info.count(), 1, 10000);
    QCOMPARE(h->lastInfo(), text("InfoNotLogin"));
    QCOMPARE(h->lastTabs().second, false);
    QCOMPARE(h->lastCheck(), false);
    QCOMPARE(h->error(), text("ErrStaleData"));
    QVERIFY(h->idleLoggedOut());
    QVERIFY(!h->client.connected);
    QTest::qWait(PastTheWait.count()); // the dropped wait must not come back
    QCOMPARE(h->info.count(), 1);
    QVERIFY(h->settings.empty());
    // Passwords sent before the logout do not stay in the device.
    const QStringList writes = loginWrites(*sim);
    QCOMPARE(writes.size(), waitingState == State::CheckingPasswords ? 3 : 0);
    if (!writes.isEmpty())
        QVERIFY(writes.last().contains("start=106 words=0x0000,0x0000,0x0000,0x0000,0x0000,0x0000"));
    nextLoginSucceeds();
}

void TstLoginWaits::changedDeviceEndsTheWait_data()
{
    waitingStates();
}

void TstLoginWaits::changedDeviceEndsTheWait()
{
    QFETCH(State, waitingState);
    prepare(onlyThe(waitingState));
    bool reacted = false;
    duringWait(*h, waitingState, [this, &reacted] {
        h->frame.login.identity_lost();
        reacted = true;
    });
    h->click();
    QTRY_VERIFY_WITH_TIMEOUT(reacted, 10000);
    QCOMPARE(h->error(), text("ErrWrongOnx"));
    QVERIFY(h->idleLoggedOut());
    QVERIFY(!h->client.connected);
    QTest::qWait(PastTheWait.count());
    QCOMPARE(h->info.count() + h->tabs.count() + h->check.count(), 0); // none of a logout's signals
    QCOMPARE(h->error(), text("ErrWrongOnx"));
    QCOMPARE(loginWrites(*sim).size(), waitingState == State::CheckingPasswords ? 3 : 0);
    nextLoginSucceeds();
}

void TstLoginWaits::secondPressStartsNoSecondLogin_data()
{
    waitingStates();
}

void TstLoginWaits::secondPressStartsNoSecondLogin()
{
    QFETCH(State, waitingState);
    prepare(onlyThe(waitingState));
    duringWait(*h, waitingState, [this] {
        h->frame.on_loginButton_clicked();
        h->frame.OnPasswordReturnPressed();
        h->click();
    });
    h->click();
    QTRY_COMPARE_WITH_TIMEOUT(h->tabs.count(), 1, 10000);
    QTest::qWait(2 * WaitLength.count());
    QCOMPARE(h->tabs.count(), 1);
    QCOMPARE(h->lastTabs(), qMakePair(3, true));
    QCOMPARE(h->oneSecondWaits(), 1);
    QCOMPARE(int(h->settings.size()), 1);
    QCOMPARE(loginWrites(*sim).size(), 3);
    QCOMPARE(h->frame.loginButton->text(), text("Logout"));
    QVERIFY(h->inputsDisabled());
    h->click();
    QVERIFY(h->idleLoggedOut());
}

void TstLoginWaits::languageChangeDuringTheWait_data()
{
    waitingStates();
}

void TstLoginWaits::languageChangeDuringTheWait()
{
    QFETCH(State, waitingState);
    prepare(onlyThe(waitingState));
    // As in the window: a language choice makes the frame re-read its texts.
    QObject::connect(&h->frame, &ConnectionFrame::languageSignal, &h->frame, &ConnectionFrame::update_text);
    QString buttonInTheWait;
    duringWait(*h, waitingState, [this, &buttonInTheWait] {
        h->frame.LanguageDropDownLabel->dropDown->setCurrentIndex(1);
        buttonInTheWait = h->frame.loginButton->text();
    });
    h->click();
    QTRY_COMPARE_WITH_TIMEOUT(h->tabs.count(), 1, 10000);
    QCOMPARE(Language::instance().current_language.load(), 2);
    QCOMPARE(buttonInTheWait, text(waitingState == State::OpeningLink ? "Login" : "InfoLoginProcess"));
    QCOMPARE(h->lastTabs(), qMakePair(3, true));
    QCOMPARE(h->lastInfo(), keyText("InfoLogin", {"1234567", "3"}));
    QCOMPARE(h->frame.loginButton->text(), text("Logout"));
    QCOMPARE(h->frame.group->title(), text("LoginTitle"));
    QCOMPARE(h->frame.LanguageDropDownLabel->dropDown->currentIndex(), 1);
    QVERIFY(h->inputsDisabled());
    h->click();
    QCOMPARE(h->frame.loginButton->text(), text("Login"));
    QVERIFY(h->idleLoggedOut());
}

QTEST_MAIN(TstLoginWaits)
#include "tst_loginwaits.moc"
