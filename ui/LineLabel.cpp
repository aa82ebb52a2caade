/*
 * A titled line edit, or a password field, that tells the parent's FormController only of typing.
 */
#include "LineLabel.h"

#include "FormController.h"
#include "InfoLabel.h"
#include "LabelledLayout.h"
#include "PasswordEdit.h"
#include "SharedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

LineLabel::LineLabel(const QString &title, const QString &initialText, bool framed, QWidget *parent,
                     bool passwordToggle, bool withInfo, const QString &infoKey)
    : QWidget(parent), name(title), defaultText(initialText), config(framed), toggle(passwordToggle),
      info_popup(withInfo), info_text(infoKey), controller(dynamic_cast<FormController *>(parent))
{
    geometry();
    control();
    appearance();
}

void LineLabel::geometry()
{
    label = new QLabel(name, this);
    if (toggle)
        lineEdit = new PasswordEdit(true, this);
    else
        lineEdit = new QLineEdit(this);
    if (info_popup)
        info_label = new InfoLabel(info_text, this);
}

void LineLabel::control()
{
    // A password field ignores defaultText and starts empty.
    if (!toggle)
        lineEdit->setText(defaultText);
    // textEdited is emitted by typing and not by setText, so filling the field from code marks no
    // edit.
    connect(lineEdit, &QLineEdit::textEdited, this, &LineLabel::on_field_changed);
}

void LineLabel::appearance()
{
    label->setFont(shared_font());
    lineEdit->setFont(shared_font());
    if (config) {
        lay_out_framed(this, label, info_label, lineEdit);
        return;
    }
    // The leading stretch pushes title and field to the bottom of a taller widget.
    lay_out_plain(this, label, info_label, lineEdit)->insertStretch(0, 1);
}

void LineLabel::on_field_changed()
{
    if (controller)
        controller->fieldEdited();
}
