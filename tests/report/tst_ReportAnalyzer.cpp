// Statistics of a small hand-computed report in both formats (the semicolon one split over a
// continuation file), the verdict table, the file digests against sha256sum, progress and cancel, and
// (with ONX_LARGE_FILE_TESTS set) a report over 2 GiB.
#include "report/ReportAnalyzer.h"
#include "report/RunningStatistics.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

// Feeds ReportAnalyzer reports written into the temporary directory from the row and logRow
// helpers, or taken from the fixture tree, and checks the ReportSummary it returns: counts,
// per-value statistics found through valueOf, the verdict and its reasons, file digests.
// AnalysisOptions carries what a test varies: references, expected rows, whether the run reached
// its end, a start time, and the progress and cancel hooks. Data-driven tests write one file per
// row, named after the row's tag, so rows never share a file. RunningStatistics and the static
// decimalsOf and sha256Of are also checked on their own.
const QString Fixtures = QStringLiteral(ONX_REPORT_FIXTURES);
// Parameter columns that follow the values in each validation row; %1 takes the device serial, so
// a row from another device differs only there.
const QString Params = QStringLiteral("[15:15],%1,0b0000000000000001 - 0x0001,0b0000000000000000 - 0x0000,"
                                      "Enabled,10,1,Bexa,v4.0.4b7,Arvo,MNISO");
// Prepended to every report written here; it ends in a newline, so the first row starts on its own
// line.
const QString Header = QStringLiteral("Date (YYYY:MM:DD),Time (hh:mm:ss), CO2,Normalized viscosity,"
                                      "Normalized thermal conductivity,Temperature,Pressure,Time constant,"
                                      "Transfer, Reference conditions,Serial number, ..., \n");

// One validation row at 2026-12-14 10:<minute>:<second> with CO2 = `co2`.
QString row(int second, const QString &co2, const QString &serial = QStringLiteral("0001234"))
{
    // For second 65 the time is 10:01:05.
    const QTime t = QTime(10, 0).addSecs(second);
    // Apart from CO2 the values are fixed: viscosity 0.95, thermal conductivity 1.02, temperature
    // 20.5, pressure 1001.0, time constant 3.5, transfer 0.25.
    return QStringLiteral("2026:12:14,%1,%2,0.95,1.02,20.5,1001.0,3.5,0.25,%3\n")
        .arg(t.toString(QStringLiteral("HH:mm:ss")), co2, Params.arg(serial));
}

// One ordinary log row `second` seconds after 10:00 with Hs 40 and the given unit system and reference
// conditions.
QString logRow(int second, const QString &unit = "1", const QString &conditions = "[15:15]")
{
    // The date is taken from the same QDateTime, so a count of seconds past midnight moves to the
    // next day.
    const QDateTime t = QDateTime(QDate(2026, 12, 14), QTime(10, 0)).addSecs(second);
    // Sixteen values: 40 first, then 1 to 15.
    QStringList values{"40"};
    for (int i = 1; i < 16; ++i)
        values << QString::number(i);
    return QStringLiteral("%1,%2,%3,%4,0001234,s1,s2,Enabled,10,%5,Bexa,v4.0.4b7,Arvo,MNISO\n")
        .arg(t.toString("yyyy:MM:dd"), t.toString("HH:mm:ss"), values.join(','), conditions, unit);
}

// Returns a pointer into s.values, valid only while s lives, or nullptr if no value has that key.
const ValueSummary *valueOf(const ReportSummary &s, const QString &key)
{
    for (const ValueSummary &v : s.values)
        if (v.key == key)
            return &v;
    return nullptr;
}

} // namespace

class TestReportAnalyzer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Writes in the local 8-bit encoding; an empty return means the file could not be opened.
    QString write(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(text.toLocal8Bit());
        return path;
    }

