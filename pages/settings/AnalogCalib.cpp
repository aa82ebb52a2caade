/*
 * Drives the device's analogue output from this panel. Two codes are sent as the 4 mA and 20 mA
 * calibration, and a test mode forces the output to one code. Once attachGuard has run, a guided
 * calibration dialog can fill the two fields. Every field is parsed by codeFromText and checked
 * against MaxCode before anything is sent. override_DAC is true while no test runs, and setTesting
 * flips it together with the look of the test controls. The guard hears of each accepted start,
 * stop and code change, and its release signal puts the panel back in the stopped look.
 */
#include "AnalogCalib.h"

#include "ForcedOutputGuard.h"
#include "GuidedCalibration.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "ui/InfoLabel.h"
#include "ui/LineLabel.h"
#include "ui/SharedFont.h"
#include "ui/sleep_x_msec.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace {

// A borderless box that puts `button` level with the line edits, whose titles stand above them.
QGroupBox *alignmentBox(QPushButton *button, QWidget *top, QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    box->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0px solid white; border-radius: 0px; margin-top: 0px; "
                       "margin-bottom: 0px}") +
        Defines::groupTitleStyle);
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(0);
    // The top widget sits above the button, right-aligned, with no spacing between the rows.
    grid->addWidget(top, 0, 0, Qt::AlignRight);
    grid->addWidget(button, 1, 0);
    return box;
}

void setCodeValidator(LineLabel *field, int top)
{
    // Parented to the line edit. The validator still lets partial text through, so codeFromText
    // checks again.
    field->lineEdit->setValidator(new QIntValidator(0, top, field->lineEdit));
}

} // namespace

AnalogCalib::AnalogCalib(Client &sharedClient, QWidget *parent)
    : QWidget(parent), client(sharedClient), langua(Language::instance())
{
    geometry();
    control();
    appearance();
    fitButtonTexts();
}

void AnalogCalib::geometry()
{
    applyCalibButton = new QPushButton(langua.translate("Apply"), this);
    // Starting texts are 800 and 4020 for the calibration and 800 for the test code.
    min_DAC = new LineLabel(langua.translate("4mAAdjustment"), QStringLiteral("800"), false, this);
    max_DAC = new LineLabel(langua.translate("20mAAdjustment"), QStringLiteral("4020"), false, this);
    overrideDACButton = new QPushButton(langua.translate("Test4-20mAOutput"), this);
    applyDACButton = new QPushButton(langua.translate("Apply"), this);
    test_DAC = new LineLabel(langua.translate("DACValue"), QStringLiteral("800"), false, this);
    guidedButton = new QPushButton(langua.translate("GuidedOpen"), this);
}

void AnalogCalib::control()
{
    setCodeValidator(min_DAC, 1000);
    setCodeValidator(max_DAC, 5000);
    setCodeValidator(test_DAC, 5000);
    applyCalibButton->setStyleSheet(Defines::activeButtonStyle);
    overrideDACButton->setStyleSheet(Defines::activeButtonStyle);
    // The test Apply button and test code field stay disabled until a test starts.
    applyDACButton->setStyleSheet(Defines::inactiveButtonStyle);
    applyDACButton->setEnabled(false);
    test_DAC->setEnabled(false);
    guidedButton->setStyleSheet(Defines::activeButtonStyle);
    // Shown by attachGuard, which creates the dialog this button opens.
    guidedButton->hide();
    client.attachDACButton(overrideDACButton);
    connect(applyCalibButton, &QPushButton::clicked, this, &AnalogCalib::on_CalibButton_clicked);
    connect(applyDACButton, &QPushButton::clicked, this, &AnalogCalib::on_TestButton_clicked);
    connect(overrideDACButton, &QPushButton::clicked, this, &AnalogCalib::on_overrideButton_clicked);
    connect(guidedButton, &QPushButton::clicked, this, &AnalogCalib::on_guidedButton_clicked);
}

