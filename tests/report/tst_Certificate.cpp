// The certificate PDF of the fixture report in each language: its text (through pdftotext) against a
// golden text, no word or figure broken across lines, its file name, and a serial that must not steer
// the path; the units and names it prints for the report's values and codes.
#include "catalogue/Language.h"
#include "certificate/CertificateAssembler.h"
#include "certificate/CertificateDocument.h"
#include "certificate/CertificateWriter.h"
#include "certificate/ParameterText.h"
#include "report/ReportAnalyzer.h"
#include "version/BuildVersion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the certificate pipeline end to end and in pieces. writeReport stretches the fixture report
// to 40 timed rows, fixtureData analyses it into a CertificateData with fixed references and
// device fields, and CertificateWriter turns that into a PDF whose text pdftotext extracts for
// checking. Smaller tests call ParameterText, CertificateDocument, CertificateAssembler and
// CertificateWriter::pathFor directly. The Language singleton is shared state: each test may set
// current_language, and cleanup puts it back to 1 afterwards. Reports and PDFs of most tests go
// into the one temporary directory, so a test that expects a fixed file name removes the previous
// row's file first.
const QString Fixtures = QStringLiteral(ONX_REPORT_FIXTURES);
const QString Golden = QStringLiteral(ONX_REPORT_GOLDEN);

// The golden texts hold "@VERSION@" where the certificate names the release, which changes with every build.
QString normalized(const QString &text)
{
    // simplified() turns every run of whitespace, line breaks included, into one space, so the
    // comparison is of words in order and not of where pdftotext wrapped them; both sides go
    // through it, so a hand-edited golden file with the placeholder still matches.
    return text.simplified().replace(BuildVersion::text(), QStringLiteral("@VERSION@"));
}

// The words of a PDF that reach into its right margin (15 mm, where printing is clipped), from
// pdftotext's bounding boxes.
QStringList wordsOffThePage(const QString &pdf)
{
    QProcess boxes;
    // -bbox makes pdftotext write an HTML page with one <word> element per word and its box in
    // points; "-" sends it to standard output.
    boxes.start("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    // A run that fails or hangs past 60 s returns a one-element list, so the caller's isEmpty
    // check fails with this text instead of passing on an empty list.
    if (!boxes.waitForFinished(60000) || boxes.exitCode() != 0)
        return {"<pdftotext -bbox failed>"};
    const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\""));
    const QRegularExpression word(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" "
                                                 "xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    // Right limit in points: 15 mm is 15 / 25.4 × 72 ≈ 42.52 pt, plus 0.5 pt of slack; for a page
    // 595.28 pt wide, a word whose xMax passes 553.26 is off. Only the first page's width is read,
    // and it is used for every page.
    const double right = page.match(html).captured(1).toDouble() - 15 / 25.4 * 72 + 0.5;
    QStringList off;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (right <= 0 || m.captured(1).toDouble() > right)
            off << m.captured(2);
    }
    return off;
}

QString readText(const QString &path)
{
    QFile f(path);
    // A missing golden file becomes a marker naming its path, so the final comparison fails and
    // shows which file to create, for example with ONX_UPDATE_GOLDEN set.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing %1>").arg(path);
}

} // namespace

