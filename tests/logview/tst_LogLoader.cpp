// The viewer's loader and export on files written through the logger's own formatter: both separator
// formats, the three kinds of file, continuation files, gaps, unit changes and decimation.
#include "logview/LogCsvExport.h"
#include "logview/LogLoader.h"
#include "tests/support/GeneratedLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Fixed UTC start shared by most tests. Expected `origin` and `last` values are its epoch seconds
// plus row offsets, so with a 1 s step row n sits at secondsOf(Start) + n.
const QDateTime Start(QDate(2026, 3, 7), QTime(9, 59, 0), Qt::UTC);

// Whole seconds since the epoch, the unit of LogIndex::origin and last. Tests compare these as
// qint64 and cast them to double for envelope and valueAt positions.
qint64 secondsOf(const QDateTime &t)
{
    return t.toSecsSinceEpoch();
}

// The spans between two spans that a line does not join.
int gapsIn(const std::vector<LogIndex::Span> &spans)
{
    // Counts each span after the first whose `joined` flag is false. The first span has nothing
    // before it, so it is never counted, and an empty or one-span vector gives 0.
    int gaps = 0;
    for (std::size_t i = 1; i < spans.size(); ++i)
        gaps += spans[i].joined ? 0 : 1;
    return gaps;
}

} // namespace

// Each slot writes its own log through GeneratedLog into the shared temporary directory, reads it
// back with LogLoader::load and checks the resulting LogIndex. Because the directory is shared,
// every test and every data row uses a distinct file name.
class tst_LogLoader : public QObject
{
    Q_OBJECT

private slots:
    void readsEachKindInEitherFormat_data();
    void readsEachKindInEitherFormat();
    void joinsContinuationFiles();
    void gapsAreNotJoined_data();
    void gapsAreNotJoined();
    void decimatesToBoundedBuckets();
    void unitChangeSplitsTheSeries();
    void skipsHeadersAndMalformedRows();
    void exportsSpreadsheetCsv();

private:
    // One temporary directory for the whole test object, removed with it. Files from earlier slots
    // are still present when later slots run.
    QTemporaryDir dir;
};

// `key` and `unit` pick the series. `column` is the per-column offset added to each written value,
// with -1 meaning it is looked up from the layout. `scale` is the factor from written to read
// value. Example for pressure: (15 + 15) * 0.01 = 0.3.
void tst_LogLoader::readsEachKindInEitherFormat_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("scale");
    using K = GeneratedLog::Kind;
    QTest::newRow("log, comma") << int(K::Ordinary) << true << "Hs" << 0 << QString("MJ/m³") << 1.0;
    QTest::newRow("log, semicolon") << int(K::Ordinary) << false << "Density" << 4 << QString("kg/m³") << 1.0;
    QTest::newRow("log pressure in mbar")
        << int(K::Ordinary) << true << "Pressure" << 15 << QString("mbar") << 0.01;
    QTest::newRow("report, comma") << int(K::Validation) << true << "Temperature" << 3 << QString("°C")
                                   << 1.0;
    QTest::newRow("report, semicolon") << int(K::Validation) << false << "Transfer" << 6 << QString() << 1.0;
    QTest::newRow("raw, semicolon") << int(K::Raw) << false << "normTau" << -1 << QString() << 1.0;
}

void tst_LogLoader::readsEachKindInEitherFormat()
{
    QFETCH(int, kind);
    QFETCH(bool, comma);
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, unit);
    QFETCH(double, scale);
    // Kind and separator are both in the name, so each data row writes a file of its own.
    const QString path = dir.filePath(QStringLiteral("kind%1_%2.csv").arg(kind).arg(comma));
    {
        // The inner scope ends the writer's lifetime before the loader opens the file.
        GeneratedLog log(path, GeneratedLog::Kind(kind), comma);
        // Writes 50 rows one second apart from Start, starting at 12.5 and rising 0.25 per row.
        // The last row is therefore at Start + 49, which is what `index.last` is checked against.
        log.rows(Start, 50, 1, 12.5, 0.25);
    }
    const LogIndex index = LogLoader::load(path);
    QCOMPARE(index.rows, qint64(50));
    QCOMPARE(index.skippedRows, qint64(0));
    QCOMPARE(index.origin, secondsOf(Start));
    QCOMPARE(index.last, secondsOf(Start) + 49);
    // Fifty one-second rows are expected to load undecimated, one second per bucket.
    QCOMPARE(index.bucketSeconds, qint64(1));
    const int s = index.seriesOf(key, unit);
    QVERIFY2(s >= 0, qPrintable(key + " in " + unit));
    // Raw files have no fixed column for the key. The generator's offset is then the key's
    // position in the loaded layout.
    if (column < 0)
        column = index.layout.keys().indexOf(key);
    // Row 10 holds 12.5 + 10 * 0.25 + column, read back through the cursor.
    const auto at = index.valueAt(s, double(secondsOf(Start) + 10));
    QVERIFY(at);
    // Row 10 is 15 + column before scaling. Density in column 4 gives 19, and Pressure in column
    // 15 at 0.01 gives 0.3. The expectation is narrowed to float to match the stored precision.
    QCOMPARE(double(at->min), float((15.0 + column) * scale));
    // The bucket holds a single row, so its minimum and maximum are the same value.
    QCOMPARE(at->max, at->min);
}

