#pragma once
// A titled drop-down. An entry pressed with the mouse in the open list counts as a user change and is
// reported to the controller; keyboard and programmatic selection are not. The controller is the Qt
// parent when that implements FormController; it is fixed at construction. Main thread.
#include <QStringList>
#include <QWidget>

class FormController;
class InfoLabel;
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

    QLabel *label = nullptr;
    MyQComboBox *dropDown = nullptr;
    InfoLabel *info_label = nullptr; // only with info_popup

private:
    void geometry();
    void control();
    void appearance();
};
