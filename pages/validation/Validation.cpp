/*
 * Runs the Validation tab's timed run and hosts the certificate panel and the four zero and span
 * procedures below it. A click on Start checks the check list and asks for the report file. It
 * then saves the client's logging settings, switches the client into validation mode with the
 * report's name, format and granularity, and starts a ProgressThread. Each queued tick moves the
 * bar, and once the elapsed share passes the recording threshold, logging goes on. At 100 % the
 * run stops, the device's output goes off and the user's logging settings come back. A login that
 * ends mid-run stops further report rows and keeps logging off afterwards.
 */
#include "Validation.h"

#include "CertificatePanel.h"

#include "CH4_span.h"
#include "CH4_zero.h"
#include "CO2_span.h"
#include "CO2_zero.h"
#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "connection/ConnectionFrame.h"
#include "connection/LoginTicket.h"
#include "device/Client.h"
#include "pages/common/LogFileDialog.h"
#include "pages/common/PageHeader.h"
#include "pages/common/ProgressThread.h"
#include "ui/DropDownLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/ScrolledBody.h"
#include "ui/SharedFont.h"
#include "ui/sleep_x_msec.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// These are the keys ProcedureGroups builds the check list and the information block from, each
// group given as a title key followed by its line keys.
const ProcedureGroups::Keys validationKeys{
    "VALIDATIONCHECKLIST",
    {"ValidationMedium", "FlowRate", "TemperatureValidation", "PressureValidation"},
    "VALIDATIONPROCEDUREINFORMATION",
    {"DurationValidation", "OutputValidation", "", "NoteCancelValidation", "NoteSettingsValidation",
     "NoteCloseValidation"}};

// Looks the key up in the current language on every call, so update_text picks up a language
// switch.
QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

// This is the default FileDialog, stored by the constructor; setFileDialog can replace it.
QString askReportFile(QWidget *parent, const QString &proposed)
{
    return LogFileDialog::askFile(parent, proposed, proposed);
}

} // namespace

// Uses the default timings: a 1800-tick run that turns logging on after 600 ticks, with a 3000 ms
// button wait.
Validation::Validation(Client &sharedClient, ConnectionFrame &frame, QWidget *parent)
    : Validation(sharedClient, frame, ValidationTimings(), parent)
{
}

// The original logging settings are read here so restoreUserLogging has values before any run;
// each run reads them again at its start.
Validation::Validation(Client &sharedClient, ConnectionFrame &frame, const ValidationTimings &givenTimings,
                       QWidget *parent)
    : QWidget(parent), timings(givenTimings), duration(givenTimings.duration),
      original_log_format(sharedClient.get_log_format()),
      original_granularity(sharedClient.get_log_granularity()), client(sharedClient), connectionFrame(frame),
      fileDialog(askReportFile)
{
    // The procedures are created first because geometry, control and appearance place and connect
    // them.
    co2Zero = new CO2_zero(sharedClient, givenTimings.buttonWait, this);
    co2Span = new CO2_span(sharedClient, givenTimings.buttonWait, this);
    ch4Zero = new CH4_zero(sharedClient, givenTimings.buttonWait, this);
    ch4Span = new CH4_span(sharedClient, givenTimings.buttonWait, this);
    // The order matters: control fills the drop-down and wires the buttons that geometry created,
    // and appearance lays out widgets from both.
    geometry();
    control();
    appearance();
    fitButtonTexts();
}

Validation::~Validation() = default;

void Validation::geometry()
{
    header = new PageHeader(this);
    // validationFrame must exist before groups and the frame's child widgets, which take it as
    // their parent.
    validationFrame = ProcedureGroups::framed(this);
    groups = std::make_unique<ProcedureGroups>(validationKeys, validationFrame);
    loggingFormatDropDownLabel = new DropDownLabel(text("LoggingFormat"), {}, validationFrame, false, true,
                                                   QStringLiteral("InfoLoggingPopup"));
    pbar = new QProgressBar(validationFrame);
    startValidationButton = new QPushButton(text("StartValidation"), validationFrame);
    certificatePanel = new CertificatePanel(client, this);
    resultLabel = new QLabel(validationFrame);
}