// The fourth GeneratedLog argument makes the writer continue into numbered files. The test needs
// at least family_3.csv to exist before it goes on.
void tst_LogLoader::joinsContinuationFiles()
{
    const QString path = dir.filePath(QStringLiteral("family.csv"));
    {
        GeneratedLog log(path, GeneratedLog::Kind::Ordinary, false, 4000);
        log.rows(Start, 200, 1, 100.0, 1.0);
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("family_3.csv"))));
    // A copy of a continuation under a .zip name must be counted once as archived while the row
    // total stays 200. So its rows are not added a second time.
    QFile::copy(dir.filePath(QStringLiteral("family_3.csv")), dir.filePath(QStringLiteral("family_9.zip")));
    const LogIndex index = LogLoader::load(path);
    QVERIFY(index.files.size() > 3);
    QCOMPARE(index.archivedFiles, 1);
    QCOMPARE(index.rows, qint64(200));
    const int hs = index.seriesOf(QStringLiteral("Hs"), QStringLiteral("MJ/m³"));
    // One line across every file boundary, from the first row to the last.
    const auto spans = index.envelope(hs, double(secondsOf(Start)), double(secondsOf(Start) + 199), 400);
    QCOMPARE(int(spans.size()), 200);
    QCOMPARE(gapsIn(spans), 0);
    QCOMPARE(spans.front().min, 100.0f);
    QCOMPARE(spans.back().max, 299.0f);
}

void tst_LogLoader::gapsAreNotJoined_data()
{
    // `hole` is the distance in seconds from the last row before the gap to the first row after
    // it. A hole of twice the step means one lost row.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("hole");
    QTest::addColumn<int>("expectedInterval");
    QTest::newRow("1 s log, 1 row lost") << 1 << 2 << 1;
    QTest::newRow("1 s log, 2 min outage") << 1 << 121 << 1;
    QTest::newRow("60 s log, 1 row lost") << 60 << 120 << 60;
    QTest::newRow("900 s log, 1 h outage") << 900 << 4500 << 900;
}

void tst_LogLoader::gapsAreNotJoined()
{
    QFETCH(int, step);
    QFETCH(int, hole);
    QFETCH(int, expectedInterval);
    const QString path = dir.filePath(QStringLiteral("gap%1_%2.csv").arg(step).arg(hole));
    const QDateTime from(QDate(2026, 3, 7), QTime(10, 0, 0), Qt::UTC);
    QDateTime resume;
    {
        GeneratedLog log(path, GeneratedLog::Kind::Ordinary, true);
        const QDateTime end = log.rows(from, 20, step, 1.0);
        // `rows` returns the time one step after its last row, so `resume` lies `hole` seconds
        // after that row. Example: step 60, hole 120 puts resume 120 s after the last row, and one
        // 60 s row is missing.
        resume = end.addSecs(hole - step);
        log.rows(resume, 20, step, 2.0);
    }
    const LogIndex index = LogLoader::load(path);
    // The detected interval must stay at the step even when the outage is many steps long, as in
    // the 900 s log with a 4500 s hole.
    QCOMPARE(index.intervalSeconds, expectedInterval);
    const int co2 = index.seriesOf(QStringLiteral("CO2"), QStringLiteral("mol %"));
    QVERIFY(co2 >= 0);
    // Wide and narrow views alike: one break, right where the rows resume.
    for (const int pixels : {10, 5000}) {
        const auto spans = index.envelope(co2, double(index.origin), double(index.last), pixels);
        QCOMPARE(gapsIn(spans), 1);
        // gapsIn just proved there is exactly one unjoined span after the first, so `broken` is
        // never end() here.
        const auto broken =
            std::find_if(spans.begin() + 1, spans.end(), [](const auto &s) { return !s.joined; });
        QCOMPARE(broken->seconds, double(secondsOf(resume)));
    }
    // The cursor finds nothing inside a hole of several rows.
    if (hole >= 3 * expectedInterval)
        QVERIFY(!index.valueAt(co2, double(secondsOf(resume) - hole / 2)));
}

