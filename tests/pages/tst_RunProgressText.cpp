// What a validation run says while it runs: the expected end at the start, the minute marks and the time
// left, for the default run of 1800 one-second ticks.
#include "catalogue/Language.h"
#include "pages/validation/RunProgressText.h"

#include <QtTest>

using namespace std::chrono_literals;

class tst_RunProgressText : public QObject
{
    Q_OBJECT

    const QDateTime start{QDate(2026, 3, 2), QTime(9, 59, 30)};
    const RunProgressText run{1800, 1000ms, start};

private slots:
    void initTestCase() { Language::instance().current_language = 1; }

    // The timer's last value comes one tick after the last tick of the run.
    void startNamesTheReportAndTheEnd()
    {
        QCOMPARE(run.expectedEnd(), QDateTime(QDate(2026, 3, 2), QTime(10, 29, 31)));
        const QString text = run.started("/home/eng/report.csv");
        QVERIFY2(text.contains("report.csv") && text.contains("10:29:31"), qPrintable(text));
    }

    void minuteMarks_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<QStringList>("numbers"); // minute, of minutes, minutes left; empty: no mark
        QTest::newRow("first tick") << 1 << QStringList{};
        QTest::newRow("a second short") << 59 << QStringList{};
        QTest::newRow("first minute") << 60 << QStringList{"1", "30", "29"};
        QTest::newRow("half way") << 900 << QStringList{"15", "30", "15"};
        QTest::newRow("last minute mark") << 1740 << QStringList{"29", "30", "1"};
        QTest::newRow("the end says so itself") << 1800 << QStringList{};
    }
    void minuteMarks()
    {
        QFETCH(int, tick);
        QFETCH(QStringList, numbers);
        const auto mark = run.minuteMark(tick);
        QCOMPARE(mark.has_value(), !numbers.isEmpty());
        if (mark) {
            const QString expected = Language::instance().translate("InfoValidationMinute");
            QCOMPARE(*mark, expected.arg(numbers[0], numbers[1], numbers[2]));
        }
    }

    void timeLeftCountsDown()
    {
        const QString left = Language::instance().translate("ValidationTimeLeft");
        QCOMPARE(run.timeLeft(0), left.arg("30:01"));
        QCOMPARE(run.timeLeft(1), left.arg("30:00"));
        QCOMPARE(run.timeLeft(1741), left.arg("01:00"));
        QCOMPARE(run.timeLeft(1801), left.arg("00:00"));
    }
};

QTEST_MAIN(tst_RunProgressText)
#include "tst_RunProgressText.moc"
