// The Validation page's certificate block: which references it accepts, the certificate of a chosen file
// and of the last run (only the run's rows, with the rows it should have written), beside the report;
// the same verdict for a run's report read again from disk; progress and cancel of the analysis.
#include "catalogue/Language.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "logbook/LogbookRecorder.h"
#include "pages/validation/CertificatePanel.h"
#include "pages/viewer/LogPlot.h"
#include "pages/viewer/LogViewer.h"

#include <qwt_plot_zoneitem.h>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Trailing fields of each generated row. The second field is the serial that appears in
// certificate file names.
const QString Params = QStringLiteral("[15:15],0001234,s1,s2,Enabled,10,1,Bexa,v4.0.4b7,Arvo,MNISO");

// `count` rows at times 10:00:00 plus i seconds, for i from `from` in steps of `step`. Example:
// rows(100, 50, 2.5) runs from 10:01:40 to 10:02:29, and with step 2 it runs to 10:03:18.
QString rows(int from, int count, double co2, int step = 1)
{
    QString out;
    for (int i = from; i < from + count * step; i += step)
        out += QStringLiteral("2026:12:14,%1,%2,0.95,1.02,20.5,1001.0,3.5,0.25,%3\n")
                   .arg(QTime(10, 0).addSecs(i).toString("HH:mm:ss"))
                   .arg(co2)
                   .arg(Params);
    return out;
}

// The real analysis, held after its first progress report until it is asked to stop (or 20 s pass);
// `sawCancel` tells whether the request came.
struct HeldAnalysis
{
    // Shared so that the copy stored in the panel and the test's own instance see the same flag.
    std::shared_ptr<std::atomic<bool>> sawCancel = std::make_shared<std::atomic<bool>>(false);

    ReportSummary operator()(const QString &path, AnalysisOptions options) const
    {
        const auto forward = options.progress;
        const std::atomic<bool> *cancel = options.cancel;
        const auto seen = sawCancel;
        // Runs on the analysis side: it forwards the percentage, then polls the cancel flag every
        // 5 ms for up to 20 s. Reports after a cancel return at once.
        options.progress = [forward, cancel, seen](int percent) {
            forward(percent);
            QDeadlineTimer limit(20000);
            while (!cancel->load() && !limit.hasExpired())
                QThread::msleep(5);
            *seen = cancel->load();
        };
        return ReportAnalyzer(options).analyse(path);
    }
};

} // namespace

class TestCertificatePanel : public QObject
{
    Q_OBJECT

    Language &language = Language::instance();
    Client client{language};
    QTemporaryDir dir;

    // Writes a header line and the body into the temporary directory and returns the path, or an
    // empty string if the file cannot be opened.
    QString report(const QString &name, const QString &body)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write("Date (YYYY:MM:DD),Time (hh:mm:ss), CO2, ..., \n" + body.toUtf8());
        return f.fileName();
    }

    // Ticks reference `index` and fills its value and tolerance; index 3 is CO2.
    static void setReference(CertificatePanel &panel, int index, const QString &value,
                             const QString &tolerance)
    {
        panel.referenceUsed[index]->setChecked(true);
        panel.referenceValue[index]->setText(value);
        panel.referenceTolerance[index]->setText(tolerance);
    }

