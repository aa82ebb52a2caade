#pragma once
// Marks fields of a form as changed (a loaded configuration file set them) until the user applies them or
// the device's own values come back; clearing gives every field its own style again. Main thread.
#include <QHash>
#include <QPointer>
#include <QString>

#include <utility>

class QWidget;

class FieldMarks
{
public:
    void mark(QWidget *field);
    void clear();
    bool isMarked(const QWidget *field) const;
    bool isEmpty() const { return originals.isEmpty(); }

private:
    // The field's own style sheet, given back by clear.
    QHash<QWidget *, std::pair<QPointer<QWidget>, QString>> originals;
};
