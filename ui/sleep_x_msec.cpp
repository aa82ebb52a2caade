#include "sleep_x_msec.h"

#include "Defines.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

void endWait(QAbstractButton *button, const QString &text, bool enable)
{
    button->setEnabled(enable);
    button->setText(text);
    button->setFocus();
}

} // namespace

void sleep_x_msec(QAbstractButton *button, int x, const QString &display_msg, const QString &end_msg,
                  int hard_flag, bool grey_temp)
{
    const QString earlierText = button->text();
    button->setEnabled(false);
    button->setText(display_msg);
    if (hard_flag || grey_temp)
        button->setStyleSheet(Defines::inactiveButtonStyle);

    if (hard_flag) {
        QTimer::singleShot(x, button, [button, end_msg] { endWait(button, end_msg, false); });
    } else if (grey_temp) {
        QTimer::singleShot(x, button, [button, earlierText] {
            endWait(button, earlierText, true);
            button->setStyleSheet(Defines::activeButtonStyle);
        });
    } else {
        QTimer::singleShot(x, button, [button, earlierText] { endWait(button, earlierText, true); });
    }
}
