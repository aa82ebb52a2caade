#pragma once
// The small window in which the user picks a manual device date and time for the configuration form.
// Stays on top and deletes itself when closed; OK hands the chosen local date and time to the form.
// Main thread.
#include <QDateTime>
#include <QWidget>

#include <optional>

class QDateTimeEdit;
class QPushButton;
class SetupFrame;

class DateTimeEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DateTimeEdit(SetupFrame &setupFrame);

    void on_button_clicked();

    SetupFrame &setupFrame;
    std::optional<QDateTime> date_time;
    QDateTimeEdit *dateEdit = nullptr;
    QPushButton *button = nullptr;

private:
    void geometry();
    void control();
    void appearance();
};