// QtTest runs each private slot as a test; a slot with a _data twin runs once per data row.
class TestCertificate : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    // One temporary directory for the whole test object, removed with it; reports and PDFs of most
    // tests share it.
    QTemporaryDir dir;

    // Analyses the report with CO2 3 ± 0.1 and pressure 1000 ± 0.25 as references and 40 expected
    // rows, the count writeReport produces, then fills the remaining fields with fixed values; the
    // optional pointer hands back the analyser's verdict.
    CertificateData fixtureData(const QString &report, Verdict *verdict = nullptr)
    {
        AnalysisOptions options;
        options.references << Reference{"CO2", 3.0, 0.1} << Reference{"Pressure", 1000.0, 0.25};
        options.expectedRows = 40;
        CertificateData d;
        d.summary = ReportAnalyzer(options).analyse(report);
        if (verdict)
            *verdict = d.summary.verdict;
        // Serial, firmware and hardware come from the report's parameter columns; goldenText's
        // expected file name 0001234_… relies on the fixture's serial.
        d.serial = d.summary.params.value("VeldrinOnxSerialNumber");
        d.boardSerial = "B-77";
        d.firmware = d.summary.params.value("FirmwareVersion");
        d.hardware = d.summary.params.value("VeldrinOnxHardwareModel");
        // Each configuration key is paired with its value from the report's parameters, in this
        // order.
        for (const char *key :
             {"Unit", "ReferenceConditions", "CorrelativeModel", "MNModel", "ModbusMovingAverage"})
            d.configuration << qMakePair(QString(key), d.summary.params.value(key));
        d.code4mA = "800";
        d.code20mA = "4020";
        d.zeroSpan = {{"ZeroedCO2", true}, {"SpannedCO2", false}};
        d.operatorName = "Test Operator";
        // Issued 2026-12-14 11:05:00, which becomes the 20261214-110500 part of the PDF's name.
        d.issued = QDateTime(QDate(2026, 12, 14), QTime(11, 5));
        return d;
    }

    // The fixture's header and rows repeated to 40 rows, one a second from 10:00:00: long enough for a
    // certificate, with the fixture's means.
    QString writeReport()
    {
        QFile in(Fixtures + "/comma/report.csv");
        if (!in.open(QIODevice::ReadOnly))
            return {};
        // The first line is the header; SkipEmptyParts drops the empty piece after the last
        // newline.
        QStringList lines = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
        QString text = lines.takeFirst() + '\n';
        // Row i is fixture row i modulo the number of fixture rows, with its second field, the
        // time, set to 10:00:00 + i s while the regex keeps the first field, the date. With five
        // fixture rows, row 7 is fixture row 2 stamped 10:00:07, and each row appears eight times,
        // so the means stay the fixture's.
        for (int i = 0; i < 40; ++i)
            text += QString(lines[i % lines.size()])
                        .replace(QRegularExpression("^([^,]*),[^,]*"),
                                 "\\1," + QTime(10, 0).addSecs(i).toString("HH:mm:ss")) +
                    '\n';
        // Returns the path, or an empty string if the file could not be opened or nothing was
        // written, which goldenText's QVERIFY catches.
        const QString target = dir.filePath("report.csv");
        QFile out(target);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text.toUtf8()) > 0
                   ? target
                   : QString();
    }

