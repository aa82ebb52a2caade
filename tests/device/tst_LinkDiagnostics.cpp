// The link's counters and round-trip quantiles, their consistency under concurrent counting, and the
// traffic monitor's bound, switches and file.
#include "device/LinkDiagnostics.h"
#include "device/TrafficMonitor.h"

#include <QtTest>

#include <atomic>
#include <numeric>
#include <thread>

using Failure = LinkDiagnostics::Failure;
using Micros = std::chrono::microseconds;
using Direction = TrafficMonitor::Direction;

// Registers the vector type with Qt's meta-type system so the quantile table below can hold it as
// a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(std::vector<long long>)

namespace {

// Sums every failure kind's count, so that the tests can check that requests equals answers plus
// failures.
std::uint64_t failures(const LinkDiagnostics::Counts &c)
{
    return std::accumulate(c.failures.begin(), c.failures.end(), std::uint64_t{0});
}

// Copies the listed bytes into a vector so the monitor gets the pointer-and-length form that
// record takes.
void record(TrafficMonitor &monitor, Direction direction, std::initializer_list<std::uint8_t> bytes)
{
    const std::vector<std::uint8_t> b(bytes);
    monitor.record(direction, b.data(), static_cast<int>(b.size()));
}

// The frames' sequence numbers in the order framesAfter returns them, so a test can compare which
// frames were kept as one list.
std::vector<std::uint64_t> numbers(const std::vector<TrafficMonitor::Frame> &frames)
{
    std::vector<std::uint64_t> n;
    for (const auto &f : frames)
        n.push_back(f.number);
    return n;
}

} // namespace

class TestLinkDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void roundTripQuantiles_data()
    {
        QTest::addColumn<std::vector<long long>>("samples"); // µs
        QTest::addColumn<double>("q");
        QTest::addColumn<long long>("expected"); // µs; -1: none
        QTest::addColumn<double>("tolerance");   // relative

        // A thousand evenly spaced samples: the median lies near 500 ms and the 99th percentile
        // near 990 ms.
        std::vector<long long> ramp; // 1 ms to 1000 ms
        for (long long ms = 1; ms <= 1000; ++ms)
            ramp.push_back(ms * 1000);
        // A hundred samples with the two slowest at 500 ms: the 99th of a hundred ranked samples
        // is one of them, so p99 reports 500 ms.
        std::vector<long long> tail(98, 2000); // a slow 2 % behind fast answers
        tail.insert(tail.end(), {500000, 500000});
        // Only the hundredth sample is slow, so the 99th ranked sample is still 2 ms.
        std::vector<long long> almost(99, 2000); // a slow 1 %: not above the 99th
        almost.push_back(500000);

        QTest::newRow("none yet") << std::vector<long long>{} << 0.5 << -1LL << 0.0;
        QTest::newRow("one answer is exact") << std::vector<long long>{123457} << 0.99 << 123457LL << 0.0;
        QTest::newRow("below 16 us exact") << std::vector<long long>{3, 5, 7} << 0.5 << 5LL << 0.0;
        QTest::newRow("ramp median") << ramp << 0.5 << 500000LL << 1.0 / 32;
        QTest::newRow("ramp p99") << ramp << 0.99 << 990000LL << 1.0 / 32;
        QTest::newRow("slow 2 % reach p99") << tail << 0.99 << 500000LL << 1.0 / 32;
        QTest::newRow("slow 1 % stay above p99") << almost << 0.99 << 2000LL << 1.0 / 32;
        QTest::newRow("over an hour clamps")
            << std::vector<long long>{10'000'000'000LL} << 0.5 << 10'000'000'000LL << 0.0;
    }

    void roundTripQuantiles()
    {
        QFETCH(std::vector<long long>, samples);
        QFETCH(double, q);
        QFETCH(long long, expected);
        QFETCH(double, tolerance);
        RttHistogram h;
        for (long long us : samples)
            h.add(Micros(us));
        const std::optional<Micros> got = h.quantile(q);
        if (expected < 0) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        // Relative check: with a tolerance of 1/32 the ramp median may lie within 15625 us of
        // 500000; rows with tolerance 0 must match exactly.
        QVERIFY2(std::abs(double(got->count() - expected)) <= tolerance * double(expected),
                 qPrintable(QString("got %1 us, expected %2 us").arg(got->count()).arg(expected)));
    }

    void countsEveryOutcomeAndResets()
    {
        LinkDiagnostics d;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        d.answered(Micros(1000));
        d.answered(Micros(3000));
        d.exception(4, Micros(2000), "Slave device or server failure");
        d.exception(99, Micros(2000), "Invalid exception code");
        d.failed(Failure::Crc, "Invalid CRC");
        d.failed(Failure::Timeout, "Connection timed out");
        d.polled(true);
        d.polled(false);
        d.polled(false);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        LinkDiagnostics::Counts c = d.counts();
        // Six requests: two answers, two exception answers and two failures; polled calls add
        // none.
        QCOMPARE(c.requests, std::uint64_t{6});
        QCOMPARE(c.answers, std::uint64_t{2});
        QCOMPARE(c.failed(Failure::Exception), std::uint64_t{2});
        QCOMPARE(c.exceptions[4], std::uint64_t{1});
        // Code 99 falls outside 1-11 and is counted in slot 0.
        QCOMPARE(c.exceptions[0], std::uint64_t{1}); // a code outside 1-11
        QCOMPARE(c.failed(Failure::Crc), std::uint64_t{1});
        QCOMPARE(c.failed(Failure::Timeout), std::uint64_t{1});
        QCOMPARE(c.failed(Failure::WrongUnit), std::uint64_t{0});
        QCOMPARE(c.requests, c.answers + failures(c));
        QCOMPARE(c.freshPolls, std::uint64_t{1});
        QCOMPARE(c.stalePolls, std::uint64_t{2});
        // Exception answers have a round trip: without them the median would be 1 ms.
        QVERIFY(c.rttMedian && std::abs(c.rttMedian->count() - 2000) <= 2000 / 32);
        QVERIFY(c.lastError);
        // The timeout was recorded after the CRC failure, so it is the last error.
        QCOMPARE(c.lastError->kind, Failure::Timeout);
        QCOMPARE(c.lastError->text, QString("Connection timed out"));
        // The error's time is wall-clock milliseconds, so it must fall between the readings taken
        // before and after the calls.
        QVERIFY(c.lastError->atMsecs >= before && c.lastError->atMsecs <= after);

        // After reset, counts, round-trip samples and the last error are all gone: the median and
        // the last error become empty.
        d.reset();
        c = d.counts();
        QCOMPARE(c.requests, std::uint64_t{0});
        QCOMPARE(failures(c), std::uint64_t{0});
        QCOMPARE(c.exceptions[4], std::uint64_t{0});
        QCOMPARE(c.stalePolls, std::uint64_t{0});
        QVERIFY(!c.rttMedian);
        QVERIFY(!c.lastError);
    }

    // The link counts in the polling thread while the GUI reads: no count is lost and no copy is torn.
    void concurrentCountingStaysConsistent()
    {
        LinkDiagnostics d;
        // Three writers each count 20000 requests, 60000 in all.
        constexpr int Threads = 3;
        constexpr int Each = 20000;
        std::atomic<bool> done{false};
        std::atomic<int> torn{0};
        // Reads copies while the writers count; any copy whose requests differ from answers plus
        // failures was taken part-way through an update and counts as torn.
        std::thread reader([&] {
            while (!done) {
                const LinkDiagnostics::Counts c = d.counts();
                if (c.requests != c.answers + failures(c))
                    ++torn;
            }
        });
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t)
            writers.emplace_back([&d] {
                for (int i = 0; i < Each; ++i) {
                    // Odd i gives an answer and even i a failure, so each kind ends at exactly
                    // half, 30000.
                    if (i % 2)
                        d.answered(Micros(i));
                    else
                        d.failed(Failure::WrongUnit, "Response not from requested slave");
                    // Each request also counts one poll, fresh for odd i, so the two poll counts
                    // sum to every request.
                    d.polled(i % 2);
                }
            });
        for (std::thread &w : writers)
            w.join();
        // Set only after every writer has joined, so the reader's last copies see the final
        // counts.
        done = true;
        reader.join();
        const LinkDiagnostics::Counts c = d.counts();
        QCOMPARE(torn.load(), 0);
        QCOMPARE(c.requests, std::uint64_t{Threads * Each});
        QCOMPARE(c.answers, std::uint64_t{Threads * Each / 2});
        QCOMPARE(c.failed(Failure::WrongUnit), std::uint64_t{Threads * Each / 2});
        QCOMPARE(c.freshPolls + c.stalePolls, std::uint64_t{Threads * Each});
    }

    void monitorKeepsTheLatestFrames()
    {
        // Keeps at most three frames; of five recorded, frames 1 and 2 are dropped.
        TrafficMonitor m(3);
        m.setOpen(true);
        for (std::uint8_t i = 1; i <= 5; ++i)
            record(m, Direction::Sent, {i});
        // Frames numbered above 0, which are all the kept ones; numbering starts at 1.
        const auto kept = m.framesAfter(0);
        QCOMPARE(numbers(kept), (std::vector<std::uint64_t>{3, 4, 5}));
        QCOMPARE(kept.front().bytes, QByteArray("\x03", 1));
        // Only frames numbered above 4, so just frame 5.
        QCOMPARE(numbers(m.framesAfter(4)), std::vector<std::uint64_t>{5});
        QVERIFY(m.framesAfter(5).empty());
        // A reader that fell behind the bound gets what is still kept.
        QCOMPARE(numbers(m.framesAfter(1)), (std::vector<std::uint64_t>{3, 4, 5}));
    }

    void monitorRecordsOnlyWhileOpenAndRunning()
    {
        // A new monitor is closed: frame 1 is recorded while closed, frame 3 while paused and
        // frame 5 after closing, and none of them is kept.
        TrafficMonitor m;
        record(m, Direction::Sent, {1}); // closed
        m.setOpen(true);
        record(m, Direction::Received, {2});
        m.setPaused(true);
        record(m, Direction::Sent, {3});
        m.setPaused(false);
        record(m, Direction::Discarded, {4});
        m.setOpen(false);
        record(m, Direction::Sent, {5});
        const auto kept = m.framesAfter(0);
        QCOMPARE(kept.size(), std::size_t{2});
        QCOMPARE(kept[0].bytes, QByteArray("\x02", 1));
        QCOMPARE(kept[0].direction, Direction::Received);
        QCOMPARE(kept[1].bytes, QByteArray("\x04", 1));
    }

    void monitorSavesALineAFrame()
    {
        TrafficMonitor m;
        m.setOpen(true);
        record(m, Direction::Sent, {0x12, 0x04, 0x00, 0x00, 0x00, 0x64, 0xF2, 0x9D});
        record(m, Direction::Received, {0x12, 0x84, 0x04});
        record(m, Direction::Discarded, {0xAB});
        const auto kept = m.framesAfter(0);
        // One line per frame: a date and a time with microseconds, an arrow for the direction
        // (sent, received, discarded), then the bytes in upper-case hex separated by spaces.
        const QRegularExpression form(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6} (→|←|↯) [0-9A-F ]+$");
        for (const auto &f : kept)
            QVERIFY2(form.match(TrafficMonitor::line(f)).hasMatch(), qPrintable(TrafficMonitor::line(f)));
        QVERIFY(TrafficMonitor::line(kept[0]).endsWith("→ 12 04 00 00 00 64 F2 9D"));
        QVERIFY(TrafficMonitor::line(kept[1]).endsWith("← 12 84 04"));
        QVERIFY(TrafficMonitor::line(kept[2]).endsWith("↯ AB"));

        QTemporaryDir dir;
        const QString path = dir.filePath("traffic.txt");
        QString error;
        // The file must hold exactly the kept frames' lines, in order.
        QVERIFY(m.save(path, error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{TrafficMonitor::line(kept[0]), TrafficMonitor::line(kept[1]),
                                     TrafficMonitor::line(kept[2])}));

        // A folder's path cannot be written as a file: save returns false and fills in error.
        QVERIFY(!m.save(dir.path(), error)); // a folder
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinkDiagnostics)
#include "tst_LinkDiagnostics.moc"
