// The validation run against onx-sim through the real acquisition threads, ten times faster than in
// the program and over a shortened run: what the run sends to the device, which file every row lands
// in and in which shape, what the user's logging looks like afterwards, and the refusals before a run.
#include "SimWrites.h"
#include "catalogue/ImagePath.h"
#include "catalogue/KeyText.h"
#include "pages/common/PageHeader.h"
#include "pages/output/OutputNumerical.h"
#include "pages/validation/CH4_span.h"
#include "pages/validation/CO2_span.h"
#include "pages/validation/CO2_zero.h"
#include "pages/validation/CertificatePanel.h"
#include "pages/validation/Validation.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/SimProcess.h"
#include "ui/DropDownLabel.h"
#include "ui/MyQComboBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

// One tick of the run and one distribution pass; polls come twice as often, from the start, so that every
// pass has a fresh one.
constexpr auto period = 100ms;
// 12 ticks, logging switched on after a quarter of them: eight passes after it, for the five that a run
// skips and a few rows. A refused start shows its message for one period.
const ValidationTimings fast{12, 3, period, period};
// Logging switched on after 10 of 14 ticks, for rows that come from the start.
const ValidationTimings lateThreshold{14, 10, period, period};
// 8 ticks, for runs whose rows do not matter.
const ValidationTimings shortRun{8, 4, period, period};
// Date, time, 7 validation values and 11 parameters; an ordinary row has 16 values.
constexpr int validationRowFields = 20;
constexpr int ordinaryRowFields = 29;

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Rows (not header lines) of a log file, each split into its fields.
QList<QStringList> rows(const QString &path, QChar separator)
{
    QList<QStringList> result;
    const QString header = text("LogTimeFormatComma").replace(',', separator);
    for (const QString &line : lines(path))
        if (!line.startsWith(header))
            result << line.split(separator);
    return result;
}

bool allRowsHave(const QList<QStringList> &rows, int fields)
{
    return std::all_of(rows.begin(), rows.end(),
                       [fields](const QStringList &r) { return r.size() == fields; });
}

// A level-5 login on a fresh simulator, with the output page running the acquisition and a validation
// page whose save dialog answers with `report`.
struct ValidationRig
{
    explicit ValidationRig(const ValidationTimings &timings = fast)
    {
        sim = SimProcess::onLowTcpPort();
        if (!sim)
            return;
        const OutputNumerical::Schedules schedules{{period / 2, 20, false}, {period, false}};
        output = std::make_unique<OutputNumerical>(
            h.client, h.frame, schedules, ImagePath::instance().of(QStringLiteral("AnalogMinMax.csv")));
        page = std::make_unique<Validation>(h.client, h.frame, timings);
        page->setFileDialog([this](QWidget *, const QString &proposed) {
            proposals << proposed;
            return answer;
        });
        page->setAppendQuestion([](QWidget *, const QString &) { return true; });
        h.useTcp(QString::number(sim->port()));
        h.passwords(QStringLiteral("ONXGUI"), QStringLiteral("LEVEL5"));
        h.click();
    }
    bool loggedIn() const { return page && h.tabs.count() == 1 && h.lastTabs() == qMakePair(5, true); }
    void tickAll()
    {
        for (QCheckBox *box : page->groups->checkBoxes)
            box->setChecked(true);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The user's own logging, as the Settings page would have set it.
    void userLogging(bool on)
    {
        h.client.set_log_file_name(path("user.csv"));
        h.client.set_log_format(true);
        h.client.set_log_granularity(1);
        h.client.set_is_logging(on);
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    FrameHarness h;
    std::unique_ptr<OutputNumerical> output;
    std::unique_ptr<Validation> page;
    QString answer;
    QStringList proposals;
};

// The report and whether the run reached its end, from a validationRunEnded emission.
QVariantList endOf(const QVariantList &arguments)
{
    const auto run = arguments.at(0).value<RunTimeline>();
    return {run.reportFile, run.reachedEnd};
}

} // namespace

class tst_Validation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<RunTimeline>(); }
    void init() { Language::instance().current_language = 1; }

    void incompleteCheckListOpensNoDialog();
    void cancelledDialogStartsNoRunAndKeepsTheName();
    void existingReportIsUsedOnlyWhenAgreed();
    void runWithLoggingOffRecordsOnlyAfterTheThreshold();
    void runWithLoggingOnAppendsFromTheStartAndHandsBack();
    void loginEndedDuringTheRunLeavesLoggingOff();
    void closingStopsTheRunAndItsOutput();
    void loginEndedDuringTheDialogStartsNoRun_data();
    void loginEndedDuringTheDialogStartsNoRun();
    void languageChangeReachesEveryPart();
    void finishedRunGetsItsCertificate();
};

