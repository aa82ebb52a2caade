// The output page fed with records directly, as the distribution thread would hand them over: both
// panels, the graph window and its limits, the limit controls, the forced logouts, the identity step
// and the language change.
#include "PageRecords.h"
#include "pages/common/PageHeader.h"
#include "pages/output/LinePlot.h"
#include "pages/output/NumericalData.h"
#include "pages/output/NumericalParam.h"
#include "pages/output/OutputNumerical.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FrameHarness.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Rows read as quantity;reference condition;unit;minimum;maximum. The tests below expect unit code
// 1 under condition [15:0] to pick the MJ/m3 row (20 to 50), unit code 3 the BTU(IT)/scf row (402
// to 1350) and RelativeDensity its 0.4 to 1.2 row. Unit code 2, or condition [16:3], finds no row
// and falls back to -10 to 60.
const QByteArray limitsTable = "HHV;15/00;MJ/m3;20;50\n"
                               "HHV;15/00;BTU(IT)/scf;402;1350\n"
                               "Relative_Density;15/00;_;0.4;1.2\n";

// Position of a key in Defines::outputValues. It serves both as the row of a value or unit label
// and as the graph drop-down index. An unknown key gives -1, which at() does not accept.
int indexOf(const char *key)
{
    return Defines::outputValues.indexOf(QString::fromLatin1(key));
}

// Translates with whatever current_language holds at the call, so a test that switches language
// reads the new texts.
QString translated(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

} // namespace

// Each test function gets its own harness and page from init, and cleanup tears them down. Only
// the limits file, written once in initTestCase, is shared.
class tst_OutputNumerical : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelsShowTheRecord();
    void co2FromStatusWord2_data();
    void co2FromStatusWord2();
    void absentKeysKeepTheirText();
    void graphWindowSlides();
    void selectionChangeStartsAFreshGraph();
    void defaultLimitsFromTheTable_data();
    void defaultLimitsFromTheTable();
    void applyRefusesBadInput_data();
    void applyRefusesBadInput();
    void applyAndRestore();
    void unitChangeTakesTheNewUnitsLimits();
    void forcedLogouts_data();
    void forcedLogouts();
    void identityStepTripsOnTheFourthChange();
    void loginTextReachesTheHeader();
    void languageChangeRereadsTextsAndResetsTheGraph();

private:
    // One call is one record: the graph tests count on each call adding at most one point.
    void feed(const PageRecords &records) { page->updateGraph(records.build()); }
    QString valueLabel(const char *key) const
    {
        return page->numericalData->valuesLabels.at(indexOf(key))->text();
    }

    // Holds the limits file for the whole run and removes it when the test object is destroyed.
    QTemporaryDir dir;
    QString tablePath;
    std::unique_ptr<FrameHarness> h;
    // The page is built on h->client and h->frame, so it must be destroyed before the harness;
    // cleanup resets them in that order.
    std::unique_ptr<OutputNumerical> page;
};

void tst_OutputNumerical::initTestCase()
{
    // Touching the singleton here creates it before any test reads or sets its fields.
    Language::instance();
    tablePath = dir.filePath(QStringLiteral("AnalogMinMax.csv"));
    // The file closes when table leaves scope, so its bytes are on disk before init builds the
    // first page from tablePath.
    QFile table(tablePath);
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(limitsTable);
}

void tst_OutputNumerical::init()
{
    // Set back to 1 every time, because the language test switches it to 2 and the singleton
    // outlives each test.
    Language::instance().current_language = 1;
    h = std::make_unique<FrameHarness>();
    page = std::make_unique<OutputNumerical>(h->client, h->frame, OutputNumerical::Schedules{}, tablePath);
    page->resize(1450, 900);
    page->show();
}

void tst_OutputNumerical::cleanup()
{
    page.reset();
    h.reset();
}

