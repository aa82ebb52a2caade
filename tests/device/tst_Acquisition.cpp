// The polling and distribution threads: stale-data and link-lost signals, record delivery to the GUI
// thread, mid-second alignment and clean stops, on an in-process fake link with short periods (the
// polls start at once rather than at the next second).
#include "catalogue/Language.h"
#include "device/Client.h"
#include "device/DataDownloader.h"
#include "device/DataProvider.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakeLink.h"

#include <QtTest>

#include <thread>

// Counts a signal emitted by a worker thread, delivered queued to the test's thread.
class QueuedCount : public QObject
{
public:
    // Queued, so each emission from the worker thread becomes an event for this object's thread;
    // count only grows while that thread handles events, as the QTRY macros, qWait and
    // processEvents do.
    template <typename Sender, typename Signal> QueuedCount(Sender *sender, Signal signal)
    {
        QObject::connect(
            sender, signal, this, [this] { ++count; }, Qt::QueuedConnection);
    }
    // Changed only by the queued slot, so it is read and written on the test's thread alone.
    int count = 0;
};

class TestAcquisition : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    // Shared with each FakeLink made from it, so the test can change the device's behaviour and
    // read its counters while the client uses the link.
    std::shared_ptr<FakeDevice> device;
    std::unique_ptr<Client> client;

