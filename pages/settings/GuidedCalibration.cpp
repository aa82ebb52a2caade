/*
 * Runs the guided calibration. Drive writes a code as a test code and reports the start to the
 * guard, and the user types what the reference meter shows for each driven code. Compute checks
 * both codes and readings, solves the line through them, releases the test through the guard and
 * offers the two codes through codesOffered. Each refusal goes both to the group's message line
 * and to the console, and a refused step writes nothing. The fields start at codes 800 and 4000,
 * with empty readings.
 */
#include "GuidedCalibration.h"

#include "CalibrationLine.h"
#include "ForcedOutputGuard.h"
#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "text/NumberText.h"
#include "ui/LineLabel.h"
#include "ui/SharedFont.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GuidedCalibration::GuidedCalibration(Client &sharedClient, ForcedOutputGuard &outputGuard, QWidget *parent)
    : QGroupBox(parent), client(sharedClient), guard(outputGuard), langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

std::optional<double> GuidedCalibration::readingFromText(const QString &text)
{
    // A text that NumberText cannot read gives no value, which compute refuses with
    // ErrMeterReading.
    return NumberText::fromUserText(text);
}

void GuidedCalibration::geometry()
{
    codeA = new LineLabel(langua.translate("GuidedCodeA"), "800", false, this);
    codeB = new LineLabel(langua.translate("GuidedCodeB"), "4000", false, this);
    readingA = new LineLabel(langua.translate("GuidedReadingA"), "", false, this);
    readingB = new LineLabel(langua.translate("GuidedReadingB"), "", false, this);
    driveA = new QPushButton(langua.translate("GuidedDrive"), this);
    driveB = new QPushButton(langua.translate("GuidedDrive"), this);
    computeButton = new QPushButton(langua.translate("GuidedCompute"), this);
    message = new QLabel(this);
}

void GuidedCalibration::control()
{
    // code() still checks the range, since a validator lets an unfinished text such as an empty
    // field stand.
    for (LineLabel *field : {codeA, codeB})
        field->lineEdit->setValidator(new QIntValidator(0, CalibrationLine::MaxCode, field));
    connect(driveA, &QPushButton::clicked, this, [this] { drive(codeA); });
    connect(driveB, &QPushButton::clicked, this, [this] { drive(codeB); });
    connect(computeButton, &QPushButton::clicked, this, &GuidedCalibration::compute);
}

void GuidedCalibration::appearance()
{
    setTitle(langua.translate("GuidedCalibration"));
    setFont(shared_font());
    for (QPushButton *button : {driveA, driveB, computeButton}) {
        button->setFont(shared_font());
        button->setStyleSheet(Defines::activeButtonStyle);
    }
    message->setWordWrap(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(codeA, 0, 0);
    grid->addWidget(driveA, 0, 1, Qt::AlignBottom);
    grid->addWidget(readingA, 0, 2);
    grid->addWidget(codeB, 1, 0);
    grid->addWidget(driveB, 1, 1, Qt::AlignBottom);
    grid->addWidget(readingB, 1, 2);
    // The message spans the first two columns, so long refusals wrap under the code fields and
    // drive buttons.
    grid->addWidget(message, 2, 0, 1, 2);
    grid->addWidget(computeButton, 2, 2);
}

void GuidedCalibration::update_text()
{
    setTitle(langua.translate("GuidedCalibration"));
    codeA->label->setText(langua.translate("GuidedCodeA"));
    codeB->label->setText(langua.translate("GuidedCodeB"));
    readingA->label->setText(langua.translate("GuidedReadingA"));
    readingB->label->setText(langua.translate("GuidedReadingB"));
    driveA->setText(langua.translate("GuidedDrive"));
    driveB->setText(langua.translate("GuidedDrive"));
    computeButton->setText(langua.translate("GuidedCompute"));
}

std::optional<int> GuidedCalibration::code(LineLabel *field)
{
    bool ok = false;
    // Surrounding spaces are dropped before the number is read; an empty field or a text like
    // "12a" fails toInt and is refused.
    const int value = field->lineEdit->text().trimmed().toInt(&ok);
    if (!ok || value < 0 || value > CalibrationLine::MaxCode) {
        refuse(langua.translate("ErrGuidedCode"));
        return std::nullopt;
    }
    return value;
}

void GuidedCalibration::refuse(const QString &text)
{
    message->setText(text);
    custom_print(text);
}

void GuidedCalibration::drive(LineLabel *codeField)
{
    const auto value = code(codeField);
    if (!value)
        return;
    if (!client.connected) {
        refuse(langua.translate("ConnectFirstText"));
        return;
    }
    // Written with the test flag on. The guard is told only after the device took the write, so a
    // refused write starts no time-out.
    if (!client.set_DAC_test_code(*value, true)) {
        refuse(langua.translate("ErrGuidedDrive"));
        return;
    }
    message->clear();
    guard.testStarted(*value);
}

void GuidedCalibration::compute()
{
    const auto a = code(codeA);
    // B is read only when A passed, so a bad pair prints a single refusal.
    const auto b = a ? code(codeB) : std::nullopt;
    if (!b)
        return;
    const auto mA = readingFromText(readingA->lineEdit->text());
    const auto mB = readingFromText(readingB->lineEdit->text());
    // Readings are checked before solve, so a bad or out-of-range reading shows ErrMeterReading
    // without trying the line.
    if (!mA || !mB || !CalibrationLine::readingAccepted(*mA) || !CalibrationLine::readingAccepted(*mB)) {
        refuse(langua.translate("ErrMeterReading"));
        return;
    }
    const CalibrationLine::Result line = CalibrationLine::solve(*a, *mA, *b, *mB);
    // Each error from solve has its own message; only None goes on to the release and the offer.
    switch (line.error) {
    case CalibrationLine::Error::None:
        break;
    case CalibrationLine::Error::SamePoint:
        refuse(langua.translate("ErrGuidedSamePoint"));
        return;
    case CalibrationLine::Error::ReadingOutOfRange:
        refuse(langua.translate("ErrMeterReading"));
        return;
    case CalibrationLine::Error::CodeOutOfRange:
        refuse(langua.translate("ErrGuidedRange"));
        return;
    }
    // The meter is read: the loop goes back to the measured value before anything is applied.
    guard.release();
    // The codes are shown and offered whatever the release's outcome; a release the device refused
    // stays owed in the guard, which prints its own error.
    message->setText(
        keyText(langua, "InfoGuidedCodes", {QString::number(line.code4mA), QString::number(line.code20mA)}));
    emit codesOffered(line.code4mA, line.code20mA);
}
