/*
 * reserve_text_size measures each candidate text by setting it on the button and growing the
 * minimum size to fit. sleep_x_msec uses it before disabling the button and schedules a
 * single-shot timer that restores it. endWait is the shared ending of all three variants.
 */
#include "sleep_x_msec.h"

#include "catalogue/Defines.h"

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

void reserve_text_size(QAbstractButton *button, const QStringList &texts)
{
    const QString shown = button->text();
    QSize room = button->minimumSize();
    for (const QString &text : texts) {
        button->setText(text);
        // Example: a minimum of 80×24 with hints of 90×24 and 70×30 gives 90×30; the size only
        // ever grows.
        room = room.expandedTo(button->sizeHint());
    }
    button->setText(shown);
    button->setMinimumSize(room);
}

void fit_text_size(QAbstractButton *button, const QStringList &texts)
{
    // Reset first, so widths from the texts of an earlier language no longer count.
    button->setMinimumSize(0, 0);
    reserve_text_size(button, texts);
}

void sleep_x_msec(QAbstractButton *button, int x, const QString &display_msg, const QString &end_msg,
                  int hard_flag, bool grey_temp)
{
    const QString earlierText = button->text();
    reserve_text_size(button, {earlierText, display_msg, end_msg});
    button->setEnabled(false);
    button->setText(display_msg);
    if (hard_flag || grey_temp)
        button->setStyleSheet(Defines::inactiveButtonStyle);

    // Any non-zero hard_flag selects the hard variant, even when grey_temp is also set.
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