void tst_Validation::incompleteCheckListOpensNoDialog()
{
    FrameHarness h;
    Validation page(h.client, h.frame, fast);
    int dialogs = 0;
    page.setFileDialog([&dialogs](QWidget *, const QString &) {
        ++dialogs;
        return QString();
    });
    for (QCheckBox *box : page.groups->checkBoxes.mid(1))
        box->setChecked(true);
    page.startValidationButton->click();
    QCOMPARE(page.startValidationButton->text(), text("CheckListNotCompleted"));
    QCOMPARE(page.startValidationButton->styleSheet(), Defines::inactiveButtonStyle);
    QTRY_VERIFY(page.startValidationButton->isEnabled());
    QCOMPARE(page.startValidationButton->text(), text("StartValidation"));
    QCOMPARE(page.startValidationButton->styleSheet(), Defines::activeButtonStyle);
    QCOMPARE(dialogs, 0);
    QVERIFY(!page.isValidationRunning);
}

void tst_Validation::cancelledDialogStartsNoRunAndKeepsTheName()
{
    FrameHarness h;
    Validation page(h.client, h.frame, fast);
    QStringList proposals;
    page.setFileDialog([&proposals](QWidget *, const QString &proposed) {
        proposals << proposed;
        return QString();
    });
    for (QCheckBox *box : page.groups->checkBoxes)
        box->setChecked(true);
    QSignalSpy tabs(&page, &Validation::validationSignal);
    page.startValidationButton->click();
    page.startValidationButton->click();
    QCOMPARE(proposals, QStringList({"Veldrin_On-X_validation.csv", "Veldrin_On-X_validation.csv"}));
    QVERIFY(!page.isValidationRunning);
    QVERIFY(page.startValidationButton->isEnabled());
    QCOMPARE(tabs.count(), 0);
    QVERIFY(!h.client.get_validation_running());
}

void tst_Validation::existingReportIsUsedOnlyWhenAgreed()
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("old_report.csv"));
    QFile file(report);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("header\n") > 0);
    file.close();
    FrameHarness h;
    Validation page(h.client, h.frame, fast);
    page.setFileDialog([&report](QWidget *, const QString &) { return report; });
    QStringList asked;
    page.setAppendQuestion([&asked](QWidget *, const QString &path) {
        asked << path;
        return false;
    });
    for (QCheckBox *box : page.groups->checkBoxes)
        box->setChecked(true);
    page.startValidationButton->click();
    QCOMPARE(asked, QStringList{report});
    QVERIFY(!page.isValidationRunning);
    QVERIFY(!h.client.get_validation_running());
    QVERIFY(h.client.get_log_file_name() != report);
    QCOMPARE(QFileInfo(report).size(), qint64(7));
}

