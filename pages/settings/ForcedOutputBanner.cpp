#include "ForcedOutputBanner.h"

#include "ForcedOutputGuard.h"
#include "Language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ForcedOutputBanner::ForcedOutputBanner(ForcedOutputGuard &guard, QWidget *parent)
    : QFrame(parent), message(new QLabel(this)), releaseButton(new QPushButton(this)), guard(guard),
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
    connect(releaseButton, &QPushButton::clicked, &guard, &ForcedOutputGuard::release);
    connect(&guard, &ForcedOutputGuard::forcedChanged, this, &ForcedOutputBanner::show_forced);
    connect(&guard, &ForcedOutputGuard::timeoutWarning, this, &ForcedOutputBanner::show_warning);
    show_forced(guard.isForced());
}

void ForcedOutputBanner::update_text()
{
    QString text = secondsLeft < 0 ? langua.translate("OutputForced")
                                   : langua.translate("OutputForcedEnds").arg(secondsLeft);
    if (guard.foundAtLogin())
        text += QStringLiteral(" - ") + langua.translate("OutputForcedFound");
    message->setText(text);
    releaseButton->setText(langua.translate("OutputRelease"));
}

void ForcedOutputBanner::show_forced(bool forced)
{
    secondsLeft = -1;
    update_text();
    releaseButton->setVisible(guard.foundAtLogin());
    setVisible(forced);
}

void ForcedOutputBanner::show_warning(int seconds)
{
    secondsLeft = seconds;
    update_text();
}
