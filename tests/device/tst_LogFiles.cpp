// Log cells, rows and headers in both formats, averaging windows, continuation files and rows kept
// queued while a file cannot be written.
#include "Defines.h"
#include "Language.h"
#include "LogFileChooser.h"
#include "LogFormatter.h"
#include "MeasurementLogger.h"
#include "NumberText.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString("<missing %1>").arg(path);
    return QString::fromLocal8Bit(f.readAll());
}

QStringList lines(const QString &path)
{
    return readFile(path).split('\n', Qt::SkipEmptyParts);
}

void makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

double single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

Records sampleRecords(double hs, double normTau = 1.5)
{
    RecordBuilder data;
    for (const QString &key : Defines::outputValues) {
        if (key == "O2" || key == "H2S")
            data.add(key, qint64(-1));
        else
            data.add(key, key == "Hs" ? hs : 1.0);
    }
    Records r;
    r.DataDict = data.build();
    r.ParamDict = RecordBuilder()
                      .add("ReferenceConditions", QString("[60:14.696]"))
                      .add("ViscositySensorID", qint64(12))
                      .add("VeldrinOnxSerialNumber", QString("0001234"))
                      .add("Status1Register", QString("0b0000000000000001 - 0x0001"))
                      .add("Status2Register", QString("0b0000000000000000 - 0x0000"))
                      .add("ModbusMovingAverage", QString("Enabled"))
                      .add("ModbusMovingAverageCount", qint64(10))
                      .add("CorrelativeModel", QString("Bexa"))
                      .add("Unit", qint64(1))
                      .add("FirmwareVersion", QString("v4.0.4b7"))
                      .add("VeldrinOnxHardwareModel", QString("Arvo"))
                      .add("MNModel", QString("MNISO"))
                      .build();
    RecordBuilder raw;
    for (const QString &key : Defines::velRawValues)
        raw.add(key, key == "normTau" ? normTau : 2.5);
    r.VELRawDict = raw.build();
    return r;
}

} // namespace

class TestLogFiles : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();

    LogSettings settingsFor(const QString &file, int granularity = 1, bool comma = true)
    {
        LogSettings s;
        s.fileName = file;
        s.comma = comma;
        s.granularity = granularity;
        s.logging = true;
        s.identityOk = true;
        return s;
    }

