// The output page fed by onx-sim over TCP through the real acquisition threads it owns: records reach
// both panels and the graph with the shipped graph limits, and the page ends the login when the link
// is lost or the data go stale. A serial number that keeps changing trips the identity flag.
#include "catalogue/Defines.h"
#include "catalogue/ImagePath.h"
#include "pages/common/PageHeader.h"
#include "pages/output/LinePlot.h"
#include "pages/output/NumericalData.h"
#include "pages/output/NumericalParam.h"
#include "pages/output/OutputNumerical.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/SimProcess.h"
#include "ui/LineLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

QString paramLabel(const OutputNumerical &page, const char *key)
{
    return page.numericalParam->valuesLabels.at(Defines::outputParams.indexOf(QString::fromLatin1(key)))
        ->text();
}

// A logged-in output page over a fresh simulator. Its threads run at a quick pace of their own, not tied
// to the clock's second: a poll every 30 ms, a record for the page every 100 ms (so each record is a
// fresh one and the identity flag's one-record drop lasts two looks of QTRY); a lost link or stale data
// is reported after 5 polls instead of 20.
struct LivePage
{
    LivePage()
    {
        sim = SimProcess::onLowTcpPort();
        if (!sim)
            return;
        const OutputNumerical::Schedules fast{{30ms, 5, false}, {100ms, false}};
        page = std::make_unique<OutputNumerical>(
            h.client, h.frame, fast, ImagePath::instance().of(QStringLiteral("AnalogMinMax.csv")));
        h.useTcp(QString::number(sim->port()));
        h.passwords(QStringLiteral("ONXGUI"), QStringLiteral("LEVEL3"));
        h.click();
    }
    bool loggedIn() const { return page && h.tabs.count() == 1 && h.lastTabs().second; }

    std::unique_ptr<SimProcess> sim;
    FrameHarness h;
    std::unique_ptr<OutputNumerical> page;
};

} // namespace

class tst_OutputLive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Language::instance(); }
    void init()
    {
        Language::instance().current_language = 1;
        Language::instance().current_connection_type = 2;
    }

    void recordsReachThePageUntilTheLinkIsLost();
    void staleDataEndsTheLogin();
    void changingSerialNumberTripsTheIdentityFlag();
};

void tst_OutputLive::recordsReachThePageUntilTheLinkIsLost()
{
    LivePage live;
    QTRY_VERIFY_WITH_TIMEOUT(live.loggedIn(), 10000);
    OutputNumerical &page = *live.page;
    QTRY_VERIFY_WITH_TIMEOUT(page.graphWindow().size() >= 3, 5000);

    QCOMPARE(page.header->loginInfoLabel->text(), live.h.lastInfo());
    QCOMPARE(paramLabel(page, "VeldrinOnxSerialNumber"), QStringLiteral("1234567"));
    bool isNumber = false;
    QVERIFY(page.numericalData->valuesLabels.at(0)->text().toDouble(&isNumber) > 0.0 && isNumber);
    const int unitCode =
        static_cast<int>(live.h.client.latestRecords().ParamDict->number(QStringLiteral("Unit")));
    for (int i = 0; i < Defines::outputValues.size(); ++i)
        QCOMPARE(page.numericalData->unitsLabels.at(i)->text(), Defines::unitText(i, unitCode));
    // The device's own reference condition and unit find their row in the shipped table.
    QVERIFY(page.minLine->lineEdit->text() != QStringLiteral("-10"));
    QVERIFY(page.plotMinValue && page.plotMaxValue && *page.plotMinValue < *page.plotMaxValue);
    const int points = page.plot->pointCount();
    QCOMPARE(page.plot->point(points - 1).x() - page.plot->point(0).x(), double(points - 1));

    QCOMPARE(live.sim->terminate(), 0);
    // The message says when and which link; its fixed parts frame both.
    const QString lost = text("ErrLostTCPPort");
    QTRY_VERIFY_WITH_TIMEOUT(live.h.error().startsWith(lost.section("%1", 0, 0)) &&
                                 live.h.error().endsWith(lost.section("%2", 1)),
                             10000);
    QCOMPARE(page.header->loginInfoLabel->text(), text("InfoNotLogin"));
    QVERIFY(!live.h.client.connected);
}

void tst_OutputLive::staleDataEndsTheLogin()
{
    LivePage live;
    QTRY_VERIFY_WITH_TIMEOUT(live.loggedIn(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(live.page->graphWindow().size() >= 1, 5000);
    QCOMPARE(live.sim->control(QStringLiteral("fault exception on")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(live.h.error(), text("ErrStaleData"), 15000);
    QCOMPARE(live.page->header->loginInfoLabel->text(), text("InfoNotLogin"));
    QVERIFY(!live.h.client.connected);
}

void tst_OutputLive::changingSerialNumberTripsTheIdentityFlag()
{
    LivePage live;
    QTRY_VERIFY_WITH_TIMEOUT(live.loggedIn(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(live.page->graphWindow().size() >= 1, 5000);
    QVERIFY(live.page->get_password_OK_for_VEL_ID());
    QCOMPARE(live.sim->control(QStringLiteral("fault serial-change on")), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(!live.page->get_password_OK_for_VEL_ID(), 10000);
    QCOMPARE(live.sim->control(QStringLiteral("fault serial-change off")), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(live.page->get_password_OK_for_VEL_ID(), 5000);
}

QTEST_MAIN(tst_OutputLive)
#include "tst_OutputLive.moc"
