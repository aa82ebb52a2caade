// onx-report certify: exit codes, what goes to standard output and to standard error, and the JSON.
#include "catalogue/Language.h"
#include "report/ReportTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Column header written above the data rows of every generated file.
const QString Header = QStringLiteral("Date (YYYY:MM:DD),Time (hh:mm:ss), CO2, ..., \n");

// Validation rows at the given seconds after 10:00 with CO2 = `co2`.
QString rows(int count, int step, const QString &co2)
{
    // Each row gets the time 10:00 plus i*step seconds and the given CO2 value. For example,
    // rows(60, 2, "3") gives 10:00:00, 10:00:02 and so on up to 10:01:58, with every odd second
    // absent. rows(60, 1, "3") gives one unbroken minute.
    QString out = Header;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("2026:12:14,%1,%2,0.95,1.02,20.5,1001.0,3.5,0.25,[15:15],0001234,s1,s2,Enabled,"
                              "10,1,Bexa,v4.0.4b7,Arvo,MNISO\n")
                   .arg(QTime(10, 0).addSecs(i * step).toString("HH:mm:ss"), co2);
    return out;
}

} // namespace

// Runs ReportTool in-process on CSV files written into a temporary directory. What the tool prints
// to each stream is captured into strings so the tests can inspect it.
class TestReportTool : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns the absolute path, which the tests pass on as a command-line file. Truncate makes a
    // rewrite of the same name replace the earlier content. If the file cannot be opened, an empty
    // string is returned and then handed to the tool as a file name.
    QString write(const QString &name, const QString &text)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(text.toUtf8());
        return f.fileName();
    }

    // args is taken by value, so prepending the program name, which fills the argv[0] slot ahead
    // of the command, leaves the caller's list untouched. Both streams write straight into the
    // caller's strings.
    int run(QStringList args, QString *out, QString *err)
    {
        QTextStream o(out), e(err);
        ReportTool tool(Language::instance(), o, e);
        args.prepend("onx-report");
        return tool.run(args);
    }

private slots:
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args"); // "%every", "%good" stand for the report files
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        // The expected codes are 0 pass, 1 fail, 2 usage error, 3 invalid, 4 not assessed and 5
        // output not writable.
        QTest::newRow("every other second missing")
            << QStringList{"certify", "%every", "--ref", "CO2=3:0.1"} << 3 << "INVALID"
            << "";
        QTest::newRow("pass") << QStringList{"certify", "%good", "--ref", "CO2=3:0.1"} << 0 << "PASS"
                              << "";
        QTest::newRow("fail") << QStringList{"certify", "%good", "--ref", "CO2=2:0.1"} << 1 << "FAIL"
                              << "";
        QTest::newRow("not assessed") << QStringList{"certify", "%good"} << 4 << "NOT ASSESSED"
                                      << "";
        // One file that alone would give 4 and one that gives 3: the whole run ends with 3 and
        // prints INVALID.
        QTest::newRow("gravest of two") << QStringList{"certify", "%good", "%every"} << 3 << "INVALID"
                                        << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: onx-report certify"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "onx-report "
                                 << "";
        QTest::newRow("no command") << QStringList{"%good"} << 2 << ""
                                    << "certify";
        QTest::newRow("no file") << QStringList{"certify"} << 2 << ""
                                 << "no FILE";
        QTest::newRow("bad reference") << QStringList{"certify", "%good", "--ref", "CO2=3"} << 2 << ""
                                       << "KEY=VALUE:TOLERANCE";
        QTest::newRow("negative tolerance") << QStringList{"certify", "%good", "--ref", "CO2=3:-1"} << 2 << ""
                                            << "--ref";
        QTest::newRow("unknown option") << QStringList{"certify", "%good", "--fast"} << 2 << ""
                                        << "--fast";
        QTest::newRow("--out with two files")
            << QStringList{"certify", "%good", "%every", "--out", "x.pdf"} << 2 << ""
            << "single FILE";
        // The verdict is still printed before the unwritable output path is reported on standard
        // error with code 5.
        QTest::newRow("unwritable --out")
            << QStringList{"certify", "%good", "--out", "/nonexistent-dir/x.pdf"} << 5 << "NOT ASSESSED"
            << "nonexistent-dir";
    }

    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        // Both files are rewritten for every data row. every.csv samples every two seconds and
        // good.csv every second.
        const QString every = write("every.csv", rows(60, 2, "3"));
        const QString good = write("good.csv", rows(60, 1, "3"));
        // The placeholders become real paths, so every row can name its files without knowing the
        // temporary directory.
        args.replaceInStrings("%every", every).replaceInStrings("%good", good);
        QString out, err;
        QCOMPARE(run(args, &out, &err), code);
        QVERIFY2(out.contains(stdoutHas), qPrintable(out));
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
        // Usage errors must leave standard output empty and speak only on standard error.
        if (code == 2)
            QVERIFY(out.isEmpty());
    }

    // The report missing every other second says why, and the JSON carries the digest and the PDF.
    void jsonSaysWhy()
    {
        const QString every = write("every-json.csv", rows(60, 2, "3"));
        QString out, err;
        // With --json, standard output holds a JSON array with one object per file.
        QCOMPARE(run({"certify", every, "--json", "--operator", "Test Operator"}, &out, &err), 3);
        const QJsonArray results = QJsonDocument::fromJson(out.toUtf8()).array();
        QCOMPARE(results.size(), 1);
        const QJsonObject r = results[0].toObject();
        QCOMPARE(r["verdict"].toString(), QString("INVALID"));
        // The 60 rows span 0 to 118 s. At a one-second interval that needs 119 rows, so 59 are
        // missing.
        QCOMPARE(r["missingRows"].toInt(), 59);
        QCOMPARE(r["intervalSeconds"].toInt(), 1);
        QVERIFY(r["reasons"].toArray()[0].toString().contains("59 missing rows"));
        // A SHA-256 digest written as hex is 64 characters long.
        QCOMPARE(r["files"].toArray()[0].toObject()["sha256"].toString().size(), 64);
        // A certificate PDF is produced even for an INVALID report. The size check only shows that
        // the file has real content.
        QVERIFY(QFileInfo(r["certificate"].toString()).size() > 1000);
    }
};

QTEST_MAIN(TestReportTool)
#include "tst_ReportTool.moc"
