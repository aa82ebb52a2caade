/*
 * Shows the guard's state as a red strip. forcedChanged calls show_forced, which resets any
 * countdown, rebuilds the text and shows the strip only while the output is forced. The time-out
 * warning starts a quarter-second timer. On each tick, count_down reads the guard's remaining time
 * and rewrites the text only when the shown second changes. The Release button is visible only for
 * an output found at login, and it calls the guard's release.
 */
#include "ForcedOutputBanner.h"

#include "ForcedOutputGuard.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ForcedOutputBanner::ForcedOutputBanner(ForcedOutputGuard &outputGuard, QWidget *parent)
    : QFrame(parent), message(new QLabel(this)), releaseButton(new QPushButton(this)), guard(outputGuard),
      langua(Language::instance())
{
    setObjectName(QStringLiteral("forcedOutputBanner"));
    setStyleSheet(
        "#forcedOutputBanner { background-color: #C82208; } QLabel { color: white; font-weight: bold; "
        "padding: 0px 6px; } QPushButton { color: black; background-color: white; padding: 0px 12px; }");
    message->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->addWidget(message, 1);
    row->addWidget(releaseButton);
    connect(releaseButton, &QPushButton::clicked, &outputGuard, &ForcedOutputGuard::release);
    connect(&outputGuard, &ForcedOutputGuard::forcedChanged, this, &ForcedOutputBanner::show_forced);
    // The count reads the guard's own time-out, in seconds begun, as a clock counting down shows them.
    connect(&outputGuard, &ForcedOutputGuard::timeoutWarning, this, [this] {
        countdown.start();
        count_down();
    });
    // Often enough that the shown second never lags the time-out by more than a fraction.
    countdown.setInterval(250);
    connect(&countdown, &QTimer::timeout, this, &ForcedOutputBanner::count_down);
    // Called once here, so a banner made while an output is already forced appears at once.
    show_forced(outputGuard.isForced());
}

void ForcedOutputBanner::update_text()
{
    QString text = secondsLeft < 0 ? langua.translate("OutputForced")
                                   : keyText(langua, "OutputForcedEnds", {QString::number(secondsLeft)});
    if (guard.foundAtLogin())
        text += QStringLiteral(" - ") + langua.translate("OutputForcedFound");
    message->setText(text);
    releaseButton->setText(langua.translate("OutputRelease"));
}

void ForcedOutputBanner::show_forced(bool forced)
{
    countdown.stop();
    // Any change of the forced state ends a countdown; a fresh one waits for the next warning.
    secondsLeft = -1;
    update_text();
    releaseButton->setVisible(guard.foundAtLogin());
    setVisible(forced);
}

void ForcedOutputBanner::count_down()
{
    // Rounds up: 59001 ms left shows 60, 59000 ms shows 59, and 0 ms shows 0.
    const int seconds = int((guard.timeLeft().count() + 999) / 1000);
    if (seconds == secondsLeft)
        return;
    secondsLeft = seconds;
    update_text();
}