void AnalogCalib::appearance()
{
    for (QPushButton *button : {applyCalibButton, overrideDACButton, applyDACButton, guidedButton})
        button->setFont(shared_font());
    grid = new QGridLayout(this);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Row 0 holds the test start button, the test code over 20 columns and its Apply. Row 1 holds
    // the 4 mA and 20 mA fields of 11 columns each, their Apply in the same column 22 and the
    // guided button after it.
    grid->addWidget(alignmentBox(overrideDACButton, new InfoLabel("InfoDAC", this), this), 0, 0, 1, 2);
    grid->addWidget(test_DAC, 0, 2, 1, 20);
    grid->addWidget(alignmentBox(applyDACButton, new QLabel(this), this), 0, 22, 1, 2);
    grid->addWidget(min_DAC, 1, 0, 1, 11);
    grid->addWidget(max_DAC, 1, 11, 1, 11);
    grid->addWidget(alignmentBox(applyCalibButton, new QLabel(this), this), 1, 22, 1, 2);
    grid->addWidget(alignmentBox(guidedButton, new QLabel(this), this), 1, 24, 1, 2);
}

std::optional<qint64> AnalogCalib::codeFromText(const QString &text)
{
    // Only plain digits pass: an empty text, a sign, a space or a decimal point gives nothing.
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    if (!digitsOnly.match(text).hasMatch())
        return std::nullopt;
    bool fits = false;
    const qint64 code = text.toLongLong(&fits);
    // Digits too many for qint64 become its maximum, so they fail the range check rather than the
    // format check: "99999999999999999999" in the 20 mA field gives ErrAnalogMax.
    return fits ? code : std::numeric_limits<qint64>::max();
}

void AnalogCalib::on_CalibButton_clicked()
{
    // The block comes first, so a rejected entry also blocks the button.
    sleep_x_msec(applyCalibButton, buttonBlockMs, langua.translate("ApplyingValues"));
    const auto code4 = codeFromText(min_DAC->lineEdit->text());
    const auto code20 = codeFromText(max_DAC->lineEdit->text());
    if (!code4 || !code20) {
        custom_print(langua.translate("ErrAnalogNum"));
        return;
    }
    // The 20 mA code is checked first, so when both are too large only ErrAnalogMax shows.
    if (*code20 > MaxCode) {
        custom_print(langua.translate("ErrAnalogMax"));
        return;
    }
    if (*code4 > MaxCode) {
        custom_print(langua.translate("ErrAnalogMin"));
        return;
    }
    custom_print(keyText("InfoAnalog", {QString::number(*code4), QString::number(*code20)}));
    client.set_DAC_calibration(int(*code4), int(*code20));
}

// The test code, or nothing (with its message) when the field holds no usable code.
std::optional<int> AnalogCalib::testCode(bool checkRange)
{
    const auto code = codeFromText(test_DAC->lineEdit->text());
    if (!code) {
        custom_print(langua.translate("ErrAnalogSingleNum"));
        return std::nullopt;
    }
    if (checkRange && *code > MaxCode) {
        custom_print(langua.translate("ErrAnalogRange"));
        return std::nullopt;
    }
    return int(*code);
}

// The code register only matters while the flag is on: a field that holds no usable code stops with 0.
int AnalogCalib::stopCode() const
{
    const auto code = codeFromText(test_DAC->lineEdit->text());
    return code && *code <= MaxCode ? int(*code) : 0;
}

// A press that slips in while no test runs (the block's end enables the button whatever the state) must
// not switch the device's output test on behind the stopped look.
void AnalogCalib::on_TestButton_clicked()
{
    sleep_x_msec(applyDACButton, buttonBlockMs, langua.translate("ApplyingValue"));
    // override_DAC is true when no test is running.
    if (override_DAC)
        return;
    const auto code = testCode(true);
    if (!code)
        return;
    custom_print(keyText("InfoAnalogSingle", {QString::number(*code)}));
    // The guard hears of the new code only when the client took it, and only once a guard is
    // attached.
    if (client.set_DAC_test_code(*code, true) && guard)
        guard->testCodeChanged(*code);
}

