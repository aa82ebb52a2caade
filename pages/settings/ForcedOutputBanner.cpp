#include "ForcedOutputBanner.h"

#include "ForcedOutputGuard.h"
#include "Language.h"

ForcedOutputBanner::ForcedOutputBanner(ForcedOutputGuard &guard, QWidget *parent)
    : QLabel(parent), langua(Language::instance())
{
    setAlignment(Qt::AlignCenter);
    setStyleSheet("QLabel { color: white; background-color: #C82208; font-weight: bold; padding: 4px; }");
    connect(&guard, &ForcedOutputGuard::forcedChanged, this, &ForcedOutputBanner::show_forced);
    connect(&guard, &ForcedOutputGuard::timeoutWarning, this, &ForcedOutputBanner::show_warning);
    show_forced(guard.isForced());
}

void ForcedOutputBanner::update_text()
{
    setText(secondsLeft < 0 ? langua.translate("OutputForced")
                            : langua.translate("OutputForcedEnds").arg(secondsLeft));
}

void ForcedOutputBanner::show_forced(bool forced)
{
    secondsLeft = -1;
    update_text();
    setVisible(forced);
}

void ForcedOutputBanner::show_warning(int seconds)
{
    secondsLeft = seconds;
    update_text();
}
