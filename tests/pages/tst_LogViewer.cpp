// The log viewer window on generated files: loading in the background, two units on two axes and a
// third refused, the cursor's reading, the recording window, both exports and a file without rows.
#include "catalogue/Language.h"
#include "pages/viewer/EnvelopeCurve.h"
#include "pages/viewer/LogPlot.h"
#include "pages/viewer/LogViewer.h"
#include "tests/support/GeneratedLog.h"

#include <qwt_plot_zoneitem.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixed in UTC, so that its epoch seconds, used below for cursor positions, zone bounds and view
// ranges, do not depend on the machine's time zone.
const QDateTime Start(QDate(2026, 3, 7), QTime(10, 0, 0), Qt::UTC);

// Returns the first list item whose text begins with the given prefix, or nullptr when no item
// does.
QListWidgetItem *itemOf(const QListWidget *list, const QString &startingWith)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(startingWith))
            return list->item(i);
    return nullptr;
}

} // namespace

class tst_LogViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plotsTwoUnitsAndRefusesAThird();
    void cursorReadsTimeAndValues();
    void marksTheRecordingWindow();
    void exportsPngAndCsv();
    void fileWithoutRows();

private:
    void openAndWait(LogViewer &viewer, const QString &path, std::optional<LogViewer::Window> window = {});

    // Held for the whole test object, so the log written in initTestCase stays on disk for every
    // test and is removed together with the object.
    QTemporaryDir dir;
    QString logPath;
};

void tst_LogViewer::initTestCase()
{
    Language::instance().current_language = 1;
    logPath = dir.filePath(QStringLiteral("log.csv"));
    GeneratedLog log(logPath, GeneratedLog::Kind::Ordinary, false);
    // Writes two blocks of 600 one-second rows with a 300 s gap between them. The values rise by
    // 0.01 per row, starting from 40 and then from 46. The second block therefore starts 900 s
    // after Start, and its last row, 1499 s after Start, holds 51.99.
    const QDateTime resume = log.rows(Start, 600, 1, 40.0, 0.01).addSecs(300);
    log.rows(resume, 600, 1, 46.0, 0.01);
}

void tst_LogViewer::openAndWait(LogViewer &viewer, const QString &path,
                                std::optional<LogViewer::Window> window)
{
    // The spy is set up before open(), so a load that finishes quickly is still caught. loading()
    // must be true right after open(), because the file is read in the background; the wait gives
    // up after 10 s.
    QSignalSpy done(&viewer, &LogViewer::loadFinished);
    viewer.open(path, window);
    QVERIFY(viewer.loading());
    QVERIFY(done.wait(10000));
    QVERIFY(!viewer.loading());
}

void tst_LogViewer::plotsTwoUnitsAndRefusesAThird()
{
    LogViewer viewer;
    viewer.resize(1000, 600);
    viewer.show();
    openAndWait(viewer, logPath);
    QCOMPARE(viewer.index()->rows, qint64(1200));
    QCOMPARE(viewer.plot->curves().size(), 1); // the first column, shown at once
    viewer.showKeys({QStringLiteral("Hs"), QStringLiteral("Temperature")});
    QCOMPARE(viewer.plot->units(), QStringList({QStringLiteral("MJ/m³"), QStringLiteral("°C")}));
    // The second unit goes to the right axis, and that axis must be switched on.
    QCOMPARE(viewer.plot->curves().at(1)->yAxis(), int(QwtPlot::yRight));
    QVERIFY(viewer.plot->axisEnabled(QwtPlot::yRight));

    QListWidgetItem *density =
        itemOf(viewer.columns, Language::instance().translate(QStringLiteral("Density")));
    QVERIFY(density);
    density->setCheckState(Qt::Checked);
    // A third unit is refused by unchecking the item again, which leaves two curves and shows the
    // ViewerTwoUnits message.
    QCOMPARE(density->checkState(), Qt::Unchecked);
    QCOMPARE(viewer.plot->curves().size(), 2);
    QCOMPARE(viewer.message->text(), Language::instance().translate(QStringLiteral("ViewerTwoUnits")));
    // A column of a unit already shown is taken.
    itemOf(viewer.columns, Language::instance().translate(QStringLiteral("Hi")))->setCheckState(Qt::Checked);
    QCOMPARE(viewer.plot->curves().size(), 3);
}