// 1000 one-second rows with maxBuckets 100 must give 10 s buckets and exactly 100 of them.
void tst_LogLoader::decimatesToBoundedBuckets()
{
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    {
        GeneratedLog log(path, GeneratedLog::Kind::Validation, true);
        // A ramp up and down again: each bucket's extremes are known.
        const QDateTime top = log.rows(Start, 500, 1, 0.0, 1.0);
        // The second ramp starts at 500 at the time `top`, one second after the first ramp's last
        // row (499), and falls by 1 to end at 1.
        log.rows(top, 500, 1, 500.0, -1.0);
    }
    LogLoadOptions options;
    options.maxBuckets = 100;
    int lastPercent = -1;
    // Captures only the latest report; the load is expected to finish on 100.
    options.progress = [&](int p) { lastPercent = p; };
    const LogIndex index = LogLoader::load(path, options);
    QCOMPARE(index.rows, qint64(1000));
    QCOMPARE(index.bucketSeconds, qint64(10));
    QCOMPARE(index.bucketCount(), 100);
    QCOMPARE(lastPercent, 100);
    const int co2 = index.seriesOf(QStringLiteral("CO2"), QStringLiteral("mol %"));
    // Ten pixel columns of ten buckets each: every column holds the true extremes of its rows.
    const auto spans = index.envelope(co2, double(index.origin), double(index.origin + 1000), 10);
    QCOMPARE(int(spans.size()), 10);
    QCOMPARE(gapsIn(spans), 0);
    QCOMPARE(spans[0].min, 0.0f);
    QCOMPARE(spans[0].max, 99.0f);
    QCOMPARE(spans[4].max, 499.0f);
    QCOMPARE(spans[5].max, 500.0f);
    QCOMPARE(spans[5].min, 401.0f);
    QCOMPARE(spans[9].min, 1.0f);
    // Zoomed in past one bucket a pixel, each bucket is its own span with its own range.
    const auto close = index.envelope(co2, double(index.origin + 100), double(index.origin + 120), 400);
    QCOMPARE(close[1].min, 100.0f);
    QCOMPARE(close[1].max, 109.0f);
    // A view panned far beyond the file, here to the year 2100, draws and reads nothing there.
    const double farAway = 4102444800.0;
    QVERIFY(index.envelope(co2, farAway, farAway + 3600, 100).empty());
    // Times far before the epoch must also yield no spans and no cursor value.
    QVERIFY(index.envelope(co2, -farAway, -farAway + 3600, 100).empty());
    QVERIFY(!index.valueAt(co2, farAway));
    QVERIFY(!index.valueAt(co2, -farAway));
}

void tst_LogLoader::unitChangeSplitsTheSeries()
{
    const QString path = dir.filePath(QStringLiteral("units.csv"));
    QDateTime change;
    {
        GeneratedLog log(path, GeneratedLog::Kind::Ordinary, true);
        // The last argument is the unit code, 1 then 2. Step 0 keeps Hs constant at 40 before the
        // change and 11 after it. `change` is the first time of the second block.
        change = log.rows(Start, 30, 1, 40.0, 0.0, 1);
        log.rows(change, 30, 1, 11.0, 0.0, 2);
    }
    const LogIndex index = LogLoader::load(path);
    const int mj = index.seriesOf(QStringLiteral("Hs"), QStringLiteral("MJ/m³"));
    const int kwh = index.seriesOf(QStringLiteral("Hs"), QStringLiteral("KWh/m³"));
    QVERIFY(mj >= 0 && kwh >= 0 && mj != kwh);
    const double from = double(index.origin);
    const double to = double(index.last);
    // 1000 pixels over 59 s gives one span per row. Each unit's series holds only its own 30 rows.
    const auto before = index.envelope(mj, from, to, 1000);
    const auto after = index.envelope(kwh, from, to, 1000);
    QCOMPARE(int(before.size()), 30);
    QCOMPARE(int(after.size()), 30);
    QCOMPARE(after.front().seconds, double(secondsOf(change)));
    QCOMPARE(after.front().min, 11.0f);
    // A value without a unit is the same series on both sides of the change.
    const int rd = index.seriesOf(QStringLiteral("RelativeDensity"), QString());
    // With no unit, the 30 rows on each side form one 60-row series, and asking for it with a unit
    // finds nothing.
    QCOMPARE(int(index.envelope(rd, from, to, 1000).size()), 60);
    QCOMPARE(index.seriesOf(QStringLiteral("RelativeDensity"), QStringLiteral("MJ/m³")), -1);
}

