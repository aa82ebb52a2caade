#pragma once
// A titled drop-down. An entry pressed with the mouse in the open list counts as a user change: it
// enables the configuration form's Apply (directly, or through a block's own controller) and drives the
// bound fields of the 4-20 mA range. Keyboard and programmatic selection do not. The controller is the
// Qt parent when that implements FormController; it is fixed at construction. Main thread.
#include <QStringList>
#include <QWidget>

class FormController;
class InfoLabel;
class Language;
class MyQComboBox;
class QLabel;
class QModelIndex;

class DropDownLabel : public QWidget
{
    Q_OBJECT
public:
    explicit DropDownLabel(const QString &name, const QStringList &items = {}, QWidget *parent = nullptr,
                           bool config = false, bool info_popup = false, const QString &info_text = "Body");

    void handleItemPressed(const QModelIndex &index);

    const QString name;
    const QStringList items;
    const bool config;
    const bool info_popup;
    const QString info_text;
    FormController *const controller;
    Language &langua;

    QLabel *label = nullptr;
    MyQComboBox *dropDown = nullptr;
    InfoLabel *info_label = nullptr; // only with info_popup

private:
    void geometry();
    void control();
    void appearance();
    void applyRangeRule(const QString &pressedText);
};
