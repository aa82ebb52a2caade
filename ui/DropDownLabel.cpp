/*
 * A titled combo box whose mouse picks in the open list go to the parent's FormController, if the
 * parent is one.
 */
#include "DropDownLabel.h"

#include "FormController.h"
#include "InfoLabel.h"
#include "LabelledLayout.h"
#include "MyQComboBox.h"
#include "SharedFont.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

DropDownLabel::DropDownLabel(const QString &title, const QStringList &choices, QWidget *parent, bool framed,
                             bool withInfo, const QString &infoKey)
    : QWidget(parent), name(title), items(choices), config(framed), info_popup(withInfo), info_text(infoKey),
      controller(dynamic_cast<FormController *>(parent))
{
    geometry();
    control();
    appearance();
}

void DropDownLabel::geometry()
{
    label = new QLabel(name, this);
    dropDown = new MyQComboBox(this);
    if (info_popup)
        info_label = new InfoLabel(info_text, this);
}

void DropDownLabel::control()
{
    // A narrow field cuts its text: the whole entry is one hover away.
    connect(dropDown, &QComboBox::currentTextChanged, dropDown, &QWidget::setToolTip);
    // Connected before the items are added, so selecting the first item already sets the tooltip.
    dropDown->addItems(items);
    // Pressed in the list view, not currentIndexChanged, so keyboard and setCurrentIndex go
    // unreported.
    connect(dropDown->view(), &QAbstractItemView::pressed, this, &DropDownLabel::handleItemPressed);
}

void DropDownLabel::appearance()
{
    label->setFont(shared_font());
    dropDown->setFont(shared_font());
    if (config) {
        lay_out_framed(this, label, info_label, dropDown)->setSpacing(0);
        return;
    }
    lay_out_plain(this, label, info_label, dropDown)->setSpacing(0);
}

void DropDownLabel::handleItemPressed(const QModelIndex &index)
{
    if (controller)
        controller->entryPicked(label->text(), index.data(Qt::DisplayRole).toString());
}