private slots:
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("general6");

        QTest::newRow("single 12.7") << single(12.7) << "12.699999809265137"
                                     << "12.7";
        QTest::newRow("single 14.696") << single(14.696) << "14.696000099182129"
                                       << "14.696";
        QTest::newRow("single 0.1") << single(0.1) << "0.10000000149011612"
                                    << "0.1";
        QTest::newRow("whole real") << -1.0 << "-1.0"
                                    << "-1";
        QTest::newRow("zero") << 0.0 << "0.0"
                              << "0";
        QTest::newRow("15") << 15.0 << "15.0"
                            << "15";
        QTest::newRow("small") << 0.0001 << "0.0001"
                               << "0.0001";
        QTest::newRow("smaller") << 0.00001 << "1e-05"
                                 << "1e-05";
        QTest::newRow("large") << 1e15 << "1000000000000000.0"
                               << "1e+15";
        QTest::newRow("larger") << 1e16 << "1e+16"
                                << "1e+16";
        QTest::newRow("many digits") << 1234567.0 << "1234567.0"
                                     << "1.23457e+06";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan"
                             << "nan";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-inf"
                              << "-inf";
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, shortest);
        QFETCH(QString, general6);
        QCOMPARE(NumberText::shortest(value), shortest);
        QCOMPARE(NumberText::general6(value), general6);
        if (std::isfinite(value))
            QCOMPARE(shortest.toDouble(), value);
    }

    void rowsInBothFormats()
    {
        const Records r = sampleRecords(12.5);
        const QString comma =
            LogFormatter::mainRow(*r.DataDict, *r.ParamDict, "2024:03:07", "09:05:03", true, false);
        QCOMPARE(comma, "2024:03:07,09:05:03,12.5,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0,-1,-1,1.0,1.0,"
                        "[60:14.696],0001234,0b0000000000000001 - 0x0001,0b0000000000000000 - 0x0000,"
                        "Enabled,10,1,Bexa,v4.0.4b7,Arvo,MNISO\n");
        const QString semicolon =
            LogFormatter::mainRow(*r.DataDict, *r.ParamDict, "2024:03:07", "09:05:03", false, false);
        QVERIFY(semicolon.startsWith("2024:03:07;09:05:03;12,5;1,0;"));
        QVERIFY(semicolon.contains(";[60:14,696];"));
        QVERIFY(semicolon.contains(";v4.0.4b7;"));
        QCOMPARE(semicolon.count(';'), 2 + 16 + 11 - 1);

        LogFormatter f(language);
        const QString header = f.mainHeader(false, false);
        QVERIFY(header.startsWith(language.translate("LogTimeFormatComma").replace(',', ';') + "; "));
        QVERIFY(header.endsWith("; \n"));
        QVERIFY(!header.contains(','));
        QVERIFY(f.mainHeader(true, true).contains(language.translate("OutputValueStringCommaValidation")));
    }

    void validationRowsAndSkip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("val.csv");
        MeasurementLogger logger(language);
        LogSettings s = settingsFor(file);
        s.validation = true;
        RecordBuilder data;
        for (const QString &key : Defines::outputValuesVal)
            data.add(key, 2.0);
        Records r = sampleRecords(1.0);
        r.DataDict = data.build();
        for (int i = 0; i < 7; ++i)
            logger.step(r, "2024:03:07", QString("10:00:0%1").arg(i), s);
        QStringList rows = lines(file);
        QCOMPARE(rows.size(), 3); // header, then the sixth and seventh pass
        QVERIFY(rows[1].startsWith("2024:03:07,10:00:05,2.0,2.0,2.0,2.0,2.0,2.0,2.0,[60"));

        s.validation = false;
        logger.step(r, "2024:03:07", "10:00:07", s);
        s.validation = true;
        logger.step(r, "2024:03:07", "10:00:08", s);
        QCOMPARE(lines(file).size(), 4); // the normal row; the count starts again
    }

    void rowDue_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("granularity");
        QTest::addColumn<bool>("due");

        QTest::newRow("1 s") << "10:17:33" << 1 << true;
        QTest::newRow("60 s on the minute") << "10:17:00" << 60 << true;
        QTest::newRow("60 s off the minute") << "10:17:01" << 60 << false;
        QTest::newRow("900 s at 15") << "10:15:00" << 900 << true;
        QTest::newRow("900 s at 00") << "11:00:00" << 900 << true;
        QTest::newRow("900 s at 20") << "10:20:00" << 900 << false;
        QTest::newRow("120 s at odd minute") << "10:03:00" << 120 << false;
        QTest::newRow("3600 s on the hour") << "10:00:00" << 3600 << true;
        QTest::newRow("3600 s at 30") << "10:30:00" << 3600 << false;
        QTest::newRow("unknown granularity") << "10:00:00" << 7 << false;
    }

    void rowDue()
    {
        QFETCH(QString, time);
        QFETCH(int, granularity);
        QFETCH(bool, due);
        QCOMPARE(MeasurementLogger::rowDue(time, granularity), due);
    }

    void averagingWindow()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("avg.csv");
        MeasurementLogger logger(language);
        const LogSettings s = settingsFor(file, 60);
        logger.step(sampleRecords(10.0), "2024:03:07", "10:00:58", s);
        logger.step(sampleRecords(20.0), "2024:03:07", "10:00:59", s);
        logger.step(sampleRecords(60.0), "2024:03:07", "10:01:00", s);
        logger.step(sampleRecords(99.0), "2024:03:07", "10:01:01", s);
        QStringList rows = lines(file);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[1].startsWith("2024:03:07,10:01:00,30.0,1.0,"));
        QVERIFY(rows[1].contains(",-1.0,-1.0,")); // O2 and H2S averaged as reals

        logger.step(sampleRecords(1.0), "2024:03:07", "10:02:00", s);
        QVERIFY(lines(file).last().startsWith("2024:03:07,10:02:00,50.0,"));

        LogSettings off = s;
        off.logging = false;
        logger.step(sampleRecords(1000.0), "2024:03:07", "10:02:30", off); // resets the average
        logger.step(sampleRecords(4.0), "2024:03:07", "10:03:00", s);
        QVERIFY(lines(file).last().startsWith("2024:03:07,10:03:00,4.0,"));
    }

    void rawCompanion()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("data.csv");
        MeasurementLogger logger(language);
        logger.step(sampleRecords(1.0, 0.0), "2024:03:07", "10:00:00", settingsFor(file));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(dir.filePath("data.VELRaw.csv")));

        logger.step(sampleRecords(1.0, 3.25), "2024:03:07", "10:00:01", settingsFor(file, 1, false));
        const QStringList raw = lines(dir.filePath("data.VELRaw.csv"));
        QCOMPARE(raw.size(), 2);
        QVERIFY(raw[0].startsWith(language.translate("LogTimeFormatComma").replace(',', ';') + "; "));
        QCOMPARE(raw[1],
                 "2024:03:07;10:00:01;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;2,5;3,25;2,5");
    }

    void continuationFiles()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath("run.1_a");
        QVERIFY(QDir().mkpath(sub));
        const QString file = sub + "/data.csv";
        makeFile(file, 10'000'001);
        MeasurementLogger logger(language);
        logger.step(sampleRecords(1.0), "2024:03:07", "10:00:00", settingsFor(file));
        QCOMPARE(QFileInfo(file).size(), qint64(10'000'001));
        QStringList rows = lines(sub + "/data_1.csv");
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].startsWith(language.translate("LogTimeFormatComma")));
        QVERIFY(QFileInfo::exists(sub + "/data_1.VELRaw.csv"));

        logger.step(sampleRecords(1.0), "2024:03:07", "10:00:01", settingsFor(file));
        QCOMPARE(lines(sub + "/data_1.csv").size(), 3); // appended, no second header
    }

    void choosingTheFile_data()
    {
        QTest::addColumn<QStringList>("existing"); // name:size
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("starting");

        QTest::newRow("new file") << QStringList{} << "data.csv"
                                  << "data.csv" << true;
        QTest::newRow("small file") << QStringList{"data.csv:10"} << "data.csv"
                                    << "data.csv" << false;
        QTest::newRow("at the limit") << QStringList{"data.csv:100"} << "data.csv"
                                      << "data.csv" << false;
        QTest::newRow("above the limit") << QStringList{"data.csv:101"} << "data.csv"
                                         << "data_1.csv" << true;
        QTest::newRow("highest member")
            << QStringList{"data.csv:500", "data_1.csv:500", "data_2.csv:5"} << "data.csv"
            << "data_2.csv" << false;
        QTest::newRow("archived member") << QStringList{"data.csv:500", "data_3.zip:5"} << "data.csv"
                                         << "data_4.csv" << true;
        QTest::newRow("others ignored")
            << QStringList{"data.csv:5", "data_x.csv:1", "data_9.VELRaw.csv:1", "mydata_7.csv:1"}
            << "data.csv"
            << "data.csv" << false;
        QTest::newRow("numbered name") << QStringList{"data_3.csv:500"} << "data_3.csv"
                                       << "data_3_4.csv" << true;
        QTest::newRow("missing name wins") << QStringList{"data_1.csv:5"} << "data.csv"
                                           << "data.csv" << true;
    }

    void choosingTheFile()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, configured);
        QFETCH(QString, chosen);
        QFETCH(bool, starting);
        QTemporaryDir dir;
        for (const QString &e : existing)
            makeFile(dir.filePath(e.section(':', 0, 0)), e.section(':', 1).toLongLong());
        LogFileChooser chooser(100);
        const LogFileChooser::Choice c = chooser.choose(dir.filePath(configured));
        QCOMPARE(c.path, dir.filePath(chosen));
        QCOMPARE(c.starting, starting);
    }

    void chooserFollowsChangesWithoutRescan()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("d.csv");
        makeFile(file, 200);
        LogFileChooser chooser(100);
        QCOMPARE(chooser.choose(file).path, dir.filePath("d_1.csv"));
        makeFile(dir.filePath("d_1.csv"), 10);
        QCOMPARE(chooser.choose(file).path, dir.filePath("d_1.csv"));
        makeFile(dir.filePath("d_2.csv"), 10); // made by someone else
        QCOMPARE(chooser.choose(file).path, dir.filePath("d_2.csv"));
        QFile::remove(dir.filePath("d_2.csv"));
        QCOMPARE(chooser.choose(file).path, dir.filePath("d_1.csv"));
        QFile::remove(file);
        QCOMPARE(chooser.choose(file).path, file);
    }

    void failedWritesStayQueued()
    {
        QTemporaryDir dir;
        const QString sub = dir.filePath("later");
        const QString file = sub + "/q.csv";
        MeasurementLogger logger(language);
        const LogSettings s = settingsFor(file, 60);
        logger.step(sampleRecords(10.0), "2024:03:07", "10:00:59", s); // header due: fails
        logger.step(sampleRecords(20.0), "2024:03:07", "10:01:00", s);
        logger.step(sampleRecords(90.0), "2024:03:07", "10:01:01", s);
        QCOMPARE(logger.pendingCount(), 3);
        QVERIFY(QDir().mkpath(sub));
        logger.step(sampleRecords(50.0), "2024:03:07", "10:02:00", s);
        QCOMPARE(logger.pendingCount(), 0);
        const QStringList rows = lines(file);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[1].startsWith("2024:03:07,10:01:00,15.0,")); // each value averaged in once
        QVERIFY(rows[2].startsWith("2024:03:07,10:02:00,70.0,"));
    }

    void companionFailureDoesNotRepeatMainRow()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("c.csv");
        QVERIFY(QDir().mkpath(dir.filePath("c.VELRaw.csv"))); // a directory where the file should go
        MeasurementLogger logger(language);
        logger.step(sampleRecords(1.0), "2024:03:07", "10:00:00", settingsFor(file));
        logger.step(sampleRecords(2.0), "2024:03:07", "10:00:01", settingsFor(file));
        QCOMPARE(logger.pendingCount(), 2);
        QVERIFY(QDir(dir.filePath("c.VELRaw.csv")).removeRecursively());
        logger.step(sampleRecords(3.0), "2024:03:07", "10:00:02", settingsFor(file));
        QCOMPARE(logger.pendingCount(), 0);
        QCOMPARE(lines(file).size(), 4);
        const QStringList raw = lines(dir.filePath("c.VELRaw.csv"));
        QCOMPARE(raw.size(), 4);
        QVERIFY(raw[1].startsWith("2024:03:07,10:00:00,"));
        QVERIFY(raw[3].startsWith("2024:03:07,10:00:02,"));
    }
};

QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_LogFiles.moc"
