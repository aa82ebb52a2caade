#pragma once
// A titled row of exclusive radio buttons. Every state change (by the user or by program) notifies the
// controller when a notification label is attached, and enables the attached text entry exactly while
// the "ActiveMA" button is the checked one. Main thread.
#include <QList>
#include <QStringList>
#include <QWidget>

class FormController;
class InfoLabel;
class Language;
class LinkStatus;
class NotificationLabel;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

class NRadioButtons : public QWidget
{
    Q_OBJECT
public:
    NRadioButtons(const LinkStatus *client, FormController *controller, const QString &name,
                  const QStringList &items, QLineEdit *textEntry = nullptr,
                  NotificationLabel *notificationLabel = nullptr, QWidget *parent = nullptr,
                  bool info_popup = false, const QString &info_text = "Body");

    // Runs for the button that changed state, unchecked and checked alike.
    void on_radioButtons_clicked(QAbstractButton *changed);

    const LinkStatus *const client;
    FormController *const controller;
    const QString name;
    const QStringList items;
    QLineEdit *const textEntry;
    NotificationLabel *const notificationLabel;
    const bool info_popup;
    const QString info_text;
    Language &langua;

    QLabel *titleLabel = nullptr;
    QList<QRadioButton *> radioButtons;
    InfoLabel *info_label = nullptr; // only with info_popup

private:
    void geometry();
    void control();
    void appearance();

    QButtonGroup *group = nullptr;
};