private slots:
    // Decimal commas and a zero tolerance are accepted. A negative tolerance, an empty value, text
    // and "inf" are rejected, and the message names the translated key.
    void references_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("point") << "2.5"
                               << "0.1" << true;
        QTest::newRow("decimal comma") << "2,5"
                                       << "0,1" << true;
        QTest::newRow("zero tolerance") << "2.5"
                                        << "0" << true;
        QTest::newRow("negative tolerance") << "2.5"
                                            << "-0.1" << false;
        QTest::newRow("no value") << ""
                                  << "0.1" << false;
        QTest::newRow("text") << "abc"
                              << "0.1" << false;
        QTest::newRow("infinite") << "inf"
                                  << "0.1" << false;
    }

    void references()
    {
        QFETCH(QString, value);
        QFETCH(QString, tolerance);
        QFETCH(bool, accepted);
        CertificatePanel panel(client);
        // Reference 0 holds non-numeric text but is not ticked, so it must be ignored.
        panel.referenceValue[0]->setText("not ticked, not read");
        setReference(panel, 3, value, tolerance); // CO2
        const auto refs = panel.references();
        QCOMPARE(bool(refs), accepted);
        if (accepted) {
            QCOMPARE(refs->size(), 1);
            QCOMPARE(refs->at(0).key, QString("CO2"));
            QCOMPARE(refs->at(0).value, 2.5);
        } else {
            QVERIFY(panel.message->text().contains(language.translate("CO2")));
        }
    }

    void chosenFileGetsItsCertificate()
    {
        const QString path = report("chosen.csv", rows(0, 40, 2.5));
        CertificatePanel panel(client);
        // A fixed clock, so the file name's time stamp is known in advance.
        panel.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(12, 30)); };
        panel.chooseFile = [path] { return path; };
        setReference(panel, 3, "2.5", "0.05");
        QSignalSpy written(&panel, &CertificatePanel::certificateWritten);
        QVERIFY(!panel.runButton->isEnabled()); // no run yet
        panel.fileButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 30000);
        QCOMPARE(written.at(0).at(0).toString(), dir.filePath("0001234_20261214-123000_certificate.pdf"));
        QVERIFY(QFileInfo(written.at(0).at(0).toString()).size() > 1000);
        QVERIFY(panel.message->text().contains(language.translate("CertPass")));
    }

    // The run's certificate counts only the rows since the run's start, and expects one a second while
    // logging was on: a report that stopped early is INVALID.
    void lastRunCountsItsOwnRows()
    {
        // The 9.0 rows come before the run's start. If they were counted, they would fail the 2.5
        // ± 0.05 reference.
        const QString path = report("run.csv", rows(0, 10, 9.0) + rows(100, 50, 2.5));
        CertificatePanel panel(client);
        setReference(panel, 3, "2.5", "0.05");
        QSignalSpy written(&panel, &CertificatePanel::certificateWritten);

        QDateTime clock(QDate(2026, 12, 14), QTime(10, 1, 0));
        panel.now = [&clock] { return clock; };
        // From runStarted until runFinished the run button stays disabled.
        panel.runStarted(false);
        QVERIFY(!panel.runButton->isEnabled());
        clock = clock.addSecs(93);
        panel.recordingStarted();
        clock = clock.addSecs(57); // 57 s of logging: 50 rows after the 5 left out and the boundaries
        panel.runFinished(path, true);
        QVERIFY(panel.runButton->isEnabled());
        panel.runButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 30000);
        QVERIFY2(panel.message->text().contains(language.translate("CertPass")),
                 qPrintable(panel.message->text()));

        // 57 + 63 = 120 s of logging, less the same 7, expects 113 rows. The report still holds
        // 50.
        clock = clock.addSecs(63); // the report should now hold 113 rows
        panel.runFinished(path, true);
        panel.runButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 30000);
        QVERIFY(panel.message->text().contains(language.translate("CertInvalid")));
    }

    // "View log..." opens the last run's report with the time logging was on shaded; without a run, the
    // file the user picks, unmarked.
    void viewShowsTheRunsRecordingWindow()
    {
        // Rows from 10:00:00 to 10:03:19.
        const QString path = report("viewed.csv", rows(0, 200, 2.5));
        CertificatePanel panel(client);
        QDateTime clock(QDate(2026, 12, 14), QTime(10, 0, 30));
        panel.now = [&clock] { return clock; };
        QString picked = path;
        panel.viewer->askOpenPath = [&picked] { return picked; };

        panel.viewButton->click();
        QVERIFY(panel.viewer->isVisible());
        QSignalSpy loaded(panel.viewer, &LogViewer::loadFinished);
        QVERIFY(loaded.wait(10000));
        // With no run yet, the view asks for a path, and the chosen file gets no shaded zone.
        QVERIFY(panel.viewer->plot->itemList(QwtPlotItem::Rtti_PlotZone).isEmpty());

        panel.runStarted(false);
        clock = clock.addSecs(20);
        panel.recordingStarted();
        clock = clock.addSecs(100);
        panel.runFinished(path, true);
        // An empty answer from the dialog would open nothing, so the load below must come from the
        // run's own report.
        picked.clear(); // no dialog now: the run's report opens
        panel.viewButton->click();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(panel.viewer->index()->rows, qint64(200));
        const QwtPlotItemList zones = panel.viewer->plot->itemList(QwtPlotItem::Rtti_PlotZone);
        QCOMPARE(zones.size(), 1);
        const QwtInterval marked = static_cast<QwtPlotZoneItem *>(zones.front())->interval();
        const qint64 from = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 50), Qt::UTC).toSecsSinceEpoch();
        // The zone runs from recording start (10:00:30 + 20 s) to the run's end 100 s later, in
        // milliseconds. The clock value is read as UTC.
        QCOMPARE(marked.minValue(), from * 1000.0);
        QCOMPARE(marked.maxValue(), (from + 100) * 1000.0);
    }

    // After a restart the last run comes from the logbook: with its timeline it is certified as before
    // the restart; from an entry that holds only the report's path it is INVALID, and says why.
    void lastRunFromTheLogbook()
    {
        const QString path = report("logged.csv", rows(0, 10, 9.0) + rows(100, 50, 2.5));
        // A fresh logbook in the temporary directory, so it has no earlier run.
        Logbook logbook(dir.filePath("logbook.sqlite"));
        LogbookRecorder recorder(client, logbook);
        recorder.setSerial("0001234");
        QVERIFY(!recorder.lastValidationRun());
        RunTimeline run;
        run.reportFile = path;
        run.started = QDateTime(QDate(2026, 12, 14), QTime(10, 1, 0));
        run.recordingFrom = run.started.addSecs(93);
        run.ended = run.recordingFrom.addSecs(57);
        run.reachedEnd = true;
        recorder.recordValidationRun(run);

        const auto certify = [&](const QString &expected) {
            // Each call builds a new panel that learns the run only through `recordedRun`, with no
            // runStarted or runFinished.
            CertificatePanel panel(client); // a new session
            panel.recordedRun = [&recorder] { return recorder.lastValidationRun(); };
            setReference(panel, 3, "2.5", "0.05");
            QSignalSpy written(&panel, &CertificatePanel::certificateWritten);
            panel.show();
            QVERIFY(panel.runButton->isEnabled());
            panel.runButton->click();
            QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 30000);
            QVERIFY2(panel.message->text().contains(expected), qPrintable(panel.message->text()));
        };
        const auto back = recorder.lastValidationRun();
        QVERIFY(back && back->known);
        QCOMPARE(back->reportFile, path);
        // The stored start comes back with its date and time taken as UTC.
        QCOMPARE(back->options().notBefore, QDateTime(run.started.date(), run.started.time(), Qt::UTC));
        // 50 expected rows from the same 57 s timeline as lastRunCountsItsOwnRows.
        QCOMPARE(back->options().expectedRows, std::optional<int>(50));
        certify(language.translate("CertPass"));

        // Added after the run above, this entry becomes the last validation run while carrying
        // only the path in `detail`.
        LogbookEntry old; // as written before runs kept their timeline
        old.serial = "0001234";
        old.kind = LogbookEntry::Validation;
        old.what = "Validation run";
        old.newValue = "completed";
        old.detail = path;
        QVERIFY(logbook.add(old));
        QVERIFY(!recorder.lastValidationRun()->known);
        certify(language.translate("CertInvalid"));
        // Analyses with that entry's options directly, to confirm the reason behind the INVALID
        // verdict.
        const ReportSummary summary = ReportAnalyzer(recorder.lastValidationRun()->options()).analyse(path);
        QVERIFY(summary.reasons.contains(InvalidReason::TimelineUnknown));
    }

    void runAndDiskAgree_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("tolerance"); // empty: no reference
        QTest::addColumn<QString>("verdict");
        // 2.7 lies outside 2.5 ± 0.05. Fifty rows two seconds apart fall short of one a second.
        // With no reference ticked, there is nothing to assess.
        QTest::newRow("pass") << rows(100, 50, 2.5) << "0.05"
                              << "CertPass";
        QTest::newRow("fail") << rows(100, 50, 2.7) << "0.05"
                              << "CertFail";
        QTest::newRow("every other second") << rows(100, 50, 2.5, 2) << "0.05"
                                            << "CertInvalid";
        QTest::newRow("no reference") << rows(100, 50, 2.5) << ""
                                      << "CertNotAssessed";
    }

    // A report that holds only its run's rows gets the same verdict as the run's certificate when it is
    // read again from disk.
    void runAndDiskAgree()
    {
        QFETCH(QString, body);
        QFETCH(QString, tolerance);
        QFETCH(QString, verdict);
        // The data tag names the file, so each row writes its own report.
        const QString path = report(QStringLiteral("agree_%1.csv").arg(QTest::currentDataTag()), body);
        CertificatePanel panel(client);
        if (!tolerance.isEmpty())
            setReference(panel, 3, "2.5", tolerance);
        QSignalSpy written(&panel, &CertificatePanel::certificateWritten);
        QDateTime clock(QDate(2026, 12, 14), QTime(10, 1, 0));
        panel.now = [&clock] { return clock; };
        panel.runStarted(false);
        clock = clock.addSecs(93);
        panel.recordingStarted();
        clock = clock.addSecs(57);
        panel.runFinished(path, true);
        panel.chooseFile = [path] { return path; };

        // The run button gives the first certificate and the file button the second, and both must
        // show the same verdict in parentheses.
        for (QPushButton *button : {panel.runButton, panel.fileButton}) {
            button->click();
            QTRY_COMPARE_WITH_TIMEOUT(written.size(), button == panel.runButton ? 1 : 2, 30000);
            QVERIFY2(panel.message->text().contains("(" + language.translate(verdict) + ")"),
                     qPrintable(panel.message->text()));
        }
    }

    // The analysis shows its progress; Cancel stops it and no certificate is written.
    void cancelStopsTheAnalysis()
    {
        const QString path = report("cancelled.csv", rows(0, 40, 2.5));
        CertificatePanel panel(client);
        panel.show();
        const HeldAnalysis held;
        // The panel stores a copy; the shared flag still reaches `held`.
        panel.analyse = held;
        panel.chooseFile = [path] { return path; };
        QSignalSpy written(&panel, &CertificatePanel::certificateWritten);
        QVERIFY(!panel.cancelButton->isVisible());
        panel.fileButton->click();
        // Progress reaching 100 means the analysis is now held in the callback, so Cancel is
        // visible and the file button is disabled.
        QTRY_COMPARE_WITH_TIMEOUT(panel.progress->value(), 100, 10000);
        QVERIFY(panel.cancelButton->isVisible());
        QVERIFY(!panel.fileButton->isEnabled());
        panel.cancelButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel.fileButton->isEnabled(), 30000);
        // The flag can be true only if the held callback saw the cancel request.
        QVERIFY(*held.sawCancel);
        QCOMPARE(panel.message->text(), language.translate("CertReasonCancelled"));
        QCOMPARE(written.size(), 0);
        QVERIFY(!panel.cancelButton->isVisible());
    }

    // Closing the window destroys the block: an analysis under way is cancelled, not waited for.
    void destroyingTheBlockCancelsTheAnalysis()
    {
        const QString path = report("closed.csv", rows(0, 40, 2.5));
        auto *panel = new CertificatePanel(client);
        const HeldAnalysis held;
        panel->analyse = held;
        panel->chooseFile = [path] { return path; };
        panel->fileButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(panel->progress->value(), 100, 10000);
        // The analysis is still held when the panel is deleted; `sawCancel` shows that the
        // deletion set the cancel flag.
        delete panel;
        QVERIFY(*held.sawCancel);
    }
};

QTEST_MAIN(TestCertificatePanel)
#include "tst_CertificatePanel.moc"