void tst_Validation::runWithLoggingOffRecordsOnlyAfterTheThreshold()
{
    ValidationRig rig;
    QTRY_VERIFY_WITH_TIMEOUT(rig.loggedIn(), 10000);
    Validation &page = *rig.page;
    rig.userLogging(false);
    rig.h.client.set_log_granularity(60);
    const QString report = rig.path("report.csv");
    rig.answer = report;
    rig.tickAll();
    page.loggingFormatDropDownLabel->dropDown->setCurrentIndex(1); // semicolon report, comma user log
    QSignalSpy tabs(&page, &Validation::validationSignal);
    QSignalSpy ended(&page, &Validation::validationRunEnded);
    const int writesBefore = rig.sim->writeLog().size();
    ConsoleCapture console;

    page.startValidationButton->click();
    // It says what it does: the report and the expected end on the console, the time left on its bar.
    QCOMPARE(console.count(text("InfoValidationStarted").arg(report, "@").section('@', 0, 0)), 1);
    QVERIFY2(
        page.pbar->format().endsWith(text("ValidationTimeLeft").arg(QString("00:%1").arg(fast.duration + 1))),
        qPrintable(page.pbar->format()));
    QCOMPARE(tabs.count(), 1);
    QCOMPARE(tabs.first().at(0).toBool(), false);
    QVERIFY(!page.startValidationButton->isEnabled());
    QCOMPARE(page.startValidationButton->text(), text("ValidationRunning"));
    QVERIFY(!page.groups->checkListGroup->isEnabled());
    QVERIFY(!page.loggingFormatDropDownLabel->isEnabled());
    QVERIFY(rig.h.client.get_validation_running());
    QCOMPARE(rig.h.client.get_log_file_name(), report);
    QCOMPARE(rig.h.client.get_log_granularity(), 1);
    QVERIFY(!rig.h.client.get_log_format());
    QVERIFY(!rig.h.client.get_is_logging());

    // Nothing is written before the threshold (three ticks before it).
    QTRY_VERIFY_WITH_TIMEOUT(page.pbar->value() >= 8, 10000);
    QVERIFY(!page.recording);
    QVERIFY(!QFile::exists(report));

    QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 2, 20000);
    QCOMPARE(tabs.last().at(0).toBool(), true);
    QCOMPARE(page.pbar->value(), 0);
    QVERIFY(page.startValidationButton->isEnabled());
    QCOMPARE(page.startValidationButton->styleSheet(), Defines::activeButtonStyle);
    QCOMPARE(page.resultLabel->text(), text("ValidationFinished").arg(report));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(endOf(ended.first()), (QVariantList{report, true}));
    // The end names the report with the way to its folder.
    std::optional<FileWritten> endLine;
    for (const QString &piece : console.lines())
        if (const auto file = file_written_in(piece))
            endLine = file;
    QVERIFY(endLine);
    QVERIFY(endLine->text.endsWith(text("InfoValidationEnded").arg(report)));
    QCOMPARE(endLine->folder, rig.dir.path());
    QVERIFY(!rig.h.client.get_validation_running());
    QVERIFY(!rig.h.client.get_is_logging());
    QCOMPARE(rig.h.client.get_log_file_name(), rig.path("user.csv"));
    QCOMPARE(rig.h.client.get_log_granularity(), 60);
    QVERIFY(rig.h.client.get_log_format());

    const QStringList file = lines(report);
    QVERIFY(!file.isEmpty());
    QVERIFY(file.first().startsWith(text("LogTimeFormatComma").replace(',', ';') + "; " +
                                    text("OutputValueStringCommaValidation").replace(',', ';')));
    const QList<QStringList> reportRows = rows(report, ';');
    QVERIFY(!reportRows.isEmpty());
    QVERIFY(allRowsHave(reportRows, validationRowFields));
    QVERIFY(reportRows.first().at(3).contains(',')); // decimal comma
    QTest::qWait(3 * period.count());
    QVERIFY(!QFile::exists(rig.path("user.csv")));

    using SimWrites::bracketed;
    using SimWrites::line;
    const QStringList expected =
        bracketed({line(104, {1})}) + bracketed({line(16, {1})}) + bracketed({line(104, {0})});
    QCOMPARE(rig.sim->writeLog().mid(writesBefore), expected);
}

void tst_Validation::runWithLoggingOnAppendsFromTheStartAndHandsBack()
{
    ValidationRig rig(lateThreshold);
    QTRY_VERIFY_WITH_TIMEOUT(rig.loggedIn(), 10000);
    Validation &page = *rig.page;
    const QString report = rig.path("report.csv");
    {
        QFile earlier(report);
        QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Text));
        earlier.write("an earlier report\n");
    }
    rig.answer = report;
    rig.userLogging(true);
    QTRY_VERIFY_WITH_TIMEOUT(!rows(rig.path("user.csv"), ',').isEmpty(), 10000);
    rig.tickAll();

    page.startValidationButton->click();
    QVERIFY(page.isValidationRunning);
    // Rows reach the report well before the run switches logging on itself.
    QTRY_VERIFY_WITH_TIMEOUT(lines(report).size() > 1 || page.recording, 10000);
    QVERIFY(!page.recording);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isValidationRunning, 20000);

    QVERIFY(rig.h.client.get_is_logging());
    QCOMPARE(rig.h.client.get_log_file_name(), rig.path("user.csv"));
    QVERIFY(rig.h.client.get_log_format());
    QCOMPARE(rig.h.client.get_log_granularity(), 1);
    const int userRows = rows(rig.path("user.csv"), ',').size();
    QTRY_VERIFY_WITH_TIMEOUT(rows(rig.path("user.csv"), ',').size() > userRows + 1, 10000);
    rig.h.client.set_is_logging(false);
    QTest::qWait(3 * period.count());

    const QStringList file = lines(report);
    QCOMPARE(file.first(), QStringLiteral("an earlier report"));
    const QList<QStringList> reportRows = rows(report, ',').mid(1);
    QVERIFY(reportRows.size() > 5);
    QCOMPARE(reportRows.size(), file.size() - 1); // no second header
    QVERIFY(allRowsHave(reportRows, validationRowFields));
    QVERIFY(allRowsHave(rows(rig.path("user.csv"), ','), ordinaryRowFields));
}