// The block and the guard show what the device took: a refused start stays stopped, and a refused stop
// keeps the test (and the guard's time-out) running so that it can be stopped again.
void AnalogCalib::on_overrideButton_clicked()
{
    // Without a link nothing is sent; the panel just shows the stopped state.
    if (!client.connected) {
        setTesting(false);
        return;
    }
    // True while stopped, so this press starts the test; false while a test runs, so it stops it.
    const bool start = override_DAC;
    // Starting drives the output, so its code is checked like a test Apply; a stop must always go out,
    // whatever the field holds.
    const auto code = start ? testCode(true) : std::optional<int>(stopCode());
    if (!code || !client.set_DAC_test_code(*code, start))
        return;
    setTesting(start);
    if (!guard)
        return;
    if (start)
        guard->testStarted(*code);
    else
        guard->testStopped();
}

void AnalogCalib::attachGuard(ForcedOutputGuard &outputGuard)
{
    // Kept as a pointer; the panel does not own the guard.
    guard = &outputGuard;
    // A release by the guard, such as its time-out, shows the panel as stopped.
    connect(guard, &ForcedOutputGuard::releasedSignal, this, [this] { setTesting(false); });
    guidedDialog = new QDialog(this);
    guided = new GuidedCalibration(client, outputGuard, guidedDialog);
    auto *box = new QVBoxLayout(guidedDialog);
    box->addWidget(guided);
    // Offered codes only fill the fields; nothing reaches the device until Apply.
    connect(guided, &GuidedCalibration::codesOffered, this, &AnalogCalib::offerCodes);
    // The drives end with the dialog: the loop follows the measured value again.
    connect(guidedDialog, &QDialog::finished, guard, &ForcedOutputGuard::release);
    guidedDialog->setWindowTitle(langua.translate("GuidedCalibration"));
    guidedButton->show();
}

void AnalogCalib::on_guidedButton_clicked()
{
    // The one dialog made in attachGuard is reused, so it keeps its state between openings.
    guidedDialog->show();
    guidedDialog->raise();
    guidedDialog->activateWindow();
}

void AnalogCalib::offerCodes(int code4mA, int code20mA)
{
    min_DAC->lineEdit->setText(QString::number(code4mA));
    max_DAC->lineEdit->setText(QString::number(code20mA));
}

void AnalogCalib::setTesting(bool testing)
{
    // Inverted: the flag is true while no test runs.
    override_DAC = !testing;
    overrideDACButton->setText(langua.translate(testing ? "AnalogStopButton" : "AnalogStartButton"));
    applyDACButton->setEnabled(testing);
    applyDACButton->setStyleSheet(testing ? Defines::activeButtonStyle : Defines::inactiveButtonStyle);
    test_DAC->setEnabled(testing);
}

void AnalogCalib::fitButtonTexts()
{
    // Each button is sized for the widest of the texts it can show.
    fit_text_size(overrideDACButton,
                  langua.translate(QStringList{"Test4-20mAOutput", "AnalogStopButton", "AnalogStartButton"}));
    fit_text_size(applyCalibButton, langua.translate(QStringList{"Apply", "ApplyingValues"}));
    fit_text_size(applyDACButton, langua.translate(QStringList{"Apply", "ApplyingValue"}));
}

void AnalogCalib::update_text()
{
    applyCalibButton->setText(langua.translate("Apply"));
    min_DAC->label->setText(langua.translate("4mAAdjustment"));
    max_DAC->label->setText(langua.translate("20mAAdjustment"));
    // A running test keeps the text that says how to stop it.
    overrideDACButton->setText(langua.translate(override_DAC ? "Test4-20mAOutput" : "AnalogStopButton"));
    applyDACButton->setText(langua.translate("Apply"));
    test_DAC->label->setText(langua.translate("DACValue"));
    guidedButton->setText(langua.translate("GuidedOpen"));
    fitButtonTexts();
    // guided stays null until attachGuard has run.
    if (guided) {
        guidedDialog->setWindowTitle(langua.translate("GuidedCalibration"));
        guided->update_text();
    }
}
