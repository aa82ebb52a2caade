/*
 * Builds and drives one zero or span procedure widget from its ProcedureRow. The constructor
 * creates the widgets, wires the button and lays them out in that order, because the later steps
 * use what geometry() made. A click checks the list and, for a span, the concentration, then sends
 * the row's command through the client, shows the running text and starts a single-shot timer of
 * `wait`. When the timer fires, ReflectButton reads the row's verdict flag and shows it.
 * forgetVerdict raises `rounds`, so a timer started before it does nothing.
 */
#include "CalibrationProcedure.h"

#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/Client.h"
#include "text/NumberText.h"
#include "ui/SharedFont.h"
#include "ui/sleep_x_msec.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Button style after a failed verdict, built once when the file loads from the shared colour list.
const QString failureStyle = QStringLiteral("color: black; background-color: %1").arg(Defines::colors.at(3));

QString text(const QString &key)
{
    return Language::instance().translate(key);
}
} // namespace

CalibrationProcedure::CalibrationProcedure(Client &sharedClient, const ProcedureRow &procedure,
                                           std::chrono::milliseconds buttonWait, QWidget *parent)
    : QWidget(parent), row(procedure), client(sharedClient), wait(buttonWait)
{
    // geometry must run first: update_text inside control, and appearance, both dereference frame,
    // groups and startButton, which are null until geometry creates them.
    geometry();
    control();
    appearance();
    // Fitted again after appearance has set the button's font, since the fit made inside
    // update_text during control ran before that.
    fitButtonTexts();
}

void CalibrationProcedure::fitButtonTexts()
{
    // Every text the button can carry, so fit_text_size sizes it for the widest. The span refusal
    // is added only when a concentration field exists.
    QStringList texts{row.startKey, row.runningKey, row.successKey, row.failureKey, "CheckListNotCompleted"};
    if (molePercentField)
        texts << QStringLiteral("ErrSpanMolePercent");
    fit_text_size(startButton, Language::instance().translate(texts));
}

void CalibrationProcedure::geometry()
{
    frame = ProcedureGroups::framed(this);
    groups = std::make_unique<ProcedureGroups>(row.groups, frame);
    // Only span rows get the caption and the field. Zero procedures leave both null, and later
    // code tests molePercentField for null to tell the two kinds apart.
    if (row.takesMolePercent) {
        molePercentCaption = new QLabel(groups->checkListGroup);
        molePercentField = new QLineEdit(QStringLiteral("0"), groups->checkListGroup);
    }
    startButton = new QPushButton(frame);
}

void CalibrationProcedure::control()
{
    connect(startButton, &QPushButton::clicked, this, &CalibrationProcedure::on_startButton_clicked);
    update_text();
}

void CalibrationProcedure::appearance()
{
    if (molePercentField) {
        molePercentCaption->setFont(shared_font());
        molePercentField->setFont(shared_font());
        // Inserting at 0 and 1 puts the caption and then the field above the check boxes that
        // ProcedureGroups already added.
        groups->checkListLayout->insertWidget(0, molePercentCaption);
        groups->checkListLayout->insertWidget(1, molePercentField);
    }
    startButton->setFont(shared_font());
    startButton->setStyleSheet(Defines::activeButtonStyle);

    // The blank labels in rows 0 and 2 act as spacers. The check list takes columns 0 to 3, the
    // information takes 4 to 7, and the button sits alone at the bottom right.
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(frame), 0, 0);
    grid->addWidget(groups->checkListGroup, 1, 0, 1, 4);
    grid->addWidget(groups->infoGroup, 1, 4, 1, 4);
    grid->addWidget(new QLabel(frame), 2, 0);
    grid->addWidget(startButton, 3, 7);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(frame);
}

std::optional<double> CalibrationProcedure::molePercent(const QString &text)
{
    const std::optional<double> value = NumberText::fromUserText(text);
    // For example "0" or "-1" parse but are not above zero, and a NaN or infinite result fails
    // isfinite, so each gives nothing.
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return value;
}

bool CalibrationProcedure::allChecked() const
{
    // Zero procedures have no field and skip the concentration test entirely.
    if (molePercentField && !molePercent(molePercentField->text()))
        return false;
    return groups->allTicked();
}

// The refusal says what is missing: a concentration that is no usable number, or a tick.
void CalibrationProcedure::on_startButton_clicked()
{
    if (!allChecked()) {
        // Recomputed only to choose the refusal: a bad concentration is reported in preference to
        // unticked boxes.
        const bool badConcentration = molePercentField && !molePercent(molePercentField->text());
        // Short, like the check-list text: the button keeps the width of its longest text.
        const QString why =
            text(QString::fromLatin1(badConcentration ? "ErrSpanMolePercent" : "CheckListNotCompleted"));
        // The refusal goes to sleep_x_msec with the same wait the verdict uses, and nothing is
        // sent.
        sleep_x_msec(startButton, int(wait.count()), why, {}, 0, true);
        return;
    }
    // The dereference cannot fail: allChecked has just rejected any unusable text. Zero rows get
    // 0.0, which their send ignores.
    const double mol = molePercentField ? *molePercent(molePercentField->text()) : 0.0;
    row.send(client, mol);
    startButton->setEnabled(false);
    startButton->setText(text(row.runningKey));
    startButton->setStyleSheet(Defines::inactiveButtonStyle);
    awaiting = true;
    // The round is captured at the click. If forgetVerdict raises `rounds` from 0 to 1 before the
    // timer fires, the lambda sees 0 != 1 and skips. With `this` as context, no call happens once
    // the widget is gone.
    QTimer::singleShot(wait, this, [this, round = rounds] {
        if (round == rounds)
            ReflectButton();
    });
}

void CalibrationProcedure::ReflectButton()
{
    startButton->setEnabled(true);
    awaiting = false;
    // Reads the client's atomic flag through the row's member pointer. The verdict is whatever the
    // flag holds when the wait ends.
    verdict = (client.*row.verdict).load();
    showStartOrVerdict();
    startButton->setFocus();
    // Emitted for a pass and a fail alike.
    emit verdictShown(QString::fromLatin1(row.name), *verdict);
}

void CalibrationProcedure::forgetVerdict()
{
    // Also re-enables a button that is still disabled while a command is awaited.
    ++rounds;
    awaiting = false;
    verdict.reset();
    startButton->setEnabled(true);
    showStartOrVerdict();
}

void CalibrationProcedure::showStartOrVerdict()
{
    if (!verdict) {
        startButton->setText(text(row.startKey));
        startButton->setStyleSheet(Defines::activeButtonStyle);
        return;
    }
    startButton->setText(text(*verdict ? row.successKey : row.failureKey));
    startButton->setStyleSheet(*verdict ? Defines::activeButtonStyle : failureStyle);
}

void CalibrationProcedure::update_text()
{
    frame->setTitle(text(row.frameTitle));
    groups->update_text();
    if (molePercentCaption)
        molePercentCaption->setText(text(QStringLiteral("SpanMolePercent")));
    fitButtonTexts();
    // While awaiting, the disabled button keeps the running text in the new language. Otherwise it
    // shows the start text or the current verdict.
    if (awaiting)
        startButton->setText(text(row.runningKey));
    else if (startButton->isEnabled())
        showStartOrVerdict();
}