void tst_Validation::loginEndedDuringTheRunLeavesLoggingOff()
{
    ValidationRig rig(shortRun);
    QTRY_VERIFY_WITH_TIMEOUT(rig.loggedIn(), 10000);
    Validation &page = *rig.page;
    rig.answer = rig.path("report.csv");
    rig.userLogging(true);
    rig.tickAll();
    QSignalSpy tabs(&page, &Validation::validationSignal);
    QSignalSpy ended(&page, &Validation::validationRunEnded);
    page.startValidationButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.pbar->value() >= 10, 10000);
    rig.h.click(); // logout
    QTRY_VERIFY_WITH_TIMEOUT(!rig.h.client.connected, 10000);

    QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 2, 20000);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(endOf(ended.first()), (QVariantList{rig.path("report.csv"), false}));
    QVERIFY(!page.recording);
    QVERIFY(!rig.h.client.get_is_logging());
    QVERIFY(!rig.h.client.get_validation_running());
    QCOMPARE(rig.h.client.get_log_file_name(), rig.path("user.csv"));
    QVERIFY(page.startValidationButton->isEnabled());
    // Nothing was sent once the link was closed: the last write is not the output switch-off.
    QVERIFY(!rig.sim->writeLog().contains(SimWrites::line(104, {0})));
}

void tst_Validation::closingStopsTheRunAndItsOutput()
{
    ValidationRig rig;
    QTRY_VERIFY_WITH_TIMEOUT(rig.loggedIn(), 10000);
    Validation &page = *rig.page;
    rig.answer = rig.path("report.csv");
    rig.tickAll();
    QSignalSpy ended(&page, &Validation::validationRunEnded);
    page.startValidationButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.pbar->value() >= 5, 10000);
    page.stopAtClose();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(endOf(ended.first()), (QVariantList{rig.path("report.csv"), false}));
    QVERIFY(!rig.h.client.get_validation_running());
    QCOMPARE(rig.sim->writeLog().filter(SimWrites::line(104, {0})).size(), 1);
    page.stopAtClose(); // nothing more once stopped
    QCOMPARE(ended.count(), 1);
}

void tst_Validation::loginEndedDuringTheDialogStartsNoRun_data()
{
    QTest::addColumn<bool>("loginAgain");
    QTest::newRow("logged out") << false;
    QTest::newRow("logged in again") << true;
}

// The save dialog is modal and may stay open for minutes: a login that ended meanwhile (even one followed
// by a new login) must not start a run, boost the sensor or switch the validation output on.
void tst_Validation::loginEndedDuringTheDialogStartsNoRun()
{
    QFETCH(bool, loginAgain);
    ValidationRig rig;
    QTRY_VERIFY_WITH_TIMEOUT(rig.loggedIn(), 10000);
    Validation &page = *rig.page;
    rig.tickAll();
    bool ended = false;
    page.setFileDialog([&](QWidget *, const QString &) -> QString {
        rig.h.click(); // logout
        ended = QTest::qWaitFor([&] { return !rig.h.client.connected; }, 10000);
        if (loginAgain) {
            rig.h.click();
            ended = ended &&
                    QTest::qWaitFor(
                        [&] { return rig.h.frame.login.state() == LoginSequence::State::LoggedIn; }, 10000);
        }
        return rig.path("report.csv");
    });
    const int writesBefore = rig.sim->writeLog().size();
    QSignalSpy tabs(&page, &Validation::validationSignal);
    ConsoleCapture console;
    page.startValidationButton->click();
    QVERIFY(ended);
    QVERIFY(
        console.mentions(keyText("WarnLoginChanged", {Language::instance().translate("StartValidation")})));
    QVERIFY(!page.isValidationRunning);
    QVERIFY(!rig.h.client.get_validation_running());
    QCOMPARE(tabs.count(), 0);
    for (const QString &write : rig.sim->writeLog().mid(writesBefore)) {
        QVERIFY2(!write.contains("start=104 "), qPrintable(write));
        QVERIFY2(!write.contains("start=16 "), qPrintable(write));
    }
}