void Validation::fitButtonTexts()
{
    // These are the three texts the Start button can show: running, idle, and the refusal for an
    // unticked check list.
    fit_text_size(startValidationButton,
                  Language::instance().translate(
                      QStringList{"ValidationRunning", "StartValidation", "CheckListNotCompleted"}));
}

void Validation::control()
{
    fillFormats();
    pbar->setRange(0, 100);
    pbar->setValue(0);
    connect(startValidationButton, &QPushButton::clicked, this,
            &Validation::on_startValidationButton_clicked);
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignal, this, &Validation::updateLoginInfo);
    // Only the logged-in flag is used; the int argument is dropped.
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignalTabs, this,
            [this](int, bool loggedIn) { noteLoginState(loggedIn); });
    for (CalibrationProcedure *procedure :
         std::initializer_list<CalibrationProcedure *>{co2Zero, co2Span, ch4Zero, ch4Span}) {
        // Each procedure's verdict is forwarded as this page's procedureVerdict signal.
        connect(procedure, &CalibrationProcedure::verdictShown, this, &Validation::procedureVerdict);
        // The verdicts belong to the device they were made on.
        connect(&connectionFrame, &ConnectionFrame::loginInfoSignalTabs, procedure,
                &CalibrationProcedure::forgetVerdict);
    }
}

void Validation::appearance()
{
    loggingFormatDropDownLabel->label->setStyleSheet(QStringLiteral("QLabel{font-size: 9pt;}"));
    for (QWidget *w : std::initializer_list<QWidget *>{startValidationButton, resultLabel, pbar})
        w->setFont(shared_font());
    resultLabel->setStyleSheet(ProcedureGroups::smallLabelStyle);
    resultLabel->setAlignment(Qt::AlignCenter);
    startValidationButton->setStyleSheet(Defines::activeButtonStyle);

    // The frame uses an 8-column grid. The check list and the information block sit side by side
    // in row 1, the format drop-down is in row 2, the bar and the Start button share row 3, and
    // the result spans row 4.
    auto *frameGrid = new QGridLayout(validationFrame);
    // Empty labels hold row 0 and the rest of row 2 as spacing.
    frameGrid->addWidget(new QLabel(validationFrame), 0, 0);
    frameGrid->addWidget(groups->checkListGroup, 1, 0, 1, 4);
    frameGrid->addWidget(groups->infoGroup, 1, 4, 1, 4);
    frameGrid->addWidget(loggingFormatDropDownLabel, 2, 0);
    frameGrid->addWidget(new QLabel(validationFrame), 2, 1, 1, 3);
    frameGrid->addWidget(pbar, 3, 0, 1, 7);
    frameGrid->addWidget(startValidationButton, 3, 7);
    frameGrid->addWidget(resultLabel, 4, 0, 1, 8, Qt::AlignCenter);

    // Far taller than a laptop screen: the run with its Start button comes first, the certificate and the
    // zero and span procedures scroll below it.
    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    int row = 0;
    grid->addWidget(validationFrame, row++, 0, 1, 2);
    grid->addWidget(certificatePanel, row++, 0, 1, 2);
    grid->addWidget(co2Zero, row++, 0, 1, 2);
    grid->addWidget(new QLabel(body), row++, 0);
    grid->addWidget(co2Span, row++, 0, 1, 2);
    grid->addWidget(new QLabel(body), row++, 0);
    // This spacer row alone gets a stretch, so any spare height lands between the CO2 and the CH4
    // procedures.
    grid->addWidget(new QLabel(body), row, 0);
    grid->setRowStretch(row++, 1);
    grid->addWidget(ch4Zero, row++, 0, 1, 2);
    grid->addWidget(new QLabel(body), row++, 0);
    grid->addWidget(ch4Span, row++, 0, 1, 2);
    grid->addWidget(new QLabel(body), row, 0);
    auto *page = new QVBoxLayout(this);
    page->addWidget(header);
    // A stretch of 1 gives the scroll area all the height the header leaves.
    page->addWidget(scrolled_body(body, this), 1);
}

void Validation::fillFormats()
{
    MyQComboBox *formats = loggingFormatDropDownLabel->dropDown;
    // Clearing first stops a language change from appending a second pair. Refilling also moves
    // the selection back to the first item.
    formats->clear();
    // Index 0 is the comma item; a run turns index 0 into comma_period = true.
    formats->addItems(Language::instance().translate(QStringList{"SeparatorComma", "SeparatorSemiColon"}));
}