void tst_OutputNumerical::panelsShowTheRecord()
{
    // Before any record, the value labels show 0 and the unit labels show the first entry of the
    // first Defines::units row.
    QCOMPARE(valueLabel("Hs"), QStringLiteral("0"));
    QCOMPARE(page->numericalData->unitsLabels.at(indexOf("Hs"))->text(), Defines::units.at(0).at(0));

    // Each quantity keeps its own precision: 0.0107312 becomes 0.010731, 14.69612 becomes 14.696
    // and 0.0451234 becomes 0.0451. Outside boosting, N2 at 0.7 and H2 at -1 both read N/A, as do
    // O2 and H2S.
    feed(PageRecords()
             .unit(4)
             .value("Hs", 0.0107312)
             .value("Pressure", 14.69612)
             .value("Density", 0.0451234)
             .value("N2", 0.7)
             .value("H2", -1.0));
    QCOMPARE(valueLabel("Hs"), QStringLiteral("0.010731"));
    QCOMPARE(valueLabel("Pressure"), QStringLiteral("14.696"));
    QCOMPARE(valueLabel("Density"), QStringLiteral("0.0451"));
    QCOMPARE(valueLabel("N2"), QStringLiteral("N/A"));
    QCOMPARE(valueLabel("H2"), QStringLiteral("N/A"));
    QCOMPARE(valueLabel("O2"), QStringLiteral("N/A"));
    QCOMPARE(valueLabel("H2S"), QStringLiteral("N/A"));
    for (int i = 0; i < Defines::outputValues.size(); ++i)
        QCOMPARE(page->numericalData->unitsLabels.at(i)->text(), Defines::unitText(i, 4));

    const QList<QLabel *> &params = page->numericalParam->valuesLabels;
    // The parameter panel holds 23 rows, each found by its name in Defines::outputParams. The
    // expected texts come from the parameters PageRecords builds when none are set.
    QCOMPARE(params.size(), 23);
    QCOMPARE(params.at(Defines::outputParams.indexOf("ReferenceConditions"))->text(),
             QStringLiteral("[15:0]"));
    QCOMPARE(params.at(Defines::outputParams.indexOf("4mAEquivalent"))->text(), QStringLiteral("4.12346"));
    QCOMPARE(params.at(Defines::outputParams.indexOf("ViscositySensorID"))->text(), QStringLiteral("17"));
    QCOMPARE(params.at(Defines::outputParams.indexOf("MNModel"))->text(), QStringLiteral("text of MNModel"));

    // With boosting on, the same keys read differently: pressure 101325 shows as 1013.25, a
    // hundredth of it, and H2 and O2 at -1 show -1.0 rather than N/A.
    feed(PageRecords().unit(1).boosting().value("Pressure", 101325.0).value("H2", -1.0));
    QCOMPARE(valueLabel("Pressure"), QStringLiteral("1013.25"));
    QCOMPARE(valueLabel("H2"), QStringLiteral("-1.0"));
    QCOMPARE(valueLabel("O2"), QStringLiteral("-1.0"));
    QCOMPARE(page->numericalData->unitsLabels.at(indexOf("Hs"))->text(), Defines::unitText(indexOf("Hs"), 1));
}

void tst_OutputNumerical::co2FromStatusWord2_data()
{
    QTest::addColumn<quint16>("status2");
    QTest::addColumn<bool>("boosting");
    QTest::addColumn<QString>("text");
    // Bit 7 (0x0080) of the second status word hides CO2 as N/A outside boosting. While boosting,
    // the label reads -1.0 whatever the value, and with the bit clear the fed 3.25 shows.
    QTest::newRow("bit 7 set") << quint16(0x0080) << false << "N/A";
    QTest::newRow("bit 7 set while boosting") << quint16(0x0080) << true << "-1.0";
    QTest::newRow("bit 7 clear while boosting") << quint16(0x0040) << true << "3.25";
}

void tst_OutputNumerical::co2FromStatusWord2()
{
    QFETCH(quint16, status2);
    QFETCH(bool, boosting);
    QFETCH(QString, text);
    PageRecords records;
    // The status word travels as a parameter text built by PageRecords::statusText.
    records.value("CO2", 3.25).param("Status2Register", PageRecords::statusText(status2));
    if (boosting)
        records.boosting();
    feed(records);
    QCOMPARE(valueLabel("CO2"), text);
}

