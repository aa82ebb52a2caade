// Qt's messages reach the console writer from any thread, and one raised by the writer itself neither
// deadlocks nor loops.
#include "catalogue/QtMessageRelay.h"
#include "catalogue/custom_print.h"

#include <QtTest>
#include <mutex>
#include <thread>

class TestQtMessageRelay : public QObject
{
    Q_OBJECT

    std::mutex seenLock;
    QStringList seen;

    // Returns a copy taken under the lock, because the writer may append from another thread.
    QStringList lines()
    {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen;
    }

private slots:
    void initTestCase()
    {
        install_qt_message_relay();
        // Records each line and, for one text, raises a Qt warning of its own, which re-enters the
        // relay while the writer is still running.
        install_stdout_writer([this](const QString &text) {
            {
                std::lock_guard<std::mutex> guard(seenLock);
                seen << text;
            }
            if (text.contains("from the writer"))
                qWarning("raised inside the writer");
        });
    }
    void cleanupTestCase() { install_stdout_writer({}); }

    void warningsOfAnyThreadReachTheConsole()
    {
        std::thread worker([] { qWarning("plugin failed: %d", 42); });
        worker.join();
        qCritical("critical in main");
        const QStringList got = lines();
        // One line per message: the worker thread's warning, then the main thread's critical.
        QCOMPARE(got.size(), 2);
        QVERIFY2(got[0].endsWith(" : Qt: plugin failed: 42"), qPrintable(got[0]));
        QVERIFY2(got[1].endsWith(" : Qt: critical in main"), qPrintable(got[1]));
    }

    void aMessageOfTheWriterItselfGoesToStandardErrorOnly()
    {
        const int before = lines().size();
        custom_print("from the writer");
        // Only the custom_print line arrives; the warning raised inside the writer does not come
        // back to it.
        QCOMPARE(lines().size(), before + 1);
        QVERIFY(!lines().last().contains("raised inside"));
    }
};

QTEST_GUILESS_MAIN(TestQtMessageRelay)
#include "tst_QtMessageRelay.moc"
