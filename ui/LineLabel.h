#pragma once
// A titled line edit, or with `toggle` a password field with a show/hide action that starts empty.
// Typing (not setText) is reported to the controller. The controller is the Qt
// parent when that implements FormController; it is fixed at construction. Validators are set by the
// users on `lineEdit`. Main thread.
#include <QWidget>

class FormController;
class InfoLabel;
class QLabel;
class QLineEdit;

class LineLabel : public QWidget
{
    Q_OBJECT
public:
    explicit LineLabel(const QString &name, const QString &defaultText = {}, bool config = false,
                       QWidget *parent = nullptr, bool toggle = false, bool info_popup = false,
                       const QString &info_text = "Body");

    void on_field_changed();

    const QString name;
    const QString defaultText;
    const bool config;
    const bool toggle;
    const bool info_popup;
    const QString info_text;
    FormController *const controller;

    QLabel *label = nullptr;
    QLineEdit *lineEdit = nullptr;   // a PasswordEdit with toggle
    InfoLabel *info_label = nullptr; // only with info_popup

private:
    void geometry();
    void control();
    void appearance();
};
