// Log cells, rows and headers in both formats, averaging windows, continuation files, no rows from
// stale passes, whole rows on a full disk, headers for files left empty, and rows kept queued (then
// diverted to a fallback file, and flushed there at close) while a file cannot be written.
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/LogFileChooser.h"
#include "device/LogFormatter.h"
#include "device/MeasurementLogger.h"
#include "tests/support/ConsoleCapture.h"
#include "text/NumberText.h"

#include <QtTest>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>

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
            logger.step(r, true, "2024:03:07", QString("10:00:0%1").arg(i), s);
        QStringList rows = lines(file);
        QCOMPARE(rows.size(), 3); // header, then the sixth and seventh pass
        QVERIFY(rows[1].startsWith("2024:03:07,10:00:05,2.0,2.0,2.0,2.0,2.0,2.0,2.0,[60"));

        s.validation = false;
        logger.step(r, true, "2024:03:07", "10:00:07", s);
        s.validation = true;
        logger.step(r, true, "2024:03:07", "10:00:08", s);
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
        logger.step(sampleRecords(10.0), true, "2024:03:07", "10:00:58", s);
        logger.step(sampleRecords(20.0), true, "2024:03:07", "10:00:59", s);
        logger.step(sampleRecords(60.0), true, "2024:03:07", "10:01:00", s);
        logger.step(sampleRecords(99.0), true, "2024:03:07", "10:01:01", s);
        QStringList rows = lines(file);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[1].startsWith("2024:03:07,10:01:00,30.0,1.0,"));
        QVERIFY(rows[1].contains(",-1.0,-1.0,")); // O2 and H2S averaged as reals

        logger.step(sampleRecords(1.0), true, "2024:03:07", "10:02:00", s);
        QVERIFY(lines(file).last().startsWith("2024:03:07,10:02:00,50.0,"));

        LogSettings off = s;
        off.logging = false;
        logger.step(sampleRecords(1000.0), true, "2024:03:07", "10:02:30", off); // resets the average
        logger.step(sampleRecords(4.0), true, "2024:03:07", "10:03:00", s);
        QVERIFY(lines(file).last().startsWith("2024:03:07,10:03:00,4.0,"));
    }

    void rawCompanion()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("data.csv");
        MeasurementLogger logger(language);
        logger.step(sampleRecords(1.0, 0.0), true, "2024:03:07", "10:00:00", settingsFor(file));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(dir.filePath("data.VELRaw.csv")));

        logger.step(sampleRecords(1.0, 3.25), true, "2024:03:07", "10:00:01", settingsFor(file, 1, false));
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
        logger.step(sampleRecords(1.0), true, "2024:03:07", "10:00:00", settingsFor(file));
        QCOMPARE(QFileInfo(file).size(), qint64(10'000'001));
        QStringList rows = lines(sub + "/data_1.csv");
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].startsWith(language.translate("LogTimeFormatComma")));
        QVERIFY(QFileInfo::exists(sub + "/data_1.VELRaw.csv"));

        logger.step(sampleRecords(1.0), true, "2024:03:07", "10:00:01", settingsFor(file));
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
        QTest::newRow("folder in the family") << QStringList{"data.csv:500", "data_1.csv:dir"} << "data.csv"
                                              << "data_2.csv" << true;
        QTest::newRow("folder next in line")
            << QStringList{"data.csv:500", "data_1.csv:500", "data_2.csv:dir", "data_3.csv:dir"} << "data.csv"
            << "data_4.csv" << true;
        QTest::newRow("folder at the name") << QStringList{"data.csv:dir"} << "data.csv"
                                            << "data_1.csv" << true;
        QTest::newRow("empty file") << QStringList{"data.csv:0"} << "data.csv"
                                    << "data.csv" << true;
        QTest::newRow("empty continuation") << QStringList{"data.csv:500", "data_1.csv:0"} << "data.csv"
                                            << "data_1.csv" << true;
    }

    void choosingTheFile()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, configured);
        QFETCH(QString, chosen);
        QFETCH(bool, starting);
        QTemporaryDir dir;
        for (const QString &e : existing) {
            if (e.endsWith(":dir"))
                QVERIFY(QDir().mkpath(dir.filePath(e.section(':', 0, 0))));
            else
                makeFile(dir.filePath(e.section(':', 0, 0)), e.section(':', 1).toLongLong());
        }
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
        logger.step(sampleRecords(10.0), true, "2024:03:07", "10:00:59", s); // header due: fails
        logger.step(sampleRecords(20.0), true, "2024:03:07", "10:01:00", s);
        logger.step(sampleRecords(90.0), true, "2024:03:07", "10:01:01", s);
        QCOMPARE(logger.pendingCount(), 2); // the header check and the 10:01:00 row
        QVERIFY(QDir().mkpath(sub));
        logger.step(sampleRecords(50.0), true, "2024:03:07", "10:02:00", s);
        QCOMPARE(logger.pendingCount(), 0);
        const QStringList rows = lines(file);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[1].startsWith("2024:03:07,10:01:00,15.0,")); // each value averaged in once
        QVERIFY(rows[2].startsWith("2024:03:07,10:02:00,70.0,"));
    }

    void companionFailureHoldsNothingBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("c.csv");
        QVERIFY(QDir().mkpath(dir.filePath("c.VELRaw.csv"))); // a directory where the file should go
        MeasurementLogger logger(language);
        logger.step(sampleRecords(1.0), true, "2024:03:07", "10:00:00", settingsFor(file));
        logger.step(sampleRecords(2.0), true, "2024:03:07", "10:00:01", settingsFor(file));
        QCOMPARE(logger.pendingCount(), 0);
        QCOMPARE(logger.pendingRawCount(), 2);
        QCOMPARE(lines(file).size(), 3);
        QVERIFY(QDir(dir.filePath("c.VELRaw.csv")).removeRecursively());
        logger.step(sampleRecords(3.0), true, "2024:03:07", "10:00:02", settingsFor(file));
        QCOMPARE(logger.pendingRawCount(), 0);
        QCOMPARE(lines(file).size(), 4);
        const QStringList raw = lines(dir.filePath("c.VELRaw.csv"));
        QCOMPARE(raw.size(), 4);
        QVERIFY(raw[1].startsWith("2024:03:07,10:00:00,"));
        QVERIFY(raw[3].startsWith("2024:03:07,10:00:02,"));
    }

    // Passes "time hs" (fresh) or "time -" (stale: the buffer still holds the last value, 99).
    void stalePassesWriteNoRows_data()
    {
        QTest::addColumn<int>("granularity");
        QTest::addColumn<bool>("validation");
        QTest::addColumn<QStringList>("passes");
        QTest::addColumn<QStringList>("rows"); // "time hs" of each row written

        QTest::newRow("1 s") << 1 << false
                             << QStringList{"10:00:00 1", "10:00:01 2", "10:00:02 -", "10:00:03 -",
                                            "10:00:04 5"}
                             << QStringList{"10:00:00 1.0", "10:00:01 2.0", "10:00:04 5.0"};
        QTest::newRow("60 s, fresh part of the period")
            << 60 << false
            << QStringList{"10:00:58 10", "10:00:59 -", "10:01:00 -", "10:01:01 -", "10:02:00 -"}
            << QStringList{"10:01:00 10.0"};
        QTest::newRow("60 s, period without a fresh poll")
            << 60 << false << QStringList{"10:00:59 -", "10:01:00 -", "10:01:30 4", "10:02:00 8"}
            << QStringList{"10:02:00 6.0"};
        QTest::newRow("validation report")
            << 1 << true << QStringList{"10:00:00 1", "10:00:01 -", "10:00:02 2", "10:00:03 3", "10:00:04 4",
                                        "10:00:05 -", "10:00:06 5", "10:00:07 6", "10:00:08 -"}
            << QStringList{"10:00:07 6.0"};
    }

    void stalePassesWriteNoRows()
    {
        QFETCH(int, granularity);
        QFETCH(bool, validation);
        QFETCH(QStringList, passes);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const QString file = dir.filePath("gap.csv");
        LogSettings s = settingsFor(file, granularity);
        s.validation = validation;
        MeasurementLogger logger(language);
        ConsoleCapture console;
        for (const QString &pass : passes) {
            const QString hs = pass.section(' ', 1);
            Records r = sampleRecords(hs == "-" ? 99.0 : hs.toDouble());
            if (validation) {
                RecordBuilder data;
                for (const QString &key : Defines::outputValuesVal)
                    data.add(key, key == "CO2" ? r.DataDict->number("Hs") : 2.0);
                r.DataDict = data.build();
            }
            logger.step(r, hs != "-", "2024:03:07", pass.section(' ', 0, 0), s);
        }
        QStringList written = lines(file).mid(1);
        for (QString &row : written)
            row = row.section(',', 1, 1) + ' ' + row.section(',', 2, 2);
        QCOMPARE(written, rows);
        // The console tells when rows stop and resume, once each per outage.
        const QStringList printed = console.take();
        QCOMPARE(printed.filter("log rows stop").size(), 1 + (validation ? 2 : 0));
        QVERIFY(printed.filter("log rows resume").size() <= printed.filter("log rows stop").size());
    }

    void fullDiskLeavesWholeRows()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("full.csv");
        MeasurementLogger logger(language);
        ConsoleCapture console;
        // The file system takes 3000 bytes of this process's files: the next row is cut off in the middle.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &original), 0);
        rlimit small = original;
        small.rlim_cur = 3000;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        int second = 0;
        const auto pass = [&] {
            logger.step(sampleRecords(second), true, "2024:03:07",
                        QTime(10, 0).addSecs(second).toString("HH:mm:ss"), settingsFor(file));
            ++second;
        };
        while (second < 20)
            pass();
        QVERIFY(logger.pendingCount() > 0);
        QVERIFY(QFileInfo(file).size() <= 3000);
        QVERIFY(console.printed(language.translate("WarnCSVOpen")));
        const QStringList printed = console.take();
        QVERIFY2(!printed.filter(file + ": File too large").isEmpty(), qPrintable(printed.join('|')));
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &original), 0);
        pass();
        QCOMPARE(logger.pendingCount(), 0);

        const QStringList all = lines(file);
        QCOMPARE(all.size(), 1 + second);
        for (int i = 1; i < all.size(); ++i) {
            QCOMPARE(all[i].count(','), all[1].count(','));
            QCOMPARE(all[i].section(',', 1, 1), QTime(10, 0).addSecs(i - 1).toString("HH:mm:ss"));
            QCOMPARE(all[i].section(',', 2, 2).toDouble(), double(i - 1));
        }
    }

    // A first write that fails is cut back to an empty file; the header comes with the first row that
    // gets in. A companion left empty likewise.
    void emptyFilesGetTheirHeaderLater()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("h.csv");
        makeFile(dir.filePath("h.VELRaw.csv"), 0);
        MeasurementLogger logger(language);
        ConsoleCapture console;
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &original), 0);
        rlimit tiny = original;
        tiny.rlim_cur = 10; // less than the header
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        logger.step(sampleRecords(1.0), true, "2024:03:07", "10:00:00", settingsFor(file));
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &original), 0);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QFileInfo(file).size(), 0);
        QVERIFY(logger.pendingCount() > 0);

        logger.step(sampleRecords(2.0), true, "2024:03:07", "10:00:01", settingsFor(file));
        QCOMPARE(logger.pendingCount(), 0);
        const QStringList rows = lines(file);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].startsWith(language.translate("LogTimeFormatComma")));
        QVERIFY(rows[1].startsWith("2024:03:07,10:00:00,1.0,"));
        const QStringList raw = lines(dir.filePath("h.VELRaw.csv"));
        QCOMPARE(raw.size(), 3);
        QVERIFY(raw[0].startsWith(language.translate("LogTimeFormatComma")));
    }

    // Closing with rows waiting for a folder that is gone: they go to a fallback file, or, when no file
    // takes them, come back as text for the window to show.
    void flushLeavesNoRowWaiting_data()
    {
        QTest::addColumn<QString>("fallbackFolder"); // under the temporary folder; "" where the log is
        QTest::addColumn<bool>("logBack");           // the log's folder is back at close
        QTest::addColumn<bool>("taken");             // the fallback folder takes the rows

        QTest::newRow("fallback folder") << "data" << false << true;
        QTest::newRow("log back at close") << "data" << true << true;
        QTest::newRow("no file takes them") << "blocker/data" << false << false;
    }

    void flushLeavesNoRowWaiting()
    {
        QFETCH(QString, fallbackFolder);
        QFETCH(bool, logBack);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        makeFile(dir.filePath("blocker"), 1); // a file where a folder would have to be made
        const QString file = dir.filePath("gone/q.csv");
        MeasurementLogger::Limits limits;
        limits.fallbackFolder = dir.filePath(fallbackFolder);
        MeasurementLogger logger(language, limits);
        ConsoleCapture console;
        for (int i = 0; i < 3; ++i)
            logger.step(sampleRecords(i), true, "2024:03:07", QString("10:00:0%1").arg(i), settingsFor(file));
        QCOMPARE(logger.pendingCount(), 4); // the header check and three rows
        if (logBack)
            QVERIFY(QDir().mkpath(dir.filePath("gone")));

        const MeasurementLogger::Flushed flushed = logger.flush();
        QCOMPARE(logger.pendingCount(), 0);
        QCOMPARE(logger.pendingRawCount(), 0);
        QCOMPARE(logger.pendingBytes(), 0);
        QCOMPARE(flushed.nothingLeft(), logBack);
        const QString fallback = dir.filePath(fallbackFolder + "/q.fallback.csv");
        const QString written = logBack ? file : fallback;
        if (!taken) {
            QVERIFY(flushed.fallbackFiles.isEmpty());
            QCOMPARE(flushed.lostRows.size(), 6); // three rows and their raw-sensor rows
            QVERIFY(flushed.lostRows[0].startsWith("2024:03:07,10:00:00,0.0,"));
            QVERIFY(!QFileInfo::exists(fallback));
            return;
        }
        QVERIFY(flushed.lostRows.isEmpty());
        QCOMPARE(flushed.fallbackFiles, logBack ? QStringList() : QStringList{fallback});
        QCOMPARE(flushed.divertedRows, logBack ? 0 : 3);
        QCOMPARE(lines(LogFileChooser::companionOf(written)).size(), 4); // the raw rows follow their rows
        const QStringList rows = lines(written);
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[0].startsWith(language.translate("LogTimeFormatComma")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(rows[i + 1].startsWith(QString("2024:03:07,10:00:0%1,%1.0,").arg(i)));
    }

    void waitingRowsOverflowToAFallbackFile_data()
    {
        QTest::addColumn<bool>("folderMissing"); // else only the log file itself cannot be opened
        QTest::newRow("beside the log") << false;
        QTest::newRow("in the fallback folder") << true;
    }

    void waitingRowsOverflowToAFallbackFile()
    {
        QFETCH(bool, folderMissing);
        QTemporaryDir dir;
        const QString logDir = dir.filePath(folderMissing ? "gone" : "logs");
        if (!folderMissing) {
            QVERIFY(QDir().mkpath(logDir));
            // A link into nowhere: the log file cannot be created, its neighbours can.
            QVERIFY(QFile::link(dir.filePath("nowhere/x.csv"), logDir + "/q.csv"));
        }
        const QString file = logDir + "/q.csv";
        MeasurementLogger::Limits limits;
        limits.pendingBytes = 6000;
        limits.fallbackFolder = dir.filePath("data");
        MeasurementLogger logger(language, limits);
        ConsoleCapture console;
        for (int i = 0; i < 30; ++i) {
            logger.step(sampleRecords(i), true, "2024:03:07", QString("10:00:%1").arg(i, 2, 10, QChar('0')),
                        settingsFor(file));
            QVERIFY(logger.pendingBytes() <= limits.pendingBytes);
        }
        const QString fallback =
            folderMissing ? dir.filePath("data/q.fallback.csv") : logDir + "/q.fallback.csv";
        const QStringList diverted = lines(fallback);
        QVERIFY(diverted.size() > 2);
        QVERIFY(diverted[0].startsWith(language.translate("LogTimeFormatComma")));
        QVERIFY(console.printed("the oldest ones go to " + fallback));
        QCOMPARE(console.take().filter("the oldest ones go to").size(), 1);

        // The log comes back: the rows still waiting follow, so between them every pass has its row.
        if (folderMissing)
            QVERIFY(QDir().mkpath(logDir));
        else
            QVERIFY(QFile::remove(file));
        logger.step(sampleRecords(30), true, "2024:03:07", "10:00:30", settingsFor(file));
        QCOMPARE(logger.pendingCount(), 0);
        QStringList times;
        for (const QString &row : diverted.mid(1) + lines(file).mid(1))
            times << row.section(',', 1, 1);
        QStringList expected;
        for (int i = 0; i <= 30; ++i)
            expected << QString("10:00:%1").arg(i, 2, 10, QChar('0'));
        QCOMPARE(times, expected);
    }
};

QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_LogFiles.moc"
