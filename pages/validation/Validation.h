#pragma once
// The Validation tab: the timed field validation (check list, report file, boost, the device's
// validation output on, logging into the report from about a third of the run to its end, everything
// restored afterwards) above the four zero and span procedures.
//
// Main thread. The run's progress arrives queued from its ProgressThread. The logging settings the run
// changes and the validation-running flag live in the client, read by the distribution thread each
// pass; the end restores name, format and granularity before logging goes back on, so no row of the
// user's log reaches the report and none of the report reaches the user's log.
#include "ProcedureGroups.h"
#include "RunProgressText.h"
#include "ValidationTimings.h"
#include "pages/common/LogFileDialog.h"
#include "pages/common/SiblingPages.h"
#include "report/RunTimeline.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CH4_span;
class CertificatePanel;
class CH4_zero;
class CO2_span;
class CO2_zero;
class Client;
class ConnectionFrame;
class DropDownLabel;
class PageHeader;
class ProgressThread;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class Validation : public QWidget
{
    Q_OBJECT
public:
    // Asks for the report file, proposing `proposed`; empty when cancelled.
    using FileDialog = std::function<QString(QWidget *parent, const QString &proposed)>;

    Validation(Client &client, ConnectionFrame &connectionFrame, QWidget *parent = nullptr);
    Validation(Client &client, ConnectionFrame &connectionFrame, const ValidationTimings &timings,
               QWidget *parent = nullptr);
    ~Validation() override;

    void setFileDialog(FileDialog dialog) { fileDialog = std::move(dialog); }
    // Replaces the question asked before a run appends to an existing report (tests).
    void setAppendQuestion(LogFileDialog::AppendQuestion question) { appendQuestion = std::move(question); }

    void on_startValidationButton_clicked();
    void signal_accept(int progress);
    // `stoppedEarly`: the run did not reach its end (the window closes), so it is not completed.
    void stop_validation(bool stoppedEarly = false);
    // The window closes: a run under way is stopped like at its end, its output switched off, and a
    // certificate analysis is cancelled.
    void stopAtClose();
    // The last run the logbook recorded, which the certificate block offers when this page made none.
    void setRecordedRun(std::function<std::optional<RunTimeline>()> lastRun);
    void start_output();
    void stop_output();
    bool allChecked() const;
    void updateLoginInfo(const QString &text);
    void update_text();
    void set_windows_instances(QWidget *menu, QWidget *loginpage, QWidget *outputNumerical,
                               QWidget *infopage);

    const ValidationTimings timings;
    const int duration;
    bool isValidationRunning = false;
    bool recording = false;
    QString validationFile = QStringLiteral("Veldrin_On-X_validation.csv");
    QString logFile = QStringLiteral("NA");
    bool wasLogging = false;
    bool original_log_format;
    int original_granularity;
    bool comma_period = true;

    PageHeader *header = nullptr;
    QGroupBox *validationFrame = nullptr;
    std::unique_ptr<ProcedureGroups> groups;
    DropDownLabel *loggingFormatDropDownLabel = nullptr;
    QProgressBar *pbar = nullptr;
    QPushButton *startValidationButton = nullptr;
    QLabel *resultLabel = nullptr;
    CO2_zero *co2Zero = nullptr;
    CO2_span *co2Span = nullptr;
    CH4_zero *ch4Zero = nullptr;
    CH4_span *ch4Span = nullptr;
    CertificatePanel *certificatePanel = nullptr;

signals:
    // false when a run starts, true when it ends.
    void validationSignal(bool activate);
    // A zero or span verdict shown by one of the procedures.
    void procedureVerdict(const QString &procedure, bool passed);
    // A run has ended: completed, or its report stopped early because the login ended.
    void validationRunEnded(const RunTimeline &run);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    // Each button that changes its text keeps the width of its widest one.
    void fitButtonTexts();
    void fillFormats();
    void setRunningLook(bool running);
    void noteLoginState(bool loggedIn);
    void restoreUserLogging();

    Client &client;
    ConnectionFrame &connectionFrame;
    FileDialog fileDialog;
    LogFileDialog::AppendQuestion appendQuestion = LogFileDialog::askAppend;
    // The login ended while the run went on: the report stops and logging stays as the logout left it.
    bool loginEndedDuringRun = false;
    std::unique_ptr<ProgressThread> progressThread;
    std::optional<RunProgressText> runText; // of the run in progress
    int ticks = 0;                          // of the run in progress
    SiblingPages otherPages;
};