private slots:
    // Language is one process-wide instance; resetting it to 1 after each test keeps the English
    // strings that invalidRunSaysWhy checks valid whatever ran before.
    void cleanup() { language.current_language = 1; }

    // The numbers are Language indices; the tags en, de and zh also name the golden files through
    // currentDataTag.
    void goldenText_data()
    {
        QTest::addColumn<int>("lang");
        QTest::newRow("en") << 1;
        QTest::newRow("de") << 2;
        QTest::newRow("zh") << 3;
    }

    // CO2 passes (mean 3 against 3 ± 0.1); pressure fails (1001 against 1000 ± 0.25): overall FAIL.
    void goldenText()
    {
        QFETCH(int, lang);
        language.current_language = lang;
        const QString report = writeReport();
        QVERIFY(!report.isEmpty());
        // Starts at Invalid, so a fixtureData that never set it fails the comparison below.
        Verdict verdict = Verdict::Invalid;
        const CertificateData data = fixtureData(report, &verdict);
        QCOMPARE(verdict, Verdict::Fail);

        // Every row writes the same name into the shared directory; without removing the previous
        // row's PDF the writer would add a _2 suffix and the path comparison would fail.
        QFile::remove(dir.filePath("0001234_20261214-110500_certificate.pdf"));
        QString error;
        // On success the error stays empty and the returned path lies in the report's directory,
        // named serial_yyyyMMdd-HHmmss_certificate.pdf.
        const QString pdf = CertificateWriter::write(report, data, language, &error);
        QCOMPARE(error, QString());
        QCOMPARE(pdf, dir.filePath("0001234_20261214-110500_certificate.pdf"));

        QProcess toText;
        // Plain text in reading order, without boxes, is what the golden file holds.
        toText.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        QVERIFY2(toText.waitForFinished(60000), "pdftotext did not finish");
        QCOMPARE(toText.exitCode(), 0);
        const QString text = QString::fromUtf8(toText.readAllStandardOutput());
        // The digest copied out of the PDF is the one sha256sum prints: no ligature, no break.
        QProcess sum;
        sum.start("sha256sum", {report});
        QVERIFY(sum.waitForFinished(30000));
        // sha256sum prints the hex digest, a space and the file name; the first field is the
        // 64-character digest.
        const QString digest = QString::fromLatin1(sum.readAllStandardOutput().split(' ').value(0));
        QCOMPARE(digest.size(), 64);
        QVERIFY2(text.contains(digest), qPrintable(text));
        // No cell breaks a figure ("0." / "905822") or a verdict word ("PAS" / "S").
        const QRegularExpression brokenNumber(QStringLiteral("(^|\\s)-?\\d+[.,]$"),
                                              QRegularExpression::MultilineOption);
        QVERIFY2(!brokenNumber.match(text).hasMatch(), qPrintable(brokenNumber.match(text).captured()));
        // Each verdict word must end a line whole; the fixture yields one passing and one failing
        // value, so both words appear.
        QVERIFY(text.contains(language.translate("CertPass") + "\n"));
        QVERIFY(text.contains(language.translate("CertFail") + "\n"));
        // Nor a word of a heading, value name or setting ("Standarda" / "bweichung", "BESTAN" / "DEN").
        const QString flat = text.simplified();
        for (const char *key : {"CertValue", "CertUnit", "CertCount", "CertMean", "CertStdDev", "CertDrift",
                                "CertReference", "CertDeviation", "CertResult", "CertNormalizedViscosity",
                                "CertNormalizedThermalConductivity", "CertTimeConstant", "Temperature",
                                "Pressure", "CertFail", "CertUnitSystem", "ReferenceConditions", "MNModel"})
            for (const QString &word : language.translate(key).split(' ', Qt::SkipEmptyParts))
                QVERIFY2(flat.contains(word), qPrintable(QString(key) + ": " + word));
        // Every figure with its unit, the codes by their names, reference and tolerance to the
        // tolerance's decimals.
        for (const QString &shown :
             {QString("Pa"), QString("mol %"), QString("°C"), QString("MJ/m³, mbar, kg/m³, °C"),
              QString("15°C/15°C, 1013.25 mbar"), QString("ISO/TR 22302"), language.translate("Enabled"),
              QString(lang == 2 ? "1000,00 ± 0,25" : "1000.00 ± 0.25")})
            QVERIFY2(flat.contains(shown), qPrintable(shown));
        // Any word past the right margin of the PDF just written is listed in the failure message.
        const QStringList off = wordsOffThePage(pdf);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(' ')));
        const QString goldenPath = Golden + QString("/certificate_%1.txt").arg(QTest::currentDataTag());
        // With ONX_UPDATE_GOLDEN set the current output becomes the golden text, version replaced
        // by the placeholder, so the final comparison passes by construction while every check
        // above still applies.
        if (qEnvironmentVariableIsSet("ONX_UPDATE_GOLDEN")) {
            QFile out(goldenPath);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(QString(text).replace(BuildVersion::text(), QStringLiteral("@VERSION@")).toUtf8());
        }
        QCOMPARE(normalized(text), normalized(readText(goldenPath)));
    }

    void parameterNames_data()
    {
        // Each row: a parameter key, the cell text the report logged, the language to show it in,
        // and the text expected.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("name");
        QTest::newRow("unit system") << "Unit"
                                     << "2" << 1 << "KWh/m³, mbar, kg/m³, °C";
        // Code 9 is no known unit system and is shown as logged.
        QTest::newRow("unknown unit code") << "Unit"
                                           << "9" << 1 << "9";
        QTest::newRow("reference conditions") << "ReferenceConditions"
                                              << "[15:15]" << 2 << "15°C/15°C, 1013.25 mbar";
        // The cell uses a decimal comma, [60:14,696], yet English shows 14.696 with a point.
        QTest::newRow("conditions, semicolon format") << "ReferenceConditions"
                                                      << "[60:14,696]" << 1 << "60°F/14.696 psi";
        // A value logged in one language is shown in the current one, in either direction.
        QTest::newRow("logged in German") << "ModbusMovingAverage"
                                          << "Aktiviert" << 1 << "Enabled";
        QTest::newRow("logged in English") << "4-20mAMovingAverage"
                                           << "Hourly" << 2 << "Stündlich";
        QTest::newRow("methane number model") << "MNModel"
                                              << "MNEN 16726:2015" << 3 << "EN 16726:2015";
        // Language 3 is the zh row of goldenText.
        QTest::newRow("analog parameter") << "4-20mAOutputParameter"
                                          << "Druck" << 3 << "压力";
        QTest::newRow("model of an edition") << "CorrelativeModel"
                                             << "Cirn CM21" << 1 << "Cirn CM21";
        // A cell that is not a known value, or a key that is not translated such as
        // ModbusMovingAverageCount, comes back unchanged, so Enabled stays Enabled even in German.
        QTest::newRow("not a name") << "ModbusMovingAverage"
                                    << "sometimes" << 1 << "sometimes";
        QTest::newRow("plain column") << "ModbusMovingAverageCount"
                                      << "Enabled" << 2 << "Enabled";
    }

    void parameterNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, cell);
        QFETCH(int, lang);
        QFETCH(QString, name);
        language.current_language = lang;
        // ParameterText is built per call on the current language.
        QCOMPARE(ParameterText(language).valueOf(key, cell), name);
    }

    void units_data()
    {
        // unitOf is static and takes the report's unit-system code; a key without a unit, or code
        // 0, gives an empty string.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("unitCode");
        QTest::addColumn<QString>("unit");
        QTest::newRow("pressure, metric") << "Pressure" << 1 << "Pa"; // as the device reports it
        QTest::newRow("pressure, imperial") << "Pressure" << 3 << "psi";
        QTest::newRow("heating value") << "Hs" << 2 << "KWh/m³";
        QTest::newRow("density") << "Density" << 4 << "lb/scf";
        QTest::newRow("temperature") << "Temperature" << 3 << "°F";
        QTest::newRow("gas fraction") << "CO2" << 1 << "mol %";
        QTest::newRow("without unit") << "Transfer" << 1 << "";
        QTest::newRow("unknown system") << "Hs" << 0 << "";
    }

    void units()
    {
        QFETCH(QString, key);
        QFETCH(int, unitCode);
        QFETCH(QString, unit);
        QCOMPARE(ParameterText::unitOf(key, unitCode), unit);
    }

    // Figures as a real run logs them (a 32-bit value with up to 16 digits, pressure in Pa) in German,
    // the widest headings: no column is pushed off the paper.
    void figuresStayOnThePaper()
    {
        // Set directly; cleanup restores it.
        language.current_language = 2;
        // The header names only the first columns, up to an ellipsis; the rows carry the full set
        // of fields.
        QString text = QStringLiteral("Date (YYYY:MM:DD),Time (hh:mm:ss), CO2, ..., \n");
        // Row i has CO2 1.<i%10>519855260849 and pressure 10<i%10>496.546875: for i = 3 that is
        // 1.3519855260849 and 103496.546875, six integer digits in Pa with the float's full
        // decimals.
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("2026:12:15,%1,1.%2519855260849,0.9916406273841858,0.9745117425918579,"
                                   "21.59145164489746,10%3496.546875,2.75,0.9819999933242798,[0:0],1234567,"
                                   "s1,s2,Disabled,10,2,Arvo,v4.0.4b7,Arvo,MNEN 16726:2015\n")
                        .arg(QTime(22, 0).addSecs(i).toString("HH:mm:ss"))
                        .arg(i % 10)
                        .arg(i % 10);
        const QString report = dir.filePath("wide.csv");
        QFile out(report);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        AnalysisOptions options;
        options.references << Reference{"CO2", 1.2, 0.1};
        CertificateData data;
        data.summary = ReportAnalyzer(options).analyse(report);
        // Only summary and issued are set; every device field stays empty.
        data.issued = QDateTime(QDate(2026, 12, 15), QTime(22, 30));
        QFile pdf(dir.filePath("wide.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // render returns the PDF bytes without choosing a file name, so the test saves them
        // itself.
        pdf.write(CertificateWriter::render(data, language));
        pdf.close();
        const QStringList off = wordsOffThePage(pdf.fileName());
        QVERIFY2(off.isEmpty(), qPrintable(off.join(' ')));
    }

    void invalidRunSaysWhy()
    {
        const QString report = dir.filePath("short.csv");
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(report);
        QVERIFY(QFile::copy(Fixtures + "/comma/report.csv", report));
        // fixtureData fills the device fields; its summary is then replaced by one analysed
        // against 1200 expected rows, while the fixture has five.
        CertificateData data = fixtureData(report);
        AnalysisOptions options;
        options.expectedRows = 1200;
        data.summary = ReportAnalyzer(options).analyse(report);
        // Checks the HTML directly, without a PDF; the English strings rely on cleanup having set
        // language 1.
        const QString html = CertificateDocument(data, language).html();
        QVERIFY(html.contains("Overall verdict: INVALID"));
        QVERIFY(html.contains("5 rows recorded, 1200 expected."));
        QVERIFY(!html.contains("<b>PASS")); // not even for CO2, which lies within its tolerance
    }

    // A name that is taken gets a suffix; a PDF that cannot be written is an error, not a path.
    void neverOverwritesAndReportsFailures()
    {
        // A directory of its own, so names written by other tests cannot collide with the ones
        // expected here.
        QTemporaryDir here;
        // The report itself is never created; only its directory and the data decide the PDF's
        // path.
        const QString report = here.filePath("report.csv");
        CertificateData data;
        data.serial = "0001234";
        // The seconds, 07, appear in the name as 110507.
        data.issued = QDateTime(QDate(2026, 12, 14), QTime(11, 5, 7));
        QString error;
        const QString first = CertificateWriter::write(report, data, language, &error);
        QCOMPARE(first, here.filePath("0001234_20261214-110507_certificate.pdf"));
        // Same data, same second: the name is taken, so _2 is put before .pdf.
        const QString second = CertificateWriter::write(report, data, language, &error);
        QCOMPARE(second, here.filePath("0001234_20261214-110507_certificate_2.pdf"));
        // More than 1000 bytes: a rendered document, not an empty file.
        QVERIFY(QFileInfo(first).size() > 1000);

        // With the existing first PDF passed as the last argument, write returns an empty path and
        // an error naming that file.
        QVERIFY(CertificateWriter::write(report, data, language, &error, first).isEmpty());
        QVERIFY(error.contains(first));
        error.clear();
        // A report in a directory that does not exist gives an empty path and an error naming that
        // directory.
        QVERIFY(
            CertificateWriter::write(here.filePath("absent/report.csv"), data, language, &error).isEmpty());
        QVERIFY(error.contains("absent"));
    }

    void deviceFieldsOnlyFromTheSameDevice_data()
    {
        // An empty serial stands for no device connected, and assemble then gets a null device.
        QTest::addColumn<QString>("deviceSerial"); // empty: logged out
        QTest::addColumn<bool>("taken");
        QTest::newRow("same device") << "0001234" << true;
        QTest::newRow("another device") << "0009999" << false;
        QTest::newRow("logged out") << "" << false;
    }

    void deviceFieldsOnlyFromTheSameDevice()
    {
        QFETCH(QString, deviceSerial);
        QFETCH(bool, taken);
        const ReportSummary summary = ReportAnalyzer({}).analyse(Fixtures + "/comma/report.csv");
        const RecordPtr device = RecordBuilder()
                                     .add("VeldrinOnxSerialNumber", deviceSerial)
                                     .add("OnxBoardSerial", QString("4711"))
                                     .add("4mACalibrationCounter", qint64(655))
                                     .add("20mACalibrationCounter", qint64(3276))
                                     .add("4-20mAOutputParameter", QString("Hs"))
                                     .build();
        // Four flags; the zeroSpan list holds one entry per flag when the device is taken.
        const ZeroSpanFlags flags{true, false, false, true};
        const CertificateData d =
            CertificateAssembler::assemble(summary, deviceSerial.isEmpty() ? nullptr : device.get(), &flags,
                                           "  Test Operator ", QDateTime());
        QCOMPARE(d.serial, QString("0001234")); // the report's own device, always
        QCOMPARE(d.firmware, QString("v4.0.4b7"));
        QCOMPARE(d.operatorName, QString("Test Operator"));
        // Board serial, calibration counters, zero/span flags and the analog output setting come
        // only from a device whose serial equals the report's 0001234; otherwise they stay empty.
        QCOMPARE(d.boardSerial, taken ? QString("4711") : QString());
        QCOMPARE(d.code4mA, taken ? QString("655") : QString());
        QCOMPARE(d.code20mA, taken ? QString("3276") : QString());
        QCOMPARE(d.zeroSpan.size(), taken ? 4 : 0);
        QCOMPARE(d.configuration.contains(qMakePair(QString("4-20mAOutputParameter"), QString("Hs"))), taken);
        // Settings from the report itself are kept in every case.
        QVERIFY(d.configuration.contains(qMakePair(QString("ReferenceConditions"), QString("[15:15]"))));
    }

    void serialCannotSteerThePath_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "0001234"
                               << "0001234_20261214-110500_certificate.pdf";
        QTest::newRow("unknown") << ""
                                 << "unknown_20261214-110500_certificate.pdf";
        // A serial with path separators is not used at all: the name falls back to unknown, as for
        // an empty serial, and the PDF stays in the report's directory.
        QTest::newRow("path") << "../../etc/x"
                              << "unknown_20261214-110500_certificate.pdf";
    }

    void serialCannotSteerThePath()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        CertificateData data;
        data.serial = serial;
        data.issued = QDateTime(QDate(2026, 12, 14), QTime(11, 5, 0));
        // pathFor only computes the path; nothing is written, so /data/run need not exist.
        QCOMPARE(CertificateWriter::pathFor("/data/run/report.csv", data), "/data/run/" + name);
    }
};

QTEST_MAIN(TestCertificate)
#include "tst_Certificate.moc"
