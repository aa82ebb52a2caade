#pragma once
// A framed two-button radio group ("InactiveNoMA", "ActiveMA") with a count field that is enabled only
// while "ActiveMA" is checked. Starts with the first button checked and the field disabled, without
// notifying the controller. The controller is the Qt parent when that implements FormController.
// Main thread.
#include <QWidget>

class FormController;
class Language;
class LinkStatus;
class NRadioButtons;
class NotificationLabel;
class QGroupBox;
class QLabel;
class QLineEdit;

class RadioSetup : public QWidget
{
    Q_OBJECT
public:
    explicit RadioSetup(const LinkStatus *client, const QString &groupName = {},
                        const QString &textEntry = {}, NotificationLabel *notificationLabel = nullptr,
                        QWidget *parent = nullptr, bool info_popup = false,
                        const QString &info_text = "Body");

    const LinkStatus *const client;
    FormController *const controller;
    const QString textEntry; // title of the radio group
    NotificationLabel *const notificationLabel;
    const bool info_popup;
    const QString info_text;
    const QString groupName;
    Language &langua;

    QLineEdit *averageNumberText = nullptr;
    NRadioButtons *averageRadioButtons = nullptr;
    QLabel *spacer = nullptr;
    QGroupBox *group = nullptr;

private:
    void geometry();
    void control();
    void appearance();
};
