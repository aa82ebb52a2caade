// Statistics of a small hand-computed report in both formats (the semicolon one split over a
// continuation file), the verdict table, and the file digests against sha256sum.
#include "ReportAnalyzer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Fixtures = QStringLiteral(ONX_REPORT_FIXTURES);
const QString Params = QStringLiteral("[15:15],%1,0b0000000000000001 - 0x0001,0b0000000000000000 - 0x0000,"
                                      "Enabled,10,1,Bexa,v4.0.4b7,Arvo,MNISO");
const QString Header = QStringLiteral("Date (YYYY:MM:DD),Time (hh:mm:ss), CO2,Normalized viscosity,"
                                      "Normalized thermal conductivity,Temperature,Pressure,Time constant,"
                                      "Transfer, Reference conditions,Serial number, ..., \n");

// One validation row at 2026-12-14 10:<minute>:<second> with CO2 = `co2`.
QString row(int second, const QString &co2, const QString &serial = QStringLiteral("0001234"))
{
    const QTime t = QTime(10, 0).addSecs(second);
    return QStringLiteral("2026:12:14,%1,%2,0.95,1.02,20.5,1001.0,3.5,0.25,%3\n")
        .arg(t.toString(QStringLiteral("HH:mm:ss")), co2, Params.arg(serial));
}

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
        QTest::newRow("semicolon with continuation") << Fixtures + "/semicolon/report.csv" << 2;
    }

    // CO2 1..5 one second apart: mean 3, s = sqrt(2.5), slope 1/s = 3600/h.
    // Pressure 1000, 1002, 1000, 1002, 1001: mean 1001, s = 1, slope 0.2/s = 720/h.
    void statistics()
    {
        QFETCH(QString, path);
        QFETCH(int, files);
        const ReportSummary s = ReportAnalyzer({}).analyse(path);

        QCOMPARE(s.files.size(), files);
        QVERIFY(s.validationColumns);
        QCOMPARE(s.rows, 5);
        QCOMPARE(s.malformedRows, 0);
        QCOMPARE(s.values.size(), 7);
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
        QCOMPARE(t->standardDeviation, 0.0);
        QCOMPARE(t->driftPerHour, 0.0);

        QCOMPARE(s.params.value("VeldrinOnxSerialNumber"), QString("0001234"));
        QCOMPARE(s.params.value("FirmwareVersion"), QString("v4.0.4b7"));
        QCOMPARE(s.verdict, Verdict::NotAssessed);
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("referenceKey");
        QTest::addColumn<int>("expectedRows");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("reason"); // -1: none

        QString ten;
        for (int i = 0; i < 10; ++i)
            ten += row(i, QString::number(2.9 + 0.02 * i)); // mean 2.99
        QString oneMissing = ten;
        oneMissing.replace(row(9, "3.08"), row(10, "3.08")); // 1 of 10 missing: not over 10 %
        QString twoMissing = ten;
        twoMissing.replace(row(9, "3.08"), row(11, "3.08")); // 2 of 10 missing
        QString nan = ten;
        nan.replace(row(4, "2.98"), row(4, "nan"));
        QString text = ten;
        text.replace(row(4, "2.98"), row(4, "n/a"));
        QString twoDevices = ten;
        twoDevices.replace(row(9, "3.08"), row(9, "3.08", "0009999"));
        QString cut = ten;
        cut.replace(row(9, "3.08"), row(9, "3.08").section(',', 0, 5) + "\n");

        const int none = -1;
        const auto invalid = int(Verdict::Invalid);
        QTest::newRow("in tolerance") << ten << "CO2" << 0 << int(Verdict::Pass) << none;
        QTest::newRow("out of tolerance")
            << QString(ten).replace(",2.9,", ",1.9,") << "CO2" << 0 << int(Verdict::Fail) << none;
        QTest::newRow("no reference")
            << row(0, "3") + row(1, "3") << "" << 0 << int(Verdict::NotAssessed) << none;
        QTest::newRow("gap of 10 %") << oneMissing << "CO2" << 0 << int(Verdict::Pass) << none;
        QTest::newRow("gaps over 10 %")
            << twoMissing << "CO2" << 0 << invalid << int(InvalidReason::StaleGaps);
        QTest::newRow("NaN row") << nan << "CO2" << 0 << invalid << int(InvalidReason::NaNValues);
        QTest::newRow("text in a value cell")
            << text << "CO2" << 0 << invalid << int(InvalidReason::NaNValues);
        QTest::newRow("enough rows") << ten << "CO2" << 10 << int(Verdict::Pass) << none;
        QTest::newRow("too few rows") << ten << "CO2" << 11 << invalid << int(InvalidReason::TooFewRows);
        QTest::newRow("another device")
            << twoDevices << "CO2" << 0 << invalid << int(InvalidReason::SeveralDevices);
        QTest::newRow("cut row") << cut << "CO2" << 0 << invalid << int(InvalidReason::MalformedRows);
        QTest::newRow("value not recorded")
            << ten << "Hs" << 0 << invalid << int(InvalidReason::ReferenceMissing);
        QTest::newRow("header only") << QString() << "CO2" << 0 << invalid << int(InvalidReason::NoRows);
    }

    void verdicts()
    {
        QFETCH(QString, rows);
        QFETCH(QString, referenceKey);
        QFETCH(int, expectedRows);
        QFETCH(int, verdict);
        QFETCH(int, reason);

        const QString path = write(QString("%1.csv").arg(QTest::currentDataTag()), Header + rows);
        AnalysisOptions options;
        if (!referenceKey.isEmpty())
            options.references << Reference{referenceKey, 3.0, 0.05};
        options.expectedRows = expectedRows;
        const ReportSummary s = ReportAnalyzer(options).analyse(path);

        QCOMPARE(int(s.verdict), verdict);
        if (reason >= 0)
            QVERIFY(s.reasons.contains(InvalidReason(reason)));
        else
            QVERIFY(s.reasons.isEmpty());
    }

    // A report appended to by an earlier run: only the rows from the run's start count.
    void rowsBeforeTheRunAreLeftOut()
    {
        const QString path =
            write("appended.csv", Header + row(0, "9") + row(1, "9") + row(60, "3") + row(61, "3"));
        AnalysisOptions options;
        options.notBefore = QDateTime(QDate(2026, 12, 14), QTime(10, 1, 0), Qt::UTC);
        const ReportSummary s = ReportAnalyzer(options).analyse(path);
        QCOMPARE(s.rows, 2);
        QCOMPARE(valueOf(s, "CO2")->mean, 3.0);
        QCOMPARE(s.missingRows, 0);
    }

    void archivedOrMissingFilesAreInvalid()
    {
        const QString path = write("zipped.csv", Header + row(0, "3"));
        write("zipped_1.zip", "PK");
        const ReportSummary zipped = ReportAnalyzer({}).analyse(path);
        QCOMPARE(zipped.verdict, Verdict::Invalid);
        QVERIFY(zipped.reasons.contains(InvalidReason::Unreadable));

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
            const QByteArray expected = sum.readAllStandardOutput().split(' ').value(0);
            QCOMPARE(f.sha256, expected);
            QCOMPARE(ReportAnalyzer::sha256Of(f.path), expected);
        }
        QVERIFY(s.files[1].path.endsWith("report_1.csv"));
    }
};

QTEST_GUILESS_MAIN(TestReportAnalyzer)
#include "tst_ReportAnalyzer.moc"
