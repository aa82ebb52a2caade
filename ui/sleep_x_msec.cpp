#include "sleep_x_msec.h"

#include "Defines.h"

#include <QAbstractButton>
#include <QTimer>

#include <algorithm>

namespace {

void endWait(QAbstractButton *button, const QString &text, bool enable)
{
    button->setEnabled(enable);
    button->setText(text);
    button->setFocus();
}

} // namespace

void reserve_text_width(QAbstractButton *button, const QStringList &texts)
{
    const QString shown = button->text();
    int width = button->minimumWidth();
    for (const QString &text : texts) {
        button->setText(text);
        width = std::max(width, button->sizeHint().width());
    }
    button->setText(shown);
    button->setMinimumWidth(width);
}

void sleep_x_msec(QAbstractButton *button, int x, const QString &display_msg, const QString &end_msg,
                  int hard_flag, bool grey_temp)
{
    const QString earlierText = button->text();
    reserve_text_width(button, {earlierText, display_msg, end_msg});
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
