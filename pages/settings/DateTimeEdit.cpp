/*
 * Builds the date and time window: a QDateTimeEdit that starts at the current local time, with a
 * calendar popup, and a translated OK button. The constructor shows the window itself, so creating
 * it is all a caller does.
 */
#include "DateTimeEdit.h"

#include "SetupFrame.h"
#include "catalogue/ImagePath.h"
#include "catalogue/Language.h"

#include <QDateTimeEdit>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

DateTimeEdit::DateTimeEdit(SetupFrame &setupForm)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), setupFrame(setupForm)
{
    // The window frees itself on close, so no pointer to it may be kept. Closing without OK leaves
    // the form's time_to_set untouched.
    setAttribute(Qt::WA_DeleteOnClose);
    geometry();
    control();
    appearance();
    show();
}

void DateTimeEdit::geometry()
{
    dateEdit = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    button = new QPushButton(Language::instance().translate("OK"), this);
}

void DateTimeEdit::control()
{
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dateEdit->setCalendarPopup(true);
    connect(button, &QPushButton::clicked, this, &DateTimeEdit::on_button_clicked);
}

void DateTimeEdit::appearance()
{
    setWindowTitle(Language::instance().translate("TimeDateTitle"));
    // The same icon for every branding profile.
    setWindowIcon(QIcon(ImagePath::instance().of(QStringLiteral("icon_p0.png"))));
    resize(500, 90);
    auto *box = new QVBoxLayout(this);
    box->addWidget(dateEdit);
    box->addWidget(button);
}

void DateTimeEdit::on_button_clicked()
{
    // Stored in the form before close, since close deletes this window.
    date_time = dateEdit->dateTime();
    setupFrame.time_to_set = date_time;
    close();
}
