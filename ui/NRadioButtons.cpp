/*
 * A titled grid row of exclusive radio buttons. Each toggled signal, for the button unchecked as
 * well as the one checked, runs on_radioButtons_clicked, which may tell the controller and set the
 * enabled state of an attached text entry. Buttons are created in item order and placed in that
 * order in columns.
 */
#include "NRadioButtons.h"

#include "FormController.h"
#include "InfoLabel.h"
#include "SharedFont.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

NRadioButtons::NRadioButtons(const LinkStatus *linkStatus, FormController *formController,
                             const QString &title, const QStringList &choices, QLineEdit *valueEntry,
                             NotificationLabel *notifier, QWidget *parent, bool withInfo,
                             const QString &infoKey)
    : QWidget(parent), client(linkStatus), controller(formController), name(title), items(choices),
      textEntry(valueEntry), notificationLabel(notifier), info_popup(withInfo), info_text(infoKey),
      langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

void NRadioButtons::geometry()
{
    // The title gets a colon appended.
    titleLabel = new QLabel(name + ":", this);
    group = new QButtonGroup(this);
    for (const QString &item : items)
        radioButtons.append(new QRadioButton(item, this));
    if (info_popup)
        info_label = new InfoLabel(info_text, this);
}

void NRadioButtons::control()
{
    group->setExclusive(true);
    for (QRadioButton *button : radioButtons) {
        group->addButton(button);
        // The lambda drops toggled's bool, so the handler gets only the button, checked or
        // unchecked.
        connect(button, &QRadioButton::toggled, this, [this, button] { on_radioButtons_clicked(button); });
    }
}

void NRadioButtons::appearance()
{
    titleLabel->setFont(shared_font());
    titleLabel->setStyleSheet("QLabel{font-size: 8pt;}");
    // Disabled (a level that may not change it), the chosen entry loses its action green.
    const QString indicator =
        QStringLiteral(
            "QRadioButton::indicator::checked {background-color: %1 ;border: 3px "
            "solid; border-color: black;border-radius: 6px;} QRadioButton::indicator::checked:disabled "
            "{background-color: grey;}")
            .arg(Defines::colors[1]);
    auto *grid = new QGridLayout(this);
    if (info_label) {
        auto *row = new QHBoxLayout;
        row->addWidget(titleLabel);
        row->addWidget(info_label, 0, Qt::AlignLeft);
        // An empty label with stretch 4 pushes title and icon to the left.
        row->addWidget(new QLabel(this), 4);
        // The title row spans two columns, like the title alone below.
        grid->addLayout(row, 0, 0, 1, 2);
    } else {
        grid->addWidget(titleLabel, 0, 0, 1, 2);
    }
    for (int column = 0; column < radioButtons.size(); ++column) {
        radioButtons[column]->setStyleSheet(indicator);
        radioButtons[column]->setFont(shared_font());
        // Row 1, one column per item: three items take columns 0, 1 and 2.
        grid->addWidget(radioButtons[column], 1, column);
    }
}

void NRadioButtons::on_radioButtons_clicked(QAbstractButton *changed)
{
    // The controller is told only when a notification label and a controller were both given; it
    // gets the group title without the colon and the button text.
    if (notificationLabel && controller)
        controller->entryPicked(name, changed->text());
    if (textEntry)
        textEntry->setEnabled(changed->text().contains(langua.translate(QStringLiteral("ActiveMA"))));
}