bool Validation::allChecked() const
{
    return groups->allTicked();
}

void Validation::setRunningLook(bool running)
{
    startValidationButton->setText(running ? text("ValidationRunning") : text("StartValidation"));
    startValidationButton->setEnabled(!running);
    startValidationButton->setStyleSheet(running ? Defines::inactiveButtonStyle : Defines::activeButtonStyle);
    // The format is read only at a run's start, so the drop-down stays locked while the run goes
    // on.
    loggingFormatDropDownLabel->setEnabled(!running);
}

void Validation::on_startValidationButton_clicked()
{
    // A run needs every check list item ticked. Otherwise only the refusal text goes to the button
    // for buttonWait, and no setting changes.
    if (!allChecked()) {
        sleep_x_msec(startValidationButton, int(timings.buttonWait.count()), text("CheckListNotCompleted"),
                     {}, 0, true);
        return;
    }
    // A cancelled dialog keeps the name proposed so far, for the next try.
    const LoginTicket ticket(connectionFrame.login);
    // The ticket is taken before the file and append questions, so stillCurrent compares against
    // the login as it was before them.
    const QString chosen = fileDialog(this, validationFile);
    // There are three ways out, none of which changes a setting: an empty name from a cancelled
    // dialog, a refused append, or a ticket that is no longer current.
    if (chosen.isEmpty() || !LogFileDialog::mayUse(this, chosen, appendQuestion) ||
        !ticket.stillCurrent(text("StartValidation")))
        return;
    validationFile = chosen;

    // These are the user's log name and logging state, which restoreUserLogging puts back at the
    // end.
    logFile = client.get_log_file_name();
    wasLogging = client.get_is_logging();
    groups->checkListGroup->setEnabled(false);
    setRunningLook(true);
    recording = false;
    loginEndedDuringRun = false;
    // The device's validation output goes on before any logging setting changes.
    start_output();

    comma_period = loggingFormatDropDownLabel->dropDown->currentIndex() == 0;
    // The settings are read again here, since they may have changed since construction or since
    // the last run.
    original_log_format = client.get_log_format();
    original_granularity = client.get_log_granularity();
    client.boost();
    // false tells listeners a run has begun; stop_validation emits true.
    emit validationSignal(false);
    resultLabel->clear();

    // Validation mode first: a pass that comes while the rest changes skips its row instead of writing
    // the user's log in the report's format, or an ordinary row into the report.
    isValidationRunning = true;
    client.set_validation_running(true);
    // The report uses granularity 1; the user's value returns in restoreUserLogging.
    client.set_log_granularity(1);
    client.set_log_format(comma_period);
    client.set_log_file_name(validationFile);

    certificatePanel->runStarted(wasLogging);
    ticks = 0;
    // runText derives the time left and the minute marks from duration, tick and the start time;
    // emplace replaces the previous run's text.
    runText.emplace(duration, timings.tick, QDateTime::currentDateTime());
    custom_print(runText->started(validationFile));
    pbar->setFormat(QStringLiteral("%p%  ") + runText->timeLeft(0));
    // Assigning the new thread destroys the previous run's thread. Its _signal carries the percent
    // that signal_accept receives.
    progressThread = std::make_unique<ProgressThread>(duration, timings.tick);
    connect(progressThread.get(), &ProgressThread::_signal, this, &Validation::signal_accept);
    progressThread->start();
}

void Validation::signal_accept(int progress)
{
    // A tick queued before the run stopped is dropped here.
    if (!isValidationRunning)
        return;
    pbar->setValue(progress);
    ++ticks;
    pbar->setFormat(QStringLiteral("%p%  ") + runText->timeLeft(ticks));
    if (const auto mark = runText->minuteMark(ticks))
        custom_print(*mark);
    // At 100 % the bar returns to 0 before stop_validation, so the next run starts empty.
    if (pbar->value() == 100) {
        pbar->setValue(0);
        stop_validation();
        return;
    }
    // With the defaults, duration 1800 and threshold 600, progress 33 gives 594 and does not
    // qualify, while 34 gives 612 > 600 and switches logging on. recording makes this happen once
    // per run, and a login that ended during the run keeps logging off.
    if (!recording && !loginEndedDuringRun && duration * progress / 100.0 > timings.recordingThreshold) {
        recording = true;
        client.set_is_logging(true);
        certificatePanel->recordingStarted();
    }
}