private slots:
    // Qt Test calls this before every test function and every data row, so each starts with a new
    // device, loaded before the link is connected, and a new client.
    void init()
    {
        device = std::make_shared<FakeDevice>();
        loadTypicalDevice(*device);
        client = std::make_unique<Client>(language);
        client->connectLink(std::make_unique<FakeLink>(device));
    }

    void staleSignalFromThe21stPoll_data()
    {
        QTest::addColumn<bool>("undecodable"); // else silent
        QTest::newRow("silent device") << false;
        QTest::newRow("undecodable registers") << true;
    }

    // The threshold of 20 means signals start at the 21st stale poll: with 25 stale polls counted
    // by the client, 5 signals are expected. The second wait lets signals queued before stop()
    // arrive before the count is compared.
    void staleSignalFromThe21stPoll()
    {
        QFETCH(bool, undecodable);
        ConsoleCapture console;
        if (undecodable) {
            std::lock_guard<std::mutex> hold(device->m);
            // Locked because the fake device is shared with the link; this register value is the
            // row's undecodable case.
            device->input[Reg::Input::CorrelativeModel] = 31;
        } else {
            device->silent = true;
        }
        DataDownloader downloader(*client, {std::chrono::milliseconds(5), 20, false});
        QueuedCount spy(&downloader, &DataDownloader::stale_data_signal);
        downloader.start();
        QTRY_VERIFY(spy.count >= 2);
        downloader.stop();
        // One signal for every poll from the 21st stale one on, none before.
        const int stalePolls = client->staleCount();
        QTRY_COMPARE(spy.count, stalePolls - 20);
        // A silent poll stops after its first block; an undecodable one reads both.
        QCOMPARE(device->readCount(), undecodable ? 2 * stalePolls : stalePolls);
    }

    // With a threshold of 2, even two stale polls would signal; processEvents after stop()
    // delivers anything still queued, so the zero counts mean nothing was emitted.
    void goodPollsKeepQuiet()
    {
        DataDownloader downloader(*client, {std::chrono::milliseconds(5), 2, false});
        QueuedCount stale(&downloader, &DataDownloader::stale_data_signal);
        QueuedCount lost(&downloader, &DataDownloader::USB_signal);
        downloader.start();
        QTRY_VERIFY(device->readCount() >= 20);
        downloader.stop();
        QCoreApplication::processEvents();
        QCOMPARE(stale.count, 0);
        QCOMPARE(lost.count, 0);
        QVERIFY(!client->latestRecords().DataDict->isEmpty());
    }

    void lostLinkSignalledOnce()
    {
        ConsoleCapture console;
        device->linkLost = true;
        // The threshold of 1000 keeps the stale signal out of reach; the link-lost signal must
        // come once although at least ten polls hit the lost link, and those polls still count as
        // stale.
        DataDownloader downloader(*client, {std::chrono::milliseconds(5), 1000, false});
        QueuedCount lost(&downloader, &DataDownloader::USB_signal);
        downloader.start();
        QTRY_VERIFY(device->readCount() >= 10);
        downloader.stop();
        QCoreApplication::processEvents();
        QCOMPARE(lost.count, 1);
        QVERIFY(client->staleCount() >= 5);
    }

    void reportsAboutAnEarlierLinkAreDropped_data()
    {
        QTest::addColumn<bool>("stale");     // else the link is lost
        QTest::addColumn<bool>("reconnect"); // else the same link stays open
        QTest::newRow("stale data, new link") << true << true;
        QTest::newRow("lost link, new link") << false << true;
        QTest::newRow("stale data, same link") << true << false;
        QTest::newRow("lost link, same link") << false << false;
    }

    void reportsAboutAnEarlierLinkAreDropped()
    {
        // Reports made while the GUI thread is busy (say, logging out and in again) reach it later:
        // only those about the link still open may end the login.
        QFETCH(bool, stale);
        QFETCH(bool, reconnect);
        ConsoleCapture console;
        (stale ? device->silent : device->linkLost) = true;
        // Threshold 0: by the count rule of the stale test, every stale poll signals.
        DataDownloader downloader(*client, {std::chrono::milliseconds(2), 0, false});
        QueuedCount spy(&downloader,
                        stale ? &DataDownloader::stale_data_signal : &DataDownloader::USB_signal);
        downloader.start();
        while (device->readCount() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // no events handled meanwhile
        downloader.stop();
        // With a new link the reports queued meanwhile must be dropped when they are finally
        // handled; with the same link at least one must arrive.
        if (reconnect) {
            auto healthy = std::make_shared<FakeDevice>();
            loadTypicalDevice(*healthy);
            client->disconnect();
            client->connectLink(std::make_unique<FakeLink>(healthy));
            QTest::qWait(100);
            QCOMPARE(spy.count, 0);
        } else {
            QTRY_VERIFY(spy.count >= 1);
        }
    }

    void recordsReachTheGuiThread()
    {
        client->getData();
        DataProvider provider(*client, {std::chrono::milliseconds(10), false});
        QThread *receiverThread = nullptr;
        Records received;
        QObject receiver;
        // receiver belongs to the test's thread, so this default connection from the provider's
        // thread is queued and the lambda runs here, as the check below confirms.
        QObject::connect(&provider, &DataProvider::data_provided, &receiver, [&](Records r) {
            receiverThread = QThread::currentThread();
            received = r;
        });
        provider.start();
        QTRY_VERIFY(received.DataDict && !received.DataDict->isEmpty());
        provider.stop();
        QCOMPARE(receiverThread, QThread::currentThread());
        QCOMPARE(received.DataDict, client->latestRecords().DataDict); // shared, not copied
    }

    void nothingWhileDisconnected()
    {
        client->getData();
        client->disconnect();
        // The client has data from getData() but no link, so no record may be provided.
        DataProvider provider(*client, {std::chrono::milliseconds(5), false});
        QueuedCount spy(&provider, &DataProvider::data_provided);
        provider.start();
        QTest::qWait(100);
        provider.stop();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count, 0);
    }

    void midSecondAlignment_data()
    {
        QTest::addColumn<int>("msec");
        QTest::addColumn<bool>("mid");
        QTest::newRow("449") << 449 << false;
        QTest::newRow("450") << 450 << true;
        QTest::newRow("550") << 550 << true;
        QTest::newRow("551") << 551 << false;
    }

    void midSecondAlignment()
    {
        QFETCH(int, msec);
        QFETCH(bool, mid);
        // The bounds are inclusive: 450 and 550 count as mid-second, 449 and 551 do not.
        QCOMPARE(DataProvider::isMidSecond(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3, msec))), mid);
    }

    void firstPassInTheMiddleOfTheSecond()
    {
        client->getData();
        DataProvider provider(*client);
        QDateTime at;
        // A direct connection runs the lambda on the provider's thread at the emission itself, so
        // at holds the time of emission rather than of delivery; only the first is kept.
        QObject::connect(
            &provider, &DataProvider::data_provided, &provider,
            [&](Records) {
                if (!at.isValid())
                    at = QDateTime::currentDateTime();
            },
            Qt::DirectConnection);
        provider.start();
        // Up to a second may pass before the aligned first pass, hence the longer timeout.
        QTRY_VERIFY_WITH_TIMEOUT(at.isValid(), 3000);
        provider.stop();
        // The window is wider than the 450 to 550 rule to allow for scheduling delay.
        QVERIFY2(at.time().msec() >= 440 && at.time().msec() <= 650, qPrintable(at.toString("ss.zzz")));
    }

    void stopsPromptlyMidPoll()
    {
        // A slow read and a 10 s period: once the first poll starts the next is far off, so the
        // elapsed time measures only how long destruction waits.
        device->readDelay = std::chrono::milliseconds(150);
        auto downloader = std::make_unique<DataDownloader>(
            *client, DataDownloader::Schedule{std::chrono::seconds(10), 20, false});
        downloader->start();
        QTRY_VERIFY(device->readCount() >= 1);
        QElapsedTimer t;
        t.start();
        downloader.reset(); // the destructor waits for the poll in progress only
        QVERIFY(t.elapsed() < 1000);
        const int reads = device->readCount();
        QTest::qWait(50);
        // No read after destruction shows the polling thread has ended.
        QCOMPARE(device->readCount(), reads);
    }
};

// Creates a QCoreApplication without GUI and runs the private slots; the moc include is needed
// because Q_OBJECT classes are declared in this .cpp.
QTEST_GUILESS_MAIN(TestAcquisition)
#include "tst_Acquisition.moc"