// The validation-mode record has no O2 and H2S: their labels keep the last text, their graph gets nothing.
void tst_OutputNumerical::absentKeysKeepTheirText()
{
    // A boosting record fills O2 with -1.0 and puts one point in the window for the default
    // selection, Hs.
    feed(PageRecords().boosting());
    QCOMPARE(valueLabel("O2"), QStringLiteral("-1.0"));
    QCOMPARE(page->graphWindow().size(), 1);
    // Selecting O2 raises the client's reset_graph flag, to be acted on by a record that carries
    // O2.
    page->outputDropDown->dropDown->setCurrentIndex(indexOf("O2"));
    for (int i = 0; i < 3; ++i)
        feed(PageRecords().without("O2").without("H2S").value("Hs", 40.0));
    QCOMPARE(valueLabel("O2"), QStringLiteral("-1.0"));
    QCOMPARE(valueLabel("Hs"), QStringLiteral("40.0"));
    // None of the three records held O2, so the reset never ran: the single Hs point stays and no
    // O2 value was plotted.
    QCOMPARE(page->graphWindow().size(), 1);
    QVERIFY(h->client.reset_graph); // still waiting for a record that holds the key
}

void tst_OutputNumerical::graphWindowSlides()
{
    // Built once and handed over 4000 times, so every call is the same record.
    const Records records = PageRecords().value("Hs", 30.0).build();
    for (int i = 0; i < 4000; ++i)
        page->updateGraph(records);
    // The window keeps the newest 3601 points. Of 4000 records the first 399 drop out, so the
    // oldest kept point has x = 400 and the newest x = 4000, x being the record's count since the
    // graph started.
    QCOMPARE(page->graphWindow().size(), 3601);
    QCOMPARE(page->plot->pointCount(), 3601);
    QCOMPARE(page->plot->point(0).x(), 400.0);
    QCOMPARE(page->plot->point(3600).x(), 4000.0);
    QCOMPARE(page->plot->point(3600).y(), 30.0);
}

void tst_OutputNumerical::selectionChangeStartsAFreshGraph()
{
    QCOMPARE(page->plot->title(), QStringLiteral("Hs"));
    for (int i = 0; i < 3; ++i)
        feed(PageRecords());
    QCOMPARE(page->graphWindow().size(), 3);
    // A minimum typed before the change; the first record for the new quantity overwrites it.
    page->minLine->lineEdit->setText(QStringLiteral("1"));

    // The selection change retitles the plot at once and clears both plot limits. The window is
    // only emptied by the next record that carries the new key.
    page->outputDropDown->dropDown->setCurrentIndex(indexOf("RelativeDensity"));
    QCOMPARE(page->plot->title(), page->outputDropDown->dropDown->currentText());
    QVERIFY(!page->plotMinValue && !page->plotMaxValue);

    // That first record empties the window and the plot without adding itself. It also loads the
    // table row 0.4 to 1.2 over the typed 1 and clears reset_graph.
    feed(PageRecords().value("RelativeDensity", 0.6));
    QCOMPARE(page->graphWindow().size(), 0);
    QCOMPARE(page->plot->pointCount(), 0);
    QCOMPARE(page->minLine->lineEdit->text(), QStringLiteral("0.4"));
    QCOMPARE(page->maxLine->lineEdit->text(), QStringLiteral("1.2"));
    QVERIFY(!h->client.reset_graph);

    // Numbering restarts, so the next record lands at x = 1.
    feed(PageRecords().value("RelativeDensity", 0.7));
    QCOMPARE(page->plot->pointCount(), 1);
    QCOMPARE(page->plot->point(0), QPointF(1.0, 0.7));
}

