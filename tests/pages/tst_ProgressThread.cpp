// The progress timer with a short tick: how many values, which ones, when they come (each on its own
// deadline counted from the start, so a slow receiver does not push the later ones back), and how
// stop() and destruction end it. Values arrive in the test's thread, from its event loop.
#include "pages/common/ProgressThread.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Records every value with the time it arrived.
struct Emissions
{
    explicit Emissions(ProgressThread &timer)
    {
        QObject::connect(&timer, &ProgressThread::_signal, &timer, [this](int percent) {
            values.push_back(percent);
            times.push_back(Clock::now());
            if (onValue)
                onValue(percent);
        });
    }
    int count() const { return static_cast<int>(values.size()); }

    std::vector<int> values;
    std::vector<Clock::time_point> times;
    std::function<void(int)> onValue;
};

} // namespace

class tst_ProgressThread : public QObject
{
    Q_OBJECT
private slots:
    void fiveMinuteScheduleValues();
    void valuesKeepTheirDeadlinesAfterASlowTick();
    void stopLetsAtMostOneMoreValueThrough();
    void destructionCutsAWaitingTickShort();
    void queuedValuesReachTheMainThread();
};

void tst_ProgressThread::fiveMinuteScheduleValues()
{
    ProgressThread timer(300, 1ms);
    Emissions seen(timer);
    const Clock::time_point start = Clock::now();
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(!timer.isRunning() && seen.count() == 301, 30000);

    const std::vector<int> &v = seen.values;
    QCOMPARE(int(v.size()), 301);
    QCOMPARE(v.front(), 0);
    QCOMPARE(int(std::find(v.begin(), v.end(), 1) - v.begin()), 3); // 1 first at the fourth tick
    QCOMPARE(v.at(99), 33);                                         // the hundredth tick
    QCOMPARE(v.back(), 100);
    QVERIFY(std::is_sorted(v.begin(), v.end()));
    for (std::size_t i = 0; i < seen.times.size(); ++i)
        QVERIFY(seen.times[i] >= start + 1ms * (i + 1));
}

void tst_ProgressThread::valuesKeepTheirDeadlinesAfterASlowTick()
{
    const auto tick = 60ms;
    const auto stall = 300ms;
    ProgressThread timer(5, tick);
    Emissions seen(timer);
    seen.onValue = [stall](int percent) {
        if (percent == 0)
            std::this_thread::sleep_for(stall);
    };
    const Clock::time_point start = Clock::now();
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(seen.count() == 6, 10000);

    QCOMPARE(seen.values, (std::vector<int>{0, 20, 40, 60, 80, 100}));
    for (std::size_t i = 0; i < seen.times.size(); ++i)
        QVERIFY(seen.times[i] >= start + tick * (i + 1));
    // A timer that waited a whole tick after each value would end at 6 ticks plus the stall.
    QVERIFY2(seen.times.back() < start + 6 * tick + stall - 100ms, "the stall shifted the later ticks");
}

void tst_ProgressThread::stopLetsAtMostOneMoreValueThrough()
{
    ProgressThread timer(1000, 20ms);
    Emissions seen(timer);
    timer.start();
    QTRY_VERIFY(seen.count() >= 3);
    timer.stop();
    const int atStop = seen.count();
    QVERIFY(!timer.isRunning());
    QTest::qWait(100);
    QVERIFY(seen.count() <= atStop + 1);
    QVERIFY(seen.values.back() < 100);
}

void tst_ProgressThread::destructionCutsAWaitingTickShort()
{
    QElapsedTimer elapsed;
    {
        ProgressThread timer(300, 60s);
        Emissions seen(timer);
        timer.start();
        QTest::qWait(50);
        elapsed.start();
        // The destructor ends here, without waiting for the minute-long tick.
    }
    QVERIFY(elapsed.elapsed() < 10000);
}

void tst_ProgressThread::queuedValuesReachTheMainThread()
{
    ProgressThread timer(2, 10ms);
    QList<int> received;
    QObject receiver;
    connect(&timer, &ProgressThread::_signal, &receiver, [&](int percent) {
        QCOMPARE(QThread::currentThread(), receiver.thread());
        received << percent;
    });
    timer.start();
    QTRY_COMPARE(received, (QList<int>{0, 50, 100}));
}

QTEST_GUILESS_MAIN(tst_ProgressThread)
#include "tst_ProgressThread.moc"
