#include "LineLabel.h"

#include "FormController.h"
#include "InfoLabel.h"
#include "LabelledLayout.h"
#include "PasswordEdit.h"
#include "SharedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

LineLabel::LineLabel(const QString &name, const QString &defaultText, bool config, QWidget *parent,
                     bool toggle, bool info_popup, const QString &info_text)
    : QWidget(parent), name(name), defaultText(defaultText), config(config), toggle(toggle),
      info_popup(info_popup), info_text(info_text), controller(dynamic_cast<FormController *>(parent))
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
    if (!toggle)
        lineEdit->setText(defaultText);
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
    lay_out_plain(this, label, info_label, lineEdit)->insertStretch(0, 1);
}

void LineLabel::on_field_changed()
{
    if (controller)
        controller->fieldEdited();
}