void tst_OutputNumerical::defaultLimitsFromTheTable_data()
{
    QTest::addColumn<int>("unitCode");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<double>("hs");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<double>("plotted");
    // Hs is clamped into the limits before it is plotted: 55 becomes 50 under the matching row,
    // and under the -10 to 60 fallback 75 becomes 60 and -20 becomes -10.
    QTest::newRow("matching row") << 1 << "[15:0]" << 55.0 << "20"
                                  << "50" << 50.0;
    QTest::newRow("no row: -10 to 60, clamped") << 2 << "[15:0]" << 75.0 << "-10"
                                                << "60" << 60.0;
    QTest::newRow("unknown condition") << 1 << "[16:3]" << -20.0 << "-10"
                                       << "60" << -10.0;
}

void tst_OutputNumerical::defaultLimitsFromTheTable()
{
    QFETCH(int, unitCode);
    QFETCH(QString, reference);
    QFETCH(double, hs);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(double, plotted);
    feed(PageRecords().unit(unitCode).param("ReferenceConditions", reference).value("Hs", hs));
    QCOMPARE(page->minLine->lineEdit->text(), minText);
    QCOMPARE(page->maxLine->lineEdit->text(), maxText);
    QCOMPARE(page->plot->point(0).y(), plotted);
    // The y axis range lies strictly outside both limits; applyAndRestore pins the margin down to
    // a tenth of the span on each side.
    const QPair<double, double> range = page->plot->yRange();
    QVERIFY(range.first < minText.toDouble() && range.second > maxText.toDouble());
}

void tst_OutputNumerical::applyRefusesBadInput_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("warning");
    // Text that is not a number gives WarnPlotNum; a minimum not below the maximum gives
    // WarnPlotMin.
    QTest::newRow("empty minimum") << ""
                                   << "5"
                                   << "WarnPlotNum";
    QTest::newRow("lone minus sign") << "-"
                                     << "5"
                                     << "WarnPlotNum";
    QTest::newRow("equal") << "5"
                           << "5"
                           << "WarnPlotMin";
    QTest::newRow("inverted") << "6"
                              << "5.5"
                              << "WarnPlotMin";
}

void tst_OutputNumerical::applyRefusesBadInput()
{
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(QString, warning);
    // A default record sets the table limits 20 to 50, which a refused apply must leave in place.
    feed(PageRecords());
    const QPair<double, double> rangeBefore = page->plot->yRange();
    ConsoleCapture console;
    page->minLine->lineEdit->setText(minText);
    page->maxLine->lineEdit->setText(maxText);
    // Refused or not, a click prints one warning and leaves the limits and the axis range
    // unchanged. It still disables the button under ApplyingValues for its block time.
    page->MinMaxButton->click();
    QCOMPARE(console.count(Language::instance().translate(warning)), 1);
    QCOMPARE(*page->plotMinValue, 20.0);
    QCOMPARE(*page->plotMaxValue, 50.0);
    QCOMPARE(page->plot->yRange(), rangeBefore);
    QVERIFY(!page->MinMaxButton->isEnabled());
    QCOMPARE(page->MinMaxButton->text(), translated("ApplyingValues"));
}

