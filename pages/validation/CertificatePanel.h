#pragma once
// The certificate block of the Validation page: the reference gas (any of Hs, WIs, density and CO2,
// each with its tolerance) and the operator's name, taken before a run; after the run a one-click
// certificate of its report, and on demand one for any report or log file chosen from disk. The file is
// read in a worker thread, with its progress shown and a Cancel button; the PDF is printed in the main
// thread and lands beside the report. A cancelled analysis writes no certificate. Destroying the block
// cancels an analysis under way and waits only for the block being read.
// Refusals and results show in the block's message line.
#include "report/ReportAnalyzer.h"
#include "report/RunTimeline.h"
#include "threading/HandOff.h"

#include <QDateTime>
#include <QGroupBox>
#include <QPointer>

#include <atomic>
#include <functional>
#include <optional>

class BackgroundJob;
class Client;
class Language;
class LogViewer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CertificatePanel : public QGroupBox
{
    Q_OBJECT
public:
    static const QStringList &referenceKeys(); // "Hs", "WIs", "Density", "CO2"

    explicit CertificatePanel(Client &client, QWidget *parent = nullptr);
    ~CertificatePanel() override;

    void update_text();

    // The Validation page: a run started (rows stamped before are not the run's; with the user's logging
    // already on they are due from the start), it switched logging on, and it ended with its report at
    // `reportPath`, at its planned end or before. The clock is `now`.
    void runStarted(bool loggingAlreadyOn);
    void recordingStarted();
    void runFinished(const QString &reportPath, bool reachedEnd);
    // The run that ended last in this session, if any.
    const std::optional<RunTimeline> &lastRun() const { return run; }

    // The entered references, or nothing (with a message) when one that is ticked is not usable.
    std::optional<QList<Reference>> references();
    // Asks an analysis under way to stop; returns at once.
    void cancelAnalysis();

    QList<QCheckBox *> referenceUsed;
    QList<QLineEdit *> referenceValue;
    QList<QLineEdit *> referenceTolerance;
    QLineEdit *operatorName = nullptr;
    QPushButton *runButton = nullptr;
    QPushButton *fileButton = nullptr;
    // The log viewer: on the last run's report with its recording window marked, else on a chosen file.
    QPushButton *viewButton = nullptr;
    LogViewer *viewer = nullptr;
    QProgressBar *progress = nullptr; // shown while a report is read
    QPushButton *cancelButton = nullptr;
    QLabel *message = nullptr;

    // The save and open dialogs and the clock, replaceable by tests.
    std::function<QString()> chooseFile;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The last run recorded before this session (the logbook's), when none ended in it.
    std::function<std::optional<RunTimeline>()> recordedRun;
    // The analysis of a report, run in the worker thread; replaceable by tests.
    std::function<ReportSummary(const QString &path, const AnalysisOptions &options)> analyse =
        [](const QString &path, const AnalysisOptions &options) {
            return ReportAnalyzer(options).analyse(path);
        };

protected:
    void showEvent(QShowEvent *event) override;

signals:
    void certificateWritten(const QString &pdfPath);
    void certificateFailed(const QString &text);

private:
    void geometry();
    void control();
    void appearance();
    void certify(const QString &reportPath, AnalysisOptions options);
    void view();
    void print(const QString &reportPath, const ReportSummary &summary);
    void fail(const QString &text);
    void setBusy(bool busy);

    Client &client;
    Language &langua;
    QLabel *referenceTitle = nullptr;
    QLabel *operatorTitle = nullptr;
    QList<QLabel *> referenceNames;
    std::optional<RunTimeline> lastRunOf() const;

    RunTimeline running;
    std::optional<RunTimeline> run; // ended in this session
    bool runActive = false;
    bool busy = false;
    QPointer<BackgroundJob> job;
    std::atomic<bool> cancelled{false};
    HandOff progressReports{this}; // the worker's progress, shown in this thread
};