void tst_LogLoader::skipsHeadersAndMalformedRows()
{
    const QString path = dir.filePath(QStringLiteral("odd.csv"));
    {
        GeneratedLog log(path, GeneratedLog::Kind::Ordinary, true);
        log.rows(Start, 5, 1, 1.0);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // The totals below expect one more row, three skipped lines and the CRLF-ended 09:59:10 line
    // as the last time. A trailing carriage return must not spoil that row.
    file.write("2026:03:07,09:59:05,1.0,2.0\n"   // cut short
               "2026:03:07,09:59:06,not,a,row\n" // also short
               "2026:02:30,09:59:07\n"           // no such day
               "2026:03:07,09:58:00" +           // before the first row
               QByteArray(",1").repeated(27) +
               "\n" + //
               "2026:03:07,09:59:10" + QByteArray(",3").repeated(27) + "\r\n");
    file.close();
    const LogIndex index = LogLoader::load(path);
    QCOMPARE(index.rows, qint64(6));
    QCOMPARE(index.skippedRows, qint64(3));
    QCOMPARE(index.last, secondsOf(Start) + 10);
    // A file that does not exist loads as an empty index, not as an error.
    QVERIFY(LogLoader::load(dir.filePath(QStringLiteral("missing.csv"))).empty());
}

void tst_LogLoader::exportsSpreadsheetCsv()
{
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    {
        GeneratedLog log(path, GeneratedLog::Kind::Ordinary, false);
        // Constant Hs values, 40.5 under unit 1 for four rows and then 11.25 under unit 2, in
        // semicolon format.
        const QDateTime change = log.rows(Start, 4, 1, 40.5, 0.0, 1);
        log.rows(change, 4, 1, 11.25, 0.0, 2);
    }
    const LogIndex index = LogLoader::load(path);
    const int pressure = index.layout.keys().indexOf(QStringLiteral("Pressure"));
    // Each column is source column, unit and title. Hs appears once per unit, so a row fills only
    // the column whose unit was active at that time.
    const QList<LogCsvExport::Column> columns{
        {0, QStringLiteral("MJ/m³"), QStringLiteral("Hs")},
        {0, QStringLiteral("KWh/m³"), QStringLiteral("Hs")},
        {pressure, QStringLiteral("mbar"), QStringLiteral("=Pressure")}};
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    // The range origin+2 to origin+5 is inclusive, giving four rows.
    QVERIFY(LogCsvExport::write(path, target, index.layout, columns, index.origin + 2, index.origin + 5,
                                QStringLiteral("Date and time"), &error));
    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = out.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("\xEF\xBB\xBF"
                                        "Date and time,Hs (MJ/m³),Hs (KWh/m³),'=Pressure (mbar)\r"));
    // Pressure is (40.5 + 15) * 0.01 = 0.555. At origin+4 the unit has changed, so the first Hs
    // column is empty and Pressure is (11.25 + 15) * 0.01 = 0.2625.
    QCOMPARE(lines.value(1), QByteArray("2026-03-07T09:59:02,40.5,,0.555\r"));
    QCOMPARE(lines.value(3), QByteArray("2026-03-07T09:59:04,,11.25,0.2625\r"));
    QCOMPARE(lines.size(), 6); // four rows in range and the end of the last line
    // A target in a missing directory makes write return false and fill `error`.
    QVERIFY(!LogCsvExport::write(path, dir.filePath(QStringLiteral("no/such/dir/x.csv")), index.layout,
                                 columns, 0, 0, QString(), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_LogLoader)
#include "tst_LogLoader.moc"
