#pragma once
// One zero or span procedure of the Validation tab: a check list (and, for a span, the span-gas
// concentration), a start button that sends the client's command, and after a wait the device's verdict
// on that button: the client's flag as decoded from the latest complete poll. The four procedures differ
// only by their row of ProcedureTable. Main thread; the client call blocks it while the bus lock is held.
#include "ProcedureGroups.h"
#include "ProcedureTable.h"

#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class Client;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CalibrationProcedure : public QWidget
{
    Q_OBJECT
public:
    CalibrationProcedure(Client &client, const ProcedureRow &row, std::chrono::milliseconds wait,
                         QWidget *parent = nullptr);

    // The mole percent a span may send: a finite decimal number above 0, with a decimal point or comma;
    // anything else (empty, letters, 0, negative, infinite) refuses the start.
    static std::optional<double> molePercent(const QString &text);

    bool allChecked() const;
    void on_startButton_clicked();
    void ReflectButton();
    // A new login: the verdict on the button belonged to the device before, and a verdict still
    // awaited is dropped.
    void forgetVerdict();
    void update_text();

    const ProcedureRow &row;
    QGroupBox *frame = nullptr;
    std::unique_ptr<ProcedureGroups> groups;
    QLabel *molePercentCaption = nullptr;  // span procedures only
    QLineEdit *molePercentField = nullptr; // span procedures only
    QPushButton *startButton = nullptr;

signals:
    // The verdict is on the button: the device reports the sensor zeroed or spanned, or not.
    void verdictShown(const QString &procedure, bool passed);

private:
    void geometry();
    void control();
    void appearance();
    // The start button keeps the width of its widest text: start, running, verdict or refusal.
    void fitButtonTexts();

    void showStartOrVerdict();

    Client &client;
    const std::chrono::milliseconds wait;
    std::optional<bool> verdict; // shown on the button
    bool awaiting = false;       // a command went out, its verdict is not shown yet
    int rounds = 0;              // counts forgetVerdict, so a verdict awaited before it is dropped
};
