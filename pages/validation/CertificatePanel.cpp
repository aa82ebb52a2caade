/*
 * Implements the certificate block: the references and operator entered by the user, the run
 * timeline fed by the page's run calls, and the certify path. certify validates the ticked
 * references, marks the panel busy and hands the path and options to a BackgroundJob whose worker
 * runs `analyse`. Progress percentages come back through the HandOff, and the continuation the
 * worker returns clears busy, then calls fail or print. print adds the device's parameters and
 * flags only when the client looks logged in. setBusy alone decides which buttons are enabled, and
 * it is re-run whenever run state changes or the panel is shown.
 */
#include "CertificatePanel.h"

#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "certificate/CertificateAssembler.h"
#include "certificate/CertificateDocument.h"
#include "certificate/CertificateWriter.h"
#include "device/Client.h"
#include "pages/viewer/LogViewer.h"
#include "threading/BackgroundJob.h"
#include "ui/SaveFolder.h"
#include "ui/SharedFont.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace {

// Trims, turns a decimal comma into a point, then parses. " 3,5 " gives 3.5, while "1,000.5"
// becomes "1.000.5" and fails. Empty text, letters, NaN or infinity all give nothing.
std::optional<double> numberFrom(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

const QStringList &CertificatePanel::referenceKeys()
{
    // Index i of each reference list matches key i here. The keys serve both as catalogue keys and
    // as the names stored in each Reference.
    static const QStringList keys{"Hs", "WIs", "Density", "CO2"};
    return keys;
}

CertificatePanel::CertificatePanel(Client &sharedClient, QWidget *parent)
    : QGroupBox(parent), client(sharedClient), langua(Language::instance())
{
    // By default the open dialog starts at the last run's report when there is one.
    chooseFile = [this] {
        return SaveFolder::askOpen(this, langua.translate("CertChooseFile"),
                                   run ? run->reportFile : QString(), "*.csv");
    };
    // geometry must run first: control and appearance use the widgets it creates.
    geometry();
    control();
    appearance();
}

// The worker reads at most one more block of the report before it sees the request.
CertificatePanel::~CertificatePanel()
{
    // job is a QPointer, so once the job is gone it reads null and the delete does nothing.
    cancelAnalysis();
    delete job;
}

void CertificatePanel::cancelAnalysis()
{
    // Only raises the flag. The worker reads it through options.cancel.
    cancelled = true;
}

void CertificatePanel::geometry()
{
    referenceTitle = new QLabel(this);
    for (const QString &key : referenceKeys()) {
        referenceUsed << new QCheckBox(this);
        referenceNames << new QLabel(this);
        referenceValue << new QLineEdit(this);
        referenceTolerance << new QLineEdit(this);
        // Each name label carries its key as object name, so it can be found by key whatever the
        // language.
        referenceNames.last()->setObjectName(key);
    }
    operatorTitle = new QLabel(this);
    operatorName = new QLineEdit(this);
    runButton = new QPushButton(this);
    fileButton = new QPushButton(this);
    viewButton = new QPushButton(this);
    viewer = new LogViewer(this);
    progress = new QProgressBar(this);
    cancelButton = new QPushButton(this);
    message = new QLabel(this);
}

void CertificatePanel::control()
{
    // The value and tolerance fields start disabled and follow their tick box.
    for (int i = 0; i < referenceUsed.size(); ++i) {
        QLineEdit *value = referenceValue[i];
        QLineEdit *tolerance = referenceTolerance[i];
        value->setEnabled(false);
        tolerance->setEnabled(false);
        connect(referenceUsed[i], &QCheckBox::toggled, this, [value, tolerance](bool on) {
            value->setEnabled(on);
            tolerance->setEnabled(on);
        });
    }
    connect(runButton, &QPushButton::clicked, this, [this] {
        // Does nothing when there is neither a session run nor a logbook run. Otherwise it
        // certifies with the options that run's timeline gives.
        if (const auto last = lastRunOf())
            certify(last->reportFile, last->options());
    });
    connect(viewButton, &QPushButton::clicked, this, &CertificatePanel::view);
    connect(fileButton, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile();
        // An empty path, from a dismissed dialog, does nothing. A chosen file gets default
        // options.
        if (!path.isEmpty())
            certify(path, {});
    });
    connect(cancelButton, &QPushButton::clicked, this, &CertificatePanel::cancelAnalysis);
    // The worker reports whole percentages.
    progress->setRange(0, 100);
}