void tst_Validation::languageChangeReachesEveryPart()
{
    FrameHarness h;
    Validation page(h.client, h.frame, fast);
    page.loggingFormatDropDownLabel->dropDown->setCurrentIndex(1);
    Language::instance().current_language = 2;
    page.update_text();
    QCOMPARE(page.validationFrame->title(), text("VALIDATIONCHECKLIST"));
    QCOMPARE(page.groups->checkBoxes.at(3)->text(), text("PressureValidation"));
    QCOMPARE(page.groups->infoLabels.at(2)->text(), QString());
    QCOMPARE(page.groups->infoLabels.at(5)->text(), text("NoteCloseValidation"));
    QCOMPARE(page.loggingFormatDropDownLabel->label->text(), text("LoggingFormat"));
    QCOMPARE(page.loggingFormatDropDownLabel->dropDown->currentIndex(), 0);
    QCOMPARE(page.loggingFormatDropDownLabel->dropDown->itemText(1), text("SeparatorSemiColon"));
    QCOMPARE(page.startValidationButton->text(), text("StartValidation"));
    QCOMPARE(page.co2Zero->startButton->text(), text("StartZero"));
    QCOMPARE(page.ch4Span->frame->title(), text("SPANCH4_GROUP"));
}

QTEST_MAIN(tst_Validation)
#include "tst_Validation.moc"

// A shortened run against the simulator, then one click: the certificate lands beside the report and
// states the device and the verdict. ONX_KEEP_CERTIFICATE names a copy to keep (the README's figure).
void tst_Validation::finishedRunGetsItsCertificate()
{
    ValidationRig rig;
    QTRY_VERIFY_WITH_TIMEOUT(rig.loggedIn(), 10000);
    Validation &page = *rig.page;
    CertificatePanel &panel = *page.certificatePanel;
    rig.userLogging(false);
    rig.answer = rig.path("report.csv");
    rig.tickAll();
    panel.referenceUsed[3]->setChecked(true); // CO2, with a tolerance the simulator's value lies within
    panel.referenceValue[3]->setText("2");
    panel.referenceTolerance[3]->setText("100");
    panel.operatorName->setText("Test Operator");
    QVERIFY(!panel.runButton->isEnabled());
    QSignalSpy tabs(&page, &Validation::validationSignal);
    page.startValidationButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(tabs.count(), 2, 30000);

    QSignalSpy written(&panel, &CertificatePanel::certificateWritten);
    QVERIFY(panel.runButton->isEnabled());
    panel.runButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 30000);
    const QString pdf = written.first().at(0).toString();
    QCOMPARE(QFileInfo(pdf).dir(), QFileInfo(rig.answer).dir());
    QProcess toText;
    toText.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    QVERIFY(toText.waitForFinished(60000));
    const QString textOfPdf = QString::fromUtf8(toText.readAllStandardOutput());
    // A shortened run is too short to certify, and says so.
    QVERIFY2(textOfPdf.contains("Overall verdict: INVALID"), qPrintable(textOfPdf));
    QVERIFY(textOfPdf.contains("a certificate needs at least 30") ||
            textOfPdf.contains("a certiﬁcate needs at least 30"));
    QVERIFY(textOfPdf.contains(rig.h.client.get_Onx_serial_number()));
    QVERIFY(textOfPdf.contains("report.csv"));
    const QString keep = qEnvironmentVariable("ONX_KEEP_CERTIFICATE");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QVERIFY(QFile::copy(pdf, keep));
    }
}