void Validation::stop_validation(bool stoppedEarly)
{
    // Logging goes off first, before validation mode and the settings change back, so no further
    // report row is written.
    client.set_is_logging(false);
    isValidationRunning = false;
    recording = false;
    setRunningLook(false);
    stop_output();
    client.set_validation_running(false);
    emit validationSignal(true);
    // This comes after validation mode is off, so rows written from here on follow the user's
    // settings.
    restoreUserLogging();
    groups->checkListGroup->setEnabled(true);
    resultLabel->setText(keyText(QStringLiteral("ValidationFinished"), {validationFile}));
    pbar->setFormat(QStringLiteral("%p%"));
    print_file_written(
        keyText(QStringLiteral("InfoValidationEnded"), {QDir::toNativeSeparators(validationFile)}),
        validationFile);
    // The run counts as completed only if the login lasted and the run reached its end.
    certificatePanel->runFinished(validationFile, !loginEndedDuringRun && !stoppedEarly);
    emit validationRunEnded(*certificatePanel->lastRun());
}

void Validation::setRecordedRun(std::function<std::optional<RunTimeline>()> lastRun)
{
    certificatePanel->recordedRun = std::move(lastRun);
}

void Validation::stopAtClose()
{
    // Any certificate analysis is cancelled even when no run is going.
    certificatePanel->cancelAnalysis();
    if (!isValidationRunning)
        return;
    // The thread is stopped first, so it sends no ticks for a run that stop_validation has ended
    // early.
    if (progressThread)
        progressThread->stop();
    custom_print(QStringLiteral("The window closes during the validation run: the run is stopped."));
    stop_validation(true);
}

// Name, format and granularity first, so the distribution thread never sees logging on with the run's
// file. A login that ended during the run switched logging off; that stands.
void Validation::restoreUserLogging()
{
    client.set_log_format(original_log_format);
    client.set_log_granularity(original_granularity);
    client.set_log_file_name(logFile);
    // Logging comes back only if it was on before the run, the login held, and the device is still
    // connected. For example, a user who was logging and then logged out mid-run ends with logging
    // off.
    client.set_is_logging(wasLogging && !loginEndedDuringRun && client.connected);
}

void Validation::noteLoginState(bool loggedIn)
{
    // Only the first logout during a run is noted. A later login does not clear the flag; the next
    // Start resets it.
    if (!loggedIn && isValidationRunning && !loginEndedDuringRun) {
        loginEndedDuringRun = true;
        custom_print(
            QStringLiteral("The login ended during the validation run; the report file %1 receives no "
                           "more rows.")
                .arg(validationFile));
    }
}

void Validation::start_output()
{
    client.set_validation_output(true);
}

void Validation::stop_output()
{
    // Without a connection the switch-off is not sent, and the message says the output may still
    // be on.
    if (!client.connected) {
        custom_print(
            QStringLiteral("The device is not connected: its validation output could not be switched "
                           "off and may still be on."));
        return;
    }
    client.set_validation_output(false);
}

void Validation::updateLoginInfo(const QString &text)
{
    header->updateLoginInfo(text);
}

void Validation::update_text()
{
    validationFrame->setTitle(text("VALIDATIONCHECKLIST"));
    groups->update_text();
    loggingFormatDropDownLabel->label->setText(text("LoggingFormat"));
    // The button keeps the text of the current state, running or idle, in the new language.
    startValidationButton->setText(isValidationRunning ? text("ValidationRunning") : text("StartValidation"));
    fitButtonTexts();
    fillFormats();
    for (CalibrationProcedure *procedure :
         std::initializer_list<CalibrationProcedure *>{co2Zero, co2Span, ch4Zero, ch4Span})
        procedure->update_text();
    certificatePanel->update_text();
}

void Validation::set_windows_instances(QWidget *menu, QWidget *loginpage, QWidget *outputNumerical,
                                       QWidget *infopage)
{
    // These pages are handed, together with the client, to otherPages.closeAll when this window
    // closes.
    otherPages.set(menu, loginpage, outputNumerical, infopage);
}

void Validation::closeEvent(QCloseEvent *event)
{
    otherPages.closeAll(client);
    event->accept();
}