private slots:
    void statistics_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("files");
        QTest::newRow("comma") << Fixtures + "/comma/report.csv" << 1;
        // Both fixtures must give the same statistics; the semicolon one is split over report.csv
        // and a continuation, hence two files.
        QTest::newRow("semicolon with continuation") << Fixtures + "/semicolon/report.csv" << 2;
    }

    // CO2 1..5 one second apart: mean 3, s = sqrt(2.5), slope 1/s = 3600/h.
    // Pressure 1000, 1002, 1000, 1002, 1001: mean 1001, s = 1, slope 0.2/s = 720/h.
    void statistics()
    {
        QFETCH(QString, path);
        QFETCH(int, files);
        // Empty options: no references and no expected row count.
        const ReportSummary s = ReportAnalyzer({}).analyse(path);

        QCOMPARE(s.files.size(), files);
        QVERIFY(s.validationColumns);
        QCOMPARE(s.rows, 5);
        QCOMPARE(s.malformedRows, 0);
        QCOMPARE(s.values.size(), 7);
        // Times are read as UTC.
        QCOMPARE(s.first, QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0), Qt::UTC));
        QCOMPARE(s.last, QDateTime(QDate(2026, 12, 14), QTime(10, 0, 4), Qt::UTC));

        const ValueSummary *co2 = valueOf(s, "CO2");
        QVERIFY(co2);
        QCOMPARE(co2->count, 5);
        QCOMPARE(co2->mean, 3.0);
        QVERIFY(qAbs(co2->standardDeviation - std::sqrt(2.5)) < 1e-12);
        QCOMPARE(co2->min, 1.0);
        QCOMPARE(co2->max, 5.0);
        QVERIFY(qAbs(co2->driftPerHour - 3600.0) < 1e-6);

        const ValueSummary *p = valueOf(s, "Pressure");
        QVERIFY(p);
        QVERIFY(qAbs(p->mean - 1001.0) < 1e-9);
        QVERIFY(qAbs(p->standardDeviation - 1.0) < 1e-12);
        QVERIFY(qAbs(p->driftPerHour - 720.0) < 1e-6);

        const ValueSummary *t = valueOf(s, "Temperature");
        QVERIFY(t);
        // A constant column: spread and drift are exactly zero, with no rounding residue.
        QCOMPARE(t->standardDeviation, 0.0);
        QCOMPARE(t->driftPerHour, 0.0);

        QCOMPARE(s.params.value("VeldrinOnxSerialNumber"), QString("0001234"));
        QCOMPARE(s.params.value("FirmwareVersion"), QString("v4.0.4b7"));
        // Five rows are below the minimum length of a certificate.
        QCOMPARE(s.verdict, Verdict::Invalid);
        QCOMPARE(s.reasons, QList<InvalidReason>{InvalidReason::TooShort});
    }

    // One rule for the certificate of a file and of a run (expected >= 0 only for a run).
    void verdicts_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("referenceKey");
        QTest::addColumn<double>("refValue");
        QTest::addColumn<double>("refTolerance");
        QTest::addColumn<int>("expected"); // -1: a file, not a run
        QTest::addColumn<bool>("reachedEnd");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("reason"); // -1: none

        // seconds builds one row per listed second, all with the same CO2 text.
        const auto seconds = [](const QList<int> &at, const QString &co2 = "3") {
            QString out;
            for (int s : at)
                out += row(s, co2);
            return out;
        };
        // range yields from, from + step, … below to.
        const auto range = [](int from, int to, int step = 1) {
            QList<int> out;
            for (int i = from; i < to; i += step)
                out << i;
            return out;
        };
        QString forty;
        // CO2 rises from 2.960 to 3.038 in steps of 0.002: the mean 2.96 + 0.002 × 19.5 lies 0.001
        // from 3, inside ± 0.05, while fortyOff's 2.9 is 0.1 away.
        for (int i = 0; i < 40; ++i)
            forty += row(i, QString::number(2.96 + 0.002 * i)); // mean 2.999
        const QString fortyOff = seconds(range(0, 40), "2.9");

        const int none = -1;
        const int pass = int(Verdict::Pass);
        const int invalid = int(Verdict::Invalid);
        // file fixes CO2 3 ± 0.05, no expected count and a finished run: the settings of a
        // certificate for a single file.
        const auto file = [&](const char *tag, const QString &rows, int verdict, int reason) {
            QTest::newRow(tag) << rows << "CO2" << 3.0 << 0.05 << -1 << true << verdict << reason;
        };
        file("in tolerance", forty, pass, none);
        file("out of tolerance", fortyOff, int(Verdict::Fail), none);
        QTest::newRow("no reference")
            << forty << "" << 0.0 << 0.0 << -1 << true << int(Verdict::NotAssessed) << none;
        // Rows at 0–35 and 40–43: 40 rows spanning 0 to 43 s with seconds 36–39 missing, which
        // still passes; in the next row 0–34 and 40–44 leave five missing, which is StaleGaps.
        file("4 of 40 missing: 10 %", seconds(range(0, 36) + QList<int>{40, 41, 42, 43}), pass, none);
        file("5 of 40 missing", seconds(range(0, 35) + QList<int>{40, 41, 42, 43, 44}), invalid,
             int(InvalidReason::StaleGaps));
        // 40 rows, one every 2 s: half the seconds of the span are missing.
        file("every other second", seconds(range(0, 80, 2)), invalid, int(InvalidReason::StaleGaps));
        file("two rows an hour apart", seconds({5, 3605}), invalid, int(InvalidReason::StaleGaps));
        // Rows at 0–59 and 121–150: 90 rows over 151 s.
        file("61 of 151 s missing", seconds(range(0, 60) + range(121, 151)), invalid,
             int(InvalidReason::StaleGaps));
        // Second 19 appears twice and still passes; every stamp doubled, or time stepping back
        // from 19 to 10, is TimeNotRising.
        file("one repeated time stamp", seconds(range(0, 20) + range(19, 40)), pass, none);
        QList<int> twice;
        for (int i = 0; i < 20; ++i)
            twice << i << i;
        file("every time stamp twice", seconds(twice), invalid, int(InvalidReason::TimeNotRising));
        file("time going back", seconds(range(0, 20) + range(10, 30)), invalid,
             int(InvalidReason::TimeNotRising));
        // 29 rows is TooShort and 30 passes, so 30 rows is the least accepted.
        file("one row", seconds({0}), invalid, int(InvalidReason::TooShort));
        file("29 rows", seconds(range(0, 29)), invalid, int(InvalidReason::TooShort));
        file("30 rows", seconds(range(0, 30)), pass, none);
        // Row 4's CO2 is 2.96 + 0.008 = 2.968, so replacing that row's text swaps in the same row
        // with nan or n/a as CO2.
        file("NaN row", QString(forty).replace(row(4, "2.968"), row(4, "nan")), invalid,
             int(InvalidReason::NaNValues));
        file("text in a value cell", QString(forty).replace(row(4, "2.968"), row(4, "n/a")), invalid,
             int(InvalidReason::NaNValues));
        // A 41st row from serial 0009999.
        file("another device", forty + row(40, "3", "0009999"), invalid, int(InvalidReason::SeveralDevices));
        // section keeps fields 0 to 5, date to temperature, and drops the newline, which is added
        // back: a cut row.
        file("cut row", forty + row(40, "3").section(',', 0, 5) + "\n", invalid,
             int(InvalidReason::MalformedRows));
        file("header only", QString(), invalid, int(InvalidReason::NoRows));
        // Hs is not among the validation columns, so its reference cannot be assessed.
        QTest::newRow("value not recorded")
            << forty << "Hs" << 3.0 << 0.05 << -1 << true << invalid << int(InvalidReason::ReferenceMissing);
        // 1.21 against 1.2 ± 0.01 lies on the boundary and passes; 1.211 misses it by 0.001 and
        // fails.
        QTest::newRow("tolerance met exactly")
            << seconds(range(0, 40), "1.21") << "CO2" << 1.2 << 0.01 << -1 << true << pass << none;
        QTest::newRow("tolerance missed by a digit") << seconds(range(0, 40), "1.211") << "CO2" << 1.2 << 0.01
                                                     << -1 << true << int(Verdict::Fail) << none;
        // Runs: 40 expected and recorded passes; 41 expected is TooFewRows, 0 is NothingExpected,
        // and a run that did not reach its end is RunIncomplete even with all its rows.
        QTest::newRow("run with its rows") << forty << "CO2" << 3.0 << 0.05 << 40 << true << pass << none;
        QTest::newRow("run short of its timeline")
            << forty << "CO2" << 3.0 << 0.05 << 41 << true << invalid << int(InvalidReason::TooFewRows);
        QTest::newRow("run that expected nothing")
            << forty << "CO2" << 3.0 << 0.05 << 0 << true << invalid << int(InvalidReason::NothingExpected);
        QTest::newRow("run cut short")
            << forty << "CO2" << 3.0 << 0.05 << 40 << false << invalid << int(InvalidReason::RunIncomplete);
    }

    void verdicts()
    {
        QFETCH(QString, rows);
        QFETCH(QString, referenceKey);
        QFETCH(double, refValue);
        QFETCH(double, refTolerance);
        QFETCH(int, expected);
        QFETCH(bool, reachedEnd);
        QFETCH(int, verdict);
        QFETCH(int, reason);

        // The row's tag names the file, so each row writes its own report.
        const QString path = write(QString("%1.csv").arg(QTest::currentDataTag()), Header + rows);
        AnalysisOptions options;
        if (!referenceKey.isEmpty())
            options.references << Reference{referenceKey, refValue, refTolerance};
        // -1 leaves expectedRows at its default, which the file rows rely on.
        if (expected >= 0)
            options.expectedRows = expected;
        options.runReachedEnd = reachedEnd;
        const ReportSummary s = ReportAnalyzer(options).analyse(path);

        QCOMPARE(int(s.verdict), verdict);
        // Other reasons may accompany the expected one; with none expected the list must be empty.
        if (reason >= 0)
            QVERIFY(s.reasons.contains(InvalidReason(reason)));
        else
            QVERIFY(s.reasons.isEmpty());
    }

    // Ordinary logs: the interval is the granularity the rows lie on, and their settings must not change.
    void ordinaryLogs_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("reason"); // -1: none
        // minutes writes one row per minute from `from` to `to` − 1.
        const auto minutes = [](int from, int to, const QString &unit = "1",
                                const QString &cond = "[15:15]") {
            QString out;
            for (int m = from; m < to; ++m)
                out += logRow(m * 60, unit, cond);
            return out;
        };
        QTest::newRow("60 s log") << minutes(0, 40) << 60 << -1;
        // Minutes 0–299 and 331–630: 600 rows with a 32-minute step between 299 and 331, 31 minute
        // rows missing.
        QTest::newRow("600 rows at 60 s, one 31-minute hole")
            << minutes(0, 300) + minutes(331, 631) << 60 << int(InvalidReason::StaleGaps);
        // An immediately invoked lambda: 40 rows 900 s apart.
        QTest::newRow("15-minute log") << [] {
            QString out;
            for (int q = 0; q < 40; ++q)
                out += logRow(q * 900);
            return out;
        }() << 900 << -1;
        // From row 20 on, the unit code becomes 2; in the next row the reference conditions become
        // [0:0] instead.
        QTest::newRow("unit system changes")
            << minutes(0, 20) + minutes(20, 40, "2") << 60 << int(InvalidReason::SettingsChanged);
        QTest::newRow("reference conditions change")
            << minutes(0, 20) + minutes(20, 40, "1", "[0:0]") << 60 << int(InvalidReason::SettingsChanged);
    }

    void ordinaryLogs()
    {
        QFETCH(QString, rows);
        QFETCH(int, interval);
        QFETCH(int, reason);
        const QString path = write(QString("%1.csv").arg(QTest::currentDataTag()), Header + rows);
        AnalysisOptions options;
        // logRow's first value is 40, so Hs at 40 ± 1 passes while the settings stay the same.
        options.references << Reference{"Hs", 40.0, 1.0};
        const ReportSummary s = ReportAnalyzer(options).analyse(path);
        // The rows have no validation columns, although the same Header is prepended as for
        // validation reports.
        QVERIFY(!s.validationColumns);
        QCOMPARE(s.intervalSeconds, interval);
        if (reason < 0) {
            QCOMPARE(s.verdict, Verdict::Pass);
            return;
        }
        QCOMPARE(s.verdict, Verdict::Invalid);
        QVERIFY(s.reasons.contains(InvalidReason(reason)));
        if (reason == int(InvalidReason::SettingsChanged))
            QVERIFY(s.values.isEmpty()); // never averaged across settings
    }

    // A first row far off the rest, then a heating value that moves in its seventh digit: mean and spread
    // against a two-pass computation in long double.
    void outlierFirstRowKeepsStatisticsAccurate()
    {
        // Row 0 is 0, far from the rest; the others are 40000, 40000.001 or 40000.002 in turn.
        const auto value = [](int i) { return i == 0 ? 0.0 : 40000.0 + 0.001 * (i % 3); };
        const int n = 100000;
        RunningStatistics s;
        long double sum = 0;
        for (int i = 0; i < n; ++i) {
            // Time in hours, one row a second.
            s.add(i / 3600.0, value(i));
            sum += value(i);
        }
        // Reference mean and sample deviation (n − 1) in long double, two passes, against which
        // the one-pass accumulator is measured. The outlier dominates: the mean is about 39999.6
        // and sd about 40000 / √100000 ≈ 126.
        const long double mean = sum / n;
        long double squares = 0;
        for (int i = 0; i < n; ++i)
            squares += (value(i) - mean) * (value(i) - mean);
        const double sd = double(std::sqrt(squares / (n - 1)));
        QVERIFY(qAbs(s.mean() - double(mean)) < 1e-9);
        QVERIFY2(qAbs(s.standardDeviation() - sd) / sd < 1e-10,
                 qPrintable(QString::number(s.standardDeviation() - sd)));
        QCOMPARE(s.min(), 0.0);
        // Min is the outlier; max is 40000 + 0.001 × 2.
        QCOMPARE(s.max(), 40000.002);
    }

    void decimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        // Digits after the point or comma; with an exponent, the decimals of the plain number:
        // 1.5e-05 is 0.000015, six, and 1.5e+03 is 1500, none.
        QTest::newRow("point") << "1.210" << 3;
        QTest::newRow("comma") << "1,5" << 1;
        QTest::newRow("whole") << "12" << 0;
        QTest::newRow("exponent") << "1.5e-05" << 6;
        QTest::newRow("large exponent") << "1.5e+03" << 0;
    }

    void decimals()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QCOMPARE(ReportAnalyzer::decimalsOf(text), decimals);
    }

    // A report appended to by an earlier run: only the rows from the run's start count.
    void rowsBeforeTheRunAreLeftOut()
    {
        // CO2 9 at 10:00:00 and :01, then 3 at 10:01:00 and :01.
        const QString path =
            write("appended.csv", Header + row(0, "9") + row(1, "9") + row(60, "3") + row(61, "3"));
        AnalysisOptions options;
        // A row at exactly the start time, 10:01:00 UTC, is kept.
        options.notBefore = QDateTime(QDate(2026, 12, 14), QTime(10, 1, 0), Qt::UTC);
        const ReportSummary s = ReportAnalyzer(options).analyse(path);
        QCOMPARE(s.rows, 2);
        QCOMPARE(valueOf(s, "CO2")->mean, 3.0);
        // The minute before the start is not counted as a gap.
        QCOMPARE(s.missingRows, 0);
    }

    void archivedOrMissingFilesAreInvalid()
    {
        const QString path = write("zipped.csv", Header + row(0, "3"));
        // A file named like a continuation of zipped.csv but archived; its presence makes the
        // report Unreadable.
        write("zipped_1.zip", "PK");
        const ReportSummary zipped = ReportAnalyzer({}).analyse(path);
        QCOMPARE(zipped.verdict, Verdict::Invalid);
        QVERIFY(zipped.reasons.contains(InvalidReason::Unreadable));

        // A report that does not exist gets the same reason.
        const ReportSummary missing = ReportAnalyzer({}).analyse(dir.filePath("absent.csv"));
        QCOMPARE(missing.verdict, Verdict::Invalid);
        QVERIFY(missing.reasons.contains(InvalidReason::Unreadable));
    }

    void digestsEqualSha256sum()
    {
        const ReportSummary s = ReportAnalyzer({}).analyse(Fixtures + "/semicolon/report.csv");
        QCOMPARE(s.files.size(), 2);
        for (const FileDigest &f : s.files) {
            QProcess sum;
            sum.start("sha256sum", {f.path});
            QVERIFY(sum.waitForFinished(30000));
            // sha256sum's first field is the lowercase hex digest, compared as bytes with
            // FileDigest::sha256 and with sha256Of.
            const QByteArray expected = sum.readAllStandardOutput().split(' ').value(0);
            QCOMPARE(f.sha256, expected);
            QCOMPARE(ReportAnalyzer::sha256Of(f.path), expected);
        }
        // The continuation comes second, after report.csv.
        QVERIFY(s.files[1].path.endsWith("report_1.csv"));
    }

    // Progress rises to 100 over a report of several blocks; a cancel stops the reading within a block,
    // and the cut-off report is Invalid without a digest (it is not the file's).
    void progressAndCancel()
    {
        QString text = Header;
        for (int i = 0; i < 30000; ++i) // about 3 MiB
            text += row(i, "3");
        const QString path = write("long.csv", text);

        QList<int> percents;
        AnalysisOptions whole;
        // Each progress call is recorded; there must be at least three, never falling, ending at
        // 100.
        whole.progress = [&percents](int p) { percents << p; };
        const ReportSummary all = ReportAnalyzer(whole).analyse(path);
        QCOMPARE(all.rows, 30000);
        QVERIFY(percents.size() >= 3);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(percents.last(), 100);

        // The progress callback raises the flag on its first call, so reading stops at the next
        // check after that.
        std::atomic<bool> cancel{false};
        AnalysisOptions stopped;
        stopped.cancel = &cancel;
        stopped.progress = [&cancel](int) { cancel = true; };
        const ReportSummary part = ReportAnalyzer(stopped).analyse(path);
        QVERIFY(part.rows > 0 && part.rows < all.rows);
        QCOMPARE(part.verdict, Verdict::Invalid);
        QVERIFY(part.reasons.contains(InvalidReason::Cancelled));
        // The one file is listed, but its digest stays empty since it was not read to the end.
        QCOMPARE(part.files.size(), 1);
        QVERIFY(part.files[0].sha256.isEmpty());
    }

    // Rows, a hole of zeros past 2 GiB (one overlong line), rows again: all rows are read, the digest is
    // that of the whole file. Reads and hashes 2.2 GB, so it runs only when asked for.
    void reportOver2GiB()
    {
        if (!qEnvironmentVariableIsSet("ONX_LARGE_FILE_TESTS"))
            QSKIP("reads 2.2 GB; set ONX_LARGE_FILE_TESTS to run it");
        const QString path = dir.filePath("huge.csv");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QString head = Header;
            for (int i = 0; i < 20; ++i)
                head += row(i, "3");
            f.write(head.toLocal8Bit());
            // Seeking to 2200 MiB (2 306 867 200 bytes) and writing there leaves zeros in between,
            // past the 2 GiB (2 147 483 648 bytes) that the size check below requires.
            QVERIFY(f.seek(qint64(2200) << 20)); // a sparse hole: no disk space
            // The newline ends the zeros as one line, the single malformed row, and starts the
            // tail rows on their own lines.
            QString tail = QStringLiteral("\n");
            for (int i = 20; i < 40; ++i)
                tail += row(i, "5");
            f.write(tail.toLocal8Bit());
        }
        QVERIFY(QFileInfo(path).size() > (qint64(2) << 30));
        const ReportSummary s = ReportAnalyzer({}).analyse(path);
        QCOMPARE(s.rows, 40);
        QCOMPARE(s.last, QDateTime(QDate(2026, 12, 14), QTime(10, 0, 39), Qt::UTC));
        // 20 rows of 3 and 20 of 5: mean 4.
        QCOMPARE(valueOf(s, "CO2")->mean, 4.0);
        QCOMPARE(s.malformedRows, 1); // the hole
        QProcess sum;
        sum.start("sha256sum", {path});
        // Five minutes for hashing 2.2 GB.
        QVERIFY(sum.waitForFinished(300000));
        QCOMPARE(s.files.value(0).sha256, sum.readAllStandardOutput().split(' ').value(0));
    }
};

// Creates only a QCoreApplication; no GUI object is made for these tests.
QTEST_GUILESS_MAIN(TestReportAnalyzer)
#include "tst_ReportAnalyzer.moc"