void CertificatePanel::appearance()
{
    setFont(shared_font());
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *grid = new QGridLayout(this);
    grid->addWidget(referenceTitle, 0, 0, 1, 4);
    for (int i = 0; i < referenceUsed.size(); ++i) {
        grid->addWidget(referenceUsed[i], i + 1, 0);
        grid->addWidget(referenceNames[i], i + 1, 1);
        grid->addWidget(referenceValue[i], i + 1, 2);
        grid->addWidget(referenceTolerance[i], i + 1, 3);
    }
    // The first row below the reference rows: 5 with the four keys.
    const int row = referenceUsed.size() + 1;
    grid->addWidget(operatorTitle, row, 0, 1, 2);
    grid->addWidget(operatorName, row, 2, 1, 2);
    grid->addWidget(runButton, row + 1, 0, 1, 2);
    grid->addWidget(fileButton, row + 1, 2, 1, 2);
    grid->addWidget(viewButton, row + 2, 0, 1, 2);
    grid->addWidget(progress, row + 3, 0, 1, 3);
    grid->addWidget(cancelButton, row + 3, 3);
    grid->addWidget(message, row + 4, 0, 1, 4);
    cancelButton->setStyleSheet(Defines::activeButtonStyle);
    // Hides the progress bar and Cancel button and styles the buttons before any analysis has run.
    setBusy(false);
    viewButton->setStyleSheet(Defines::activeButtonStyle);
    update_text();
}

void CertificatePanel::update_text()
{
    setTitle(langua.translate("CertificateTitle"));
    referenceTitle->setText(langua.translate("CertReferenceGas"));
    for (int i = 0; i < referenceNames.size(); ++i) {
        referenceNames[i]->setText(langua.translate(referenceKeys()[i]));
        referenceValue[i]->setPlaceholderText(langua.translate("CertReferenceValue"));
        referenceTolerance[i]->setPlaceholderText(langua.translate("CertReferenceTolerance"));
    }
    operatorTitle->setText(langua.translate("CertOperator"));
    runButton->setText(langua.translate("CertRunButton"));
    fileButton->setText(langua.translate("CertFileButton"));
    viewButton->setText(langua.translate("ViewerButton"));
    viewer->update_text();
    cancelButton->setText(langua.translate("CertCancel"));
}

void CertificatePanel::runStarted(bool loggingAlreadyOn)
{
    // recordingFrom stays invalid until recordingStarted unless logging was already on. Resetting
    // `run` disables the run button for the run's duration.
    running = RunTimeline{};
    running.started = now();
    running.recordingFrom = loggingAlreadyOn ? running.started : QDateTime();
    run.reset();
    runActive = true;
    // Passing the current busy state leaves it unchanged and only refreshes which buttons are
    // enabled.
    setBusy(busy);
}

void CertificatePanel::recordingStarted()
{
    // Only the first switch-on of a run counts.
    if (!running.recordingFrom.isValid())
        running.recordingFrom = now();
}

void CertificatePanel::runFinished(const QString &reportPath, bool reachedEnd)
{
    running.reportFile = reportPath;
    running.reachedEnd = reachedEnd;
    running.ended = now();
    // Copying the finished timeline makes it the last run, which re-enables the run button.
    run = running;
    runActive = false;
    setBusy(busy);
}

void CertificatePanel::view()
{
    const auto last = lastRunOf();
    if (last && !last->reportFile.isEmpty()) {
        std::optional<LogViewer::Window> window;
        // The window is marked only when both ends are known. Otherwise the whole report is shown.
        if (last->recordingFrom.isValid() && last->ended.isValid())
            window = LogViewer::Window{last->recordingFrom, last->ended};
        viewer->open(last->reportFile, window);
    } else if (const QString chosen = viewer->askOpenPath(); !chosen.isEmpty()) {
        viewer->open(chosen);
    } else {
        return;
    }
    viewer->show();
    viewer->raise();
}

std::optional<RunTimeline> CertificatePanel::lastRunOf() const
{
    // A run ended in this session wins over the logbook's. An unset recordedRun counts as none.
    if (run)
        return run;
    return recordedRun ? recordedRun() : std::nullopt;
}