void tst_OutputNumerical::applyAndRestore()
{
    // Shortens the button block so that the final QTRY sees the Restore button come back well
    // within its timeout.
    page->buttonBlock = std::chrono::milliseconds(300);
    feed(PageRecords().value("Hs", 30.0));
    ConsoleCapture console;
    page->minLine->lineEdit->setText(QStringLiteral("0"));
    page->maxLine->lineEdit->setText(QStringLiteral("25.5"));
    page->MinMaxButton->click();
    QCOMPARE(console.count(translated("InfoPlotMinMax").arg(QStringLiteral("0"), QStringLiteral("25.5"))), 1);
    // The axis pads the limits by a tenth of their span on each side: the span is 25.5 - 0 = 25.5,
    // giving -2.55 to 28.05.
    QVERIFY(qFuzzyCompare(page->plot->yRange().first, -2.55));
    QVERIFY(qFuzzyCompare(page->plot->yRange().second, 28.05));
    feed(PageRecords().value("Hs", 30.0));
    QCOMPARE(page->plot->point(0).y(), 30.0); // plotted before: stays
    QCOMPARE(page->plot->point(1).y(), 25.5); // clamped by the new limits

    // Restore clears both limits at once but leaves the typed texts in place. The next record
    // writes the table row 20 to 50 back, and the window keeps all three points.
    page->RestoreButton->click();
    QCOMPARE(console.count(translated("InfoSettingDefaultMinMax")), 1);
    QVERIFY(!page->plotMinValue && !page->plotMaxValue);
    QCOMPARE(page->RestoreButton->text(), translated("ApplyingValues"));
    QCOMPARE(page->minLine->lineEdit->text(), QStringLiteral("0"));
    feed(PageRecords().value("Hs", 30.0));
    QCOMPARE(page->minLine->lineEdit->text(), QStringLiteral("20"));
    QCOMPARE(page->maxLine->lineEdit->text(), QStringLiteral("50"));
    QCOMPARE(page->graphWindow().size(), 3); // limits reset, graph kept

    // The Restore button is blocked like the apply button; after the 300 ms block its own text
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(page->RestoreButton->isEnabled(), 5000);
    QCOMPARE(page->RestoreButton->text(), translated("RestoreDefaultValues"));
}

// Limits chosen by the user are in the old unit too: the new unit's defaults replace them.
void tst_OutputNumerical::unitChangeTakesTheNewUnitsLimits()
{
    const auto hs = [](int unit, double value) {
        return PageRecords()
            .unit(unit)
            .param("ReferenceConditions", QStringLiteral("[15:0]"))
            .value("Hs", value);
    };
    feed(hs(1, 30.0));
    feed(hs(1, 31.0));
    page->minLine->lineEdit->setText(QStringLiteral("25"));
    page->maxLine->lineEdit->setText(QStringLiteral("40"));
    page->on_MinMaxButton_clicked();
    QCOMPARE(*page->plotMaxValue, 40.0);

    // A unit change drops the user limits for the new unit's table row, 402 to 1350. It restarts
    // the graph with this record as its first point, 900, which lies inside the new limits. Unlike
    // a selection change, the restarting record is plotted here.
    feed(hs(3, 900.0));
    QCOMPARE(page->minLine->lineEdit->text(), QStringLiteral("402"));
    QCOMPARE(page->maxLine->lineEdit->text(), QStringLiteral("1350"));
    QCOMPARE(page->plot->pointCount(), 1);
    QCOMPARE(page->plot->point(0).y(), 900.0);
    feed(hs(3, 950.0));
    QCOMPARE(page->plot->pointCount(), 2);
    QCOMPARE(page->plot->point(1).y(), 950.0);
    const QPair<double, double> range = page->plot->yRange();
    QVERIFY(range.first <= 402.0 && range.second >= 1350.0);
}

void tst_OutputNumerical::forcedLogouts_data()
{
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("message");
    QTest::newRow("serial link lost") << 1 << false << "ErrLostCOMPort";
    QTest::newRow("tcp link lost") << 2 << false << "ErrLostTCPPort";
    QTest::newRow("stale data") << 1 << true << "ErrStaleData";
}

