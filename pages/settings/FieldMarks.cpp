#include "FieldMarks.h"

#include <QWidget>

namespace {
// Appended to the field's own sheet, so it reaches the editors inside titled fields.
const QString MarkStyle =
    QStringLiteral("\nQComboBox, QLineEdit, QRadioButton { background-color: #FFE28A; color: black; }");
} // namespace

void FieldMarks::mark(QWidget *field)
{
    if (!field || originals.contains(field))
        return;
    originals.insert(field, {QPointer<QWidget>(field), field->styleSheet()});
    field->setStyleSheet(field->styleSheet() + MarkStyle);
}

void FieldMarks::clear()
{
    for (const auto &[field, sheet] : originals)
        if (field)
            field->setStyleSheet(sheet);
    originals.clear();
}

bool FieldMarks::isMarked(const QWidget *field) const
{
    return originals.contains(const_cast<QWidget *>(field));
}