// The logbook may hold a run of the device logged in since the panel was last shown.
void CertificatePanel::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    // Keeps the busy state and only refreshes the run button's enablement.
    setBusy(busy);
}

std::optional<QList<Reference>> CertificatePanel::references()
{
    QList<Reference> out;
    // Unticked rows are skipped. The first ticked row with a bad value or tolerance fails the
    // whole result: a tolerance of "-0.1" is refused, while 0 and a negative value are accepted.
    for (int i = 0; i < referenceUsed.size(); ++i) {
        if (!referenceUsed[i]->isChecked())
            continue;
        const auto value = numberFrom(referenceValue[i]);
        const auto tolerance = numberFrom(referenceTolerance[i]);
        if (!value || !tolerance || *tolerance < 0) {
            fail(keyText(langua, "ErrReferenceValue", {langua.translate(referenceKeys()[i])}));
            return std::nullopt;
        }
        out << Reference{referenceKeys()[i], *value, *tolerance};
    }
    return out;
}

void CertificatePanel::certify(const QString &reportPath, AnalysisOptions options)
{
    // A second request while an analysis runs is ignored.
    if (busy)
        return;
    const auto refs = references();
    if (!refs)
        return;
    options.references = *refs;
    options.cancel = &cancelled;
    // Called in the worker; the job, and so the worker, ends before this block is destroyed.
    options.progress = [this](int percent) {
        // Posted, so the progress bar is touched only in this thread.
        progressReports.post([this, percent] { progress->setValue(percent); });
    };
    // Cleared only after the references passed, so an earlier Cancel does not stop this analysis.
    cancelled = false;
    message->setText(langua.translate("CertWorking"));
    progress->setValue(0);
    setBusy(true);
    // The analysis reads the whole report file; the window keeps painting meanwhile.
    job = new BackgroundJob(
        [this, reportPath, options]() -> BackgroundJob::Continuation {
            const ReportSummary summary = analyse(reportPath, options);
            return [this, reportPath, summary] {
                setBusy(false);
                // A cancelled analysis ends with the message and no certificate.
                if (summary.reasons.contains(InvalidReason::Cancelled))
                    fail(langua.translate("CertReasonCancelled"));
                else
                    print(reportPath, summary);
            };
        },
        this);
}

void CertificatePanel::print(const QString &reportPath, const ReportSummary &summary)
{
    const Records latest = client.latestRecords();
    // Counts as logged in only with a connection and a non-empty parameter dictionary in the
    // latest records. Otherwise the assembler gets null for both the parameters and the flags.
    const bool loggedIn = client.connected && latest.ParamDict && !latest.ParamDict->isEmpty();
    // A snapshot of the client's four flags taken now, not when the run ended.
    const ZeroSpanFlags flags{client.CO2Zeroed, client.CO2Spanned, client.CH4Zeroed, client.CH4Spanned};
    const CertificateData certificate =
        CertificateAssembler::assemble(summary, loggedIn ? latest.ParamDict.get() : nullptr,
                                       loggedIn ? &flags : nullptr, operatorName->text(), now());
    QString error;
    const QString pdf = CertificateWriter::write(reportPath, certificate, langua, &error);
    // An empty path means the write failed, with the writer's reason in `error`.
    if (pdf.isEmpty()) {
        fail(keyText(langua, "ErrCertificateWrite", {error}));
        return;
    }
    const QString text = langua.translate("InfoCertificateWritten")
                             .arg(langua.translate(CertificateDocument::verdictKey(summary.verdict)), pdf);
    message->setText(text);
    print_file_written(text, pdf);
    emit certificateWritten(pdf);
}

void CertificatePanel::fail(const QString &text)
{
    message->setText(text);
    // Each failure is shown in the message line, printed and signalled.
    custom_print(text);
    emit certificateFailed(text);
}

void CertificatePanel::setBusy(bool on)
{
    busy = on;
    fileButton->setEnabled(!on);
    // The run button needs no analysis under way, no run in progress and a last run, from this
    // session or the logbook.
    runButton->setEnabled(!on && !runActive && lastRunOf());
    progress->setVisible(on);
    cancelButton->setVisible(on);
    for (QPushButton *button : {runButton, fileButton})
        button->setStyleSheet(button->isEnabled() ? Defines::activeButtonStyle
                                                  : Defines::inactiveButtonStyle);
}