void tst_OutputNumerical::forcedLogouts()
{
    QFETCH(int, connectionType);
    QFETCH(bool, stale);
    QFETCH(QString, message);
    Language::instance().current_connection_type = connectionType;
    // The TCP message names the link from these two fields as address:port; the serial message
    // names the client's port instead.
    h->frame.ipAddressTextBox->lineEdit->setText("192.0.2.7");
    h->frame.tcpPortTextBox->lineEdit->setText("1502");
    if (stale)
        page->perform_logout_stale_data();
    else
        page->perform_logout();
    const QString expected = Language::instance().translate(message);
    if (stale) {
        QCOMPARE(h->error(), expected);
    } else {
        // When it happened and which link it was.
        const QString link = connectionType == 1 ? h->client.portName() : QString("192.0.2.7:1502");
        // The template has two placeholders, %1 before %2. %1 becomes the time as hh:mm:ss and %2
        // the link, so exactly those must sit between the three fixed parts.
        const QStringList parts = expected.split(QRegularExpression("%[12]"));
        QCOMPARE(parts.size(), 3);
        const QRegularExpression shape("^" + QRegularExpression::escape(parts[0]) + "\\d\\d:\\d\\d:\\d\\d" +
                                       QRegularExpression::escape(parts[1] + link + parts[2]) + "$");
        QVERIFY2(shape.match(h->error()).hasMatch(), qPrintable(h->error()));
    }
    // Every forced logout, stale or not, ends with the not-logged-in text both in the harness and
    // in the page header.
    QCOMPARE(h->lastInfo(), translated("InfoNotLogin"));
    QCOMPARE(page->header->loginInfoLabel->text(), translated("InfoNotLogin"));
}

void tst_OutputNumerical::identityStepTripsOnTheFourthChange()
{
    // The serial changes A to B, B to C, C to D and D to E. The fourth change, at the first E,
    // drops the flag for that record only, and the repeated E raises it again. The client's flag
    // matches the page's each time.
    const QStringList serials{"A", "A", "B", "C", "D", "E", "E"};
    const QList<bool> expected{true, true, true, true, true, false, true};
    for (int i = 0; i < serials.size(); ++i) {
        feed(PageRecords().serial(serials.at(i)));
        QCOMPARE(page->get_password_OK_for_VEL_ID(), expected.at(i));
        QCOMPARE(h->client.get_password_OK(), expected.at(i));
    }
}

void tst_OutputNumerical::loginTextReachesTheHeader()
{
    QCOMPARE(page->header->loginInfoLabel->text(), translated("InfoNotLogin"));
    // The frame's signal reaches the header label directly, with no record needed.
    emit h->frame.loginInfoSignal(QStringLiteral("Logged in somewhere"));
    QCOMPARE(page->header->loginInfoLabel->text(), QStringLiteral("Logged in somewhere"));
}

void tst_OutputNumerical::languageChangeRereadsTextsAndResetsTheGraph()
{
    page->outputDropDown->dropDown->setCurrentIndex(indexOf("Z"));
    feed(PageRecords());
    feed(PageRecords());
    // Cleared here so that the later check proves update_text raised it.
    h->client.reset_graph = false;
    const QString englishTitle = page->valuesGroup->title();

    // After the switch, the titles, labels and button texts are reread. The drop-down is refilled
    // with its 16 entries and put back on index 0 with the plot titled Hs. A graph reset is left
    // pending and both plot limits are cleared.
    Language::instance().current_language = 2;
    page->update_text();
    QCOMPARE(page->valuesGroup->title(), translated("REPORTEDVALUES"));
    QVERIFY(page->valuesGroup->title() != englishTitle);
    QCOMPARE(page->paramGroup->title(), translated("DEVICEINFORMATION"));
    QCOMPARE(page->minLine->label->text(), translated("Minimum") + ":");
    QCOMPARE(page->RestoreButton->text(), translated("RestoreDefaultValues"));
    QCOMPARE(page->outputDropDown->label->text(), translated("GraphicalOutput"));
    QCOMPARE(page->numericalData->dataLabels.at(indexOf("Temperature"))->text(), translated("Temperature"));
    QCOMPARE(page->numericalParam->paramLabels.at(0)->text(), translated("ReferenceConditions"));
    QCOMPARE(page->outputDropDown->dropDown->count(), 16);
    QCOMPARE(page->outputDropDown->dropDown->currentIndex(), 0);
    QCOMPARE(page->plot->title(), translated("Hs"));
    QVERIFY(h->client.reset_graph);
    QVERIFY(!page->plotMinValue && !page->plotMaxValue);
}

QTEST_MAIN(tst_OutputNumerical)
#include "tst_OutputNumerical.moc"