void tst_LogViewer::cursorReadsTimeAndValues()
{
    LogViewer viewer;
    openAndWait(viewer, logPath);
    viewer.showKeys({QStringLiteral("Hs")});
    // 100 s in, the first block reads 40 + 100 × 0.01 = 41.
    viewer.plot->setCursorAt(double(Start.toSecsSinceEpoch() + 100));
    QVERIFY2(viewer.readout->text().contains(QStringLiteral("2026-03-07 10:01:40")),
             qPrintable(viewer.readout->text()));
    QVERIFY2(viewer.readout->text().contains(QStringLiteral("<b>41</b>")),
             qPrintable(viewer.readout->text()));
    // Inside the outage there is nothing to read.
    viewer.plot->setCursorAt(double(Start.toSecsSinceEpoch() + 750));
    // 750 s falls in the gap between 600 s and 900 s after Start, so a dash is shown in place of a
    // value.
    QVERIFY2(viewer.readout->text().contains(QStringLiteral("<b>–</b>")), qPrintable(viewer.readout->text()));
}

void tst_LogViewer::marksTheRecordingWindow()
{
    LogViewer viewer;
    // The run's clock is the local wall clock, as the rows are stamped.
    const QDateTime from(Start.date(), Start.time().addSecs(60), Qt::LocalTime);
    const QDateTime to(Start.date(), Start.time().addSecs(1500), Qt::LocalTime);
    openAndWait(viewer, logPath, LogViewer::Window{from, to});
    const QwtPlotItemList zones = viewer.plot->itemList(QwtPlotItem::Rtti_PlotZone);
    QCOMPARE(zones.size(), 1);
    const QwtInterval marked = static_cast<QwtPlotZoneItem *>(zones.front())->interval();
    // Zone bounds are in milliseconds: 60 s after Start gives (epoch seconds + 60) × 1000.
    QCOMPARE(marked.minValue(), (Start.toSecsSinceEpoch() + 60) * 1000.0);
    QCOMPARE(marked.maxValue(), (Start.toSecsSinceEpoch() + 1500) * 1000.0);
    // Another file has no run of its own.
    openAndWait(viewer, logPath);
    // Opening the same path again must remove the zone left by the earlier open.
    QVERIFY(viewer.plot->itemList(QwtPlotItem::Rtti_PlotZone).isEmpty());
}

void tst_LogViewer::exportsPngAndCsv()
{
    LogViewer viewer;
    viewer.resize(1000, 600);
    viewer.show();
    openAndWait(viewer, logPath);
    viewer.showKeys({QStringLiteral("Hs"), QStringLiteral("Pressure")});
    const QString png = dir.filePath(QStringLiteral("view.png"));
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    // Both path questions are replaced by lambdas that return fixed paths, so no file dialog
    // opens.
    viewer.askPngPath = [&] { return png; };
    viewer.askCsvPath = [&] { return csv; };
    viewer.pngButton->click();
    // The PNG is expected at the plot widget's own size.
    QCOMPARE(QImage(png).size(), viewer.plot->size());

    // The view: from inside the outage to the end.
    viewer.plot->showRange(double(Start.toSecsSinceEpoch() + 880), double(Start.toSecsSinceEpoch() + 2000));
    // The CSV export runs apart from the caller and reports through exportFinished, whose first
    // argument is the success flag.
    QSignalSpy exported(&viewer, &LogViewer::exportFinished);
    viewer.csvButton->click();
    QVERIFY(exported.wait(10000));
    QCOMPARE(exported.first().first().toBool(), true);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting on \n leaves each line's \r in place, so the lines end with CRLF, and the final
    // newline adds an empty last element.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("\xEF\xBB\xBF"
                                        "Date and time,Hs (MJ/m³),Pressure (mbar)\r"));
    // The view starts at 880 s, inside the gap, so the first exported row is the second block's
    // first row, 900 s after Start. Its 600 rows up to 1499 s, plus the header and the empty tail,
    // make 602 elements.
    QCOMPARE(lines.value(1), QByteArray("2026-03-07T10:15:00,46.0,0.61\r"));
    QCOMPARE(lines.value(600), QByteArray("2026-03-07T10:24:59,51.99,0.6699\r"));
    QCOMPARE(lines.size(), 1 + 600 + 1);
}

void tst_LogViewer::fileWithoutRows()
{
    LogViewer viewer;
    const QString empty = dir.filePath(QStringLiteral("header-only.csv"));
    {
        // The inner scope ends headerOnly's lifetime before the viewer opens the file.
        GeneratedLog headerOnly(empty, GeneratedLog::Kind::Ordinary, true);
    }
    openAndWait(viewer, empty);
    // A file without rows is reported by its name, both exports stay disabled, and no column is
    // listed.
    QVERIFY(viewer.message->text().contains(QStringLiteral("header-only.csv")));
    QVERIFY(!viewer.csvButton->isEnabled());
    QVERIFY(!viewer.pngButton->isEnabled());
    QCOMPARE(viewer.columns->count(), 0);
}

QTEST_MAIN(tst_LogViewer)
#include "tst_LogViewer.moc"
