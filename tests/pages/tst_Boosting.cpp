// The boost block: a press while connected sends one protected boost write (as onx-sim's write log shows)
// and keeps the button grey until the bar has run to 100; a press while disconnected gives the button
// back at once; the client's per-second texts reach the button, and a block that is gone is no longer
// fed. The bar runs on a short tick.
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/Client.h"
#include "pages/common/ProgressThread.h"
#include "pages/settings/Boosting.h"
#include "registers/RegisterMap.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/SimProcess.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

bool ready(const Boosting &b)
{
    return b.boostButton->isEnabled() && b.boostButton->styleSheet() == Defines::activeButtonStyle &&
           b.pbar->value() == 0;
}

QStringList writesTo(const QStringList &log, int start)
{
    return log.filter(QStringLiteral(" start=%1 ").arg(start));
}

} // namespace

class tst_Boosting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Language::instance().current_language = 1; }

    void pressWhileDisconnectedGivesTheButtonBack();
    void clientTextsReachTheButton();
    void goneBlockIsNoLongerFed();
    void pressWhileConnectedBoostsOnceAndRunsTheBar();
};

void tst_Boosting::pressWhileDisconnectedGivesTheButtonBack()
{
    Client client(Language::instance());
    Boosting b(client);
    QCOMPARE(b.group->title(), text("BOOSTING"));
    QCOMPARE(b.boostButton->text(), text("Boost5Min"));
    QVERIFY(ready(b));
    ConsoleCapture console;
    b.boostButton->click();
    QCOMPARE(console.count(text("ConnectFirstText")), 1);
    QVERIFY(ready(b));
    QVERIFY(!b.progressThread);
}

void tst_Boosting::clientTextsReachTheButton()
{
    Client client(Language::instance());
    Boosting b(client);
    client.set_sensor_boosting(true);
    client.front_action();
    QTRY_COMPARE(b.boostButton->text(), text("InfoBoosting"));
    client.set_sensor_boosting(false);
    client.front_action();
    QTRY_COMPARE(b.boostButton->text(), text("Boost5Min"));
}

void tst_Boosting::goneBlockIsNoLongerFed()
{
    Client client(Language::instance());
    {
        Boosting gone(client);
        client.front_action(); // queued for a button that is about to go
    }
    client.front_action(); // nothing attached: a dangling dispatcher would be used here
    Boosting next(client);
    client.set_sensor_boosting(true);
    client.front_action();
    QTRY_COMPARE(next.boostButton->text(), text("InfoBoosting"));
}

void tst_Boosting::pressWhileConnectedBoostsOnceAndRunsTheBar()
{
    SimProcess sim({"--tcp", "127.0.0.1:0"});
    QVERIFY(sim.waitReady());
    Client client(Language::instance());
    const Reg::PasswordWords level = Reg::passwordWords("LEVEL3");
    client.level_password_words.set(ModbusLink::Words(level.begin(), level.end()));
    client.connect_tcp("127.0.0.1", QString::number(sim.port()));
    QVERIFY(client.connected);

    Boosting b(client);
    b.progressTick = 1ms;
    QList<QPair<int, bool>> seen; // bar value and whether the button was usable at that moment
    connect(b.pbar, &QProgressBar::valueChanged, &b,
            [&](int value) { seen << qMakePair(value, b.boostButton->isEnabled()); });
    b.boostButton->click();
    QVERIFY(!b.boostButton->isEnabled());
    QCOMPARE(b.boostButton->styleSheet(), Defines::inactiveButtonStyle);
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last().first == 0 && seen.size() > 1, 20000);
    QVERIFY(ready(b));

    // Every value up to 100 came with the button still disabled; then the bar dropped back to 0.
    QCOMPARE(seen.at(seen.size() - 2), qMakePair(100, false));
    for (int i = 0; i + 1 < seen.size(); ++i)
        QVERIFY(!seen.at(i).second);

    const QStringList log = sim.writeLog();
    const QStringList boosts = writesTo(log, Reg::Holding::Boost);
    QCOMPARE(boosts, QStringList{QStringLiteral("W fc=16 unit=18 start=16 words=0x0001")});
    const int at = log.indexOf(boosts.first());
    QVERIFY(at >= 1 && at + 1 < log.size());
    QCOMPARE(log.at(at - 1), QStringLiteral("W fc=16 unit=18 start=100 words=0x454c,0x4556,0x334c"));
    QCOMPARE(log.at(at + 1), QStringLiteral("W fc=16 unit=18 start=100 words=0x0000,0x0000,0x0000"));
    client.disconnect();
}

QTEST_MAIN(tst_Boosting)
#include "tst_Boosting.moc"
