/*
 * Builds the averaging setting: a framed group holding an NRadioButtons pair and a small count
 * field. The constructor runs three steps in a fixed order: geometry() creates the child widgets,
 * control() sets validation and the start state, and appearance() styles and lays them out. The
 * later two dereference what geometry() made, so they cannot run first. The count field and
 * notifier are handed to NRadioButtons together with the client and controller.
 */
#include "RadioSetup.h"

#include "FormController.h"
#include "NRadioButtons.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

RadioSetup::RadioSetup(const LinkStatus *linkStatus, const QString &groupTitle, const QString &entryText,
                       NotificationLabel *notifier, QWidget *parent, bool withInfo, const QString &infoKey)
    : QWidget(parent), client(linkStatus), controller(dynamic_cast<FormController *>(parent)),
      textEntry(entryText), notificationLabel(notifier), info_popup(withInfo), info_text(infoKey),
      groupName(groupTitle), langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

void RadioSetup::geometry()
{
    group = new QGroupBox(groupName, this);
    averageNumberText = new QLineEdit(QStringLiteral("60"), this);
    averageRadioButtons = new NRadioButtons(
        client, controller, textEntry, langua.translate(QStringList{"InactiveNoMA", "ActiveMA"}),
        averageNumberText, notificationLabel, this, info_popup, info_text);
    spacer = new QLabel(this);
}

// The start state is set with signals blocked: the controller may not be complete yet.
void RadioSetup::control()
{
    // The validator is parented to the field, so it is deleted with it; it accepts integers from 0
    // through 10000, which includes the starting 60.
    averageNumberText->setValidator(new QIntValidator(0, 10000, averageNumberText));
    averageNumberText->setEnabled(false);
    // The blocker lives until the function returns, so the first button's signals are suppressed
    // only for this setChecked.
    const QSignalBlocker blocker(averageRadioButtons->radioButtons.first());
    averageRadioButtons->radioButtons.first()->setChecked(true);
}

void RadioSetup::appearance()
{
    averageNumberText->setMaximumSize(40, 20);
    group->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid grey; border-radius: 0px; margin-top: 0px; "
                       "margin-bottom: 0px; padding: 0px}") +
        Defines::groupTitleStyle);
    auto *countBox = new QGroupBox(group);
    countBox->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0px solid white; border-radius: 0px; margin-top: 0px; "
                       "margin-bottom: 0px}") +
        Defines::groupTitleStyle);
    auto *countColumn = new QVBoxLayout(countBox);
    countColumn->addWidget(spacer);
    countColumn->addWidget(averageNumberText);

    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(averageRadioButtons, 0, 0, 1, 20);
    grid->addWidget(countBox, 0, 22, 1, 2);

    auto *outer = new QHBoxLayout(this);
    outer->addWidget(group);
}
