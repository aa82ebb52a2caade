// Calls handed between threads: order, no loss, the receiver's thread, and a receiver that is gone.
#include "threading/HandOff.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class TestHandOff : public QObject
{
    Q_OBJECT

private slots:
    void callsFromManyThreadsArriveWholeAndInOrder();
    void callsRunInTheReceiversThread();
    void aCallPostedDuringDeliveryRunsLater();
    void nothingRunsOnceDroppedOrGone();
};

void TestHandOff::callsFromManyThreadsArriveWholeAndInOrder()
{
    // 4 posters × 500 calls makes 2000 calls to collect.
    constexpr int Threads = 4;
    constexpr int Calls = 500;
    HandOff handOff;
    // Touched by the calls only, without a lock: a call run outside this thread is a data race.
    std::vector<std::pair<int, int>> seen;
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t)
        posters.emplace_back([&handOff, &seen, t] {
            for (int i = 0; i < Calls; ++i)
                handOff.post([&seen, t, i] { seen.emplace_back(t, i); });
        });
    for (std::thread &poster : posters)
        poster.join();
    // QTRY_COMPARE runs this thread's event loop, where handOff lives, until all 2000 calls have
    // run or the timeout passes.
    QTRY_COMPARE(int(seen.size()), Threads * Calls);
    // The numbers for each poster must appear as 0, 1, 2 and so on; calls from different posters
    // may interleave freely.
    std::vector<int> next(Threads, 0);
    for (const auto &[thread, index] : seen)
        QCOMPARE(index, next[thread]++);
}

void TestHandOff::callsRunInTheReceiversThread()
{
    QThread receiver;
    receiver.start();
    auto handOff = std::make_unique<HandOff>();
    // After the move, calls must run in the receiver thread, not in the poster's thread.
    handOff->moveToThread(&receiver);
    // The value is atomic because the receiver thread writes it while the test thread reads it.
    std::atomic<QThread *> ranIn{nullptr};
    std::thread poster([&] { handOff->post([&ranIn] { ranIn = QThread::currentThread(); }); });
    poster.join();
    QTRY_COMPARE(ranIn.load(), &receiver);
    receiver.quit();
    receiver.wait();
}

void TestHandOff::aCallPostedDuringDeliveryRunsLater()
{
    HandOff handOff;
    QStringList ran;
    handOff.post([&] {
        ran << "first";
        handOff.post([&] { ran << "posted meanwhile"; });
    });
    handOff.post([&] { ran << "second"; });
    // The nested call comes after "second", which was queued before it: a call posted during
    // delivery waits for a later pass.
    QTRY_COMPARE(ran, (QStringList{"first", "second", "posted meanwhile"}));
}

void TestHandOff::nothingRunsOnceDroppedOrGone()
{
    int ran = 0;
    {
        HandOff dropped;
        // Posting from another thread leaves the call queued, and drop() then discards it unrun.
        std::thread([&] { dropped.post([&ran] { ++ran; }); }).join();
        dropped.drop();
        auto gone = std::make_unique<HandOff>();
        std::thread([&] { gone->post([&ran] { ++ran; }); }).join();
        gone.reset(); // its wake-up is still queued
        // Processing events delivers the wake-up that was queued for the destroyed hand-off; no
        // call may run because of it.
        QCoreApplication::processEvents();
    }
    QCOMPARE(ran, 0);
    // A drop leaves the hand-off usable.
    HandOff reused;
    reused.post([&ran] { ++ran; });
    // Only the call posted before drop() is discarded; the one posted after it runs, hence the
    // expected 1.
    reused.drop();
    reused.post([&ran] { ++ran; });
    QTRY_COMPARE(ran, 1);
}

// Provides a QCoreApplication event loop without widgets.
QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_handoff.moc"
