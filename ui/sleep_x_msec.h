#pragma once
// Blocks a button for `x` ms while it shows `display_msg`. Returns at once; a single-shot timer on the
// button's event loop ends the wait (dropped if the button is gone by then). Variants:
//  - hard_flag: grey at once; afterwards still disabled and grey, showing `end_msg`;
//  - grey_temp: grey at once; afterwards enabled, showing its earlier text, in the active style;
//  - neither: style untouched; afterwards enabled, showing its earlier text.
// The button receives the focus at the end, and never shrinks: it keeps room for the largest text it has
// shown, so the widgets around it stay where they are. Main thread.
#include <QString>
#include <QStringList>

class QAbstractButton;

void sleep_x_msec(QAbstractButton *button, int x, const QString &display_msg, const QString &end_msg = {},
                  int hard_flag = 0, bool grey_temp = false);

// Gives `button` at least the size its largest text of `texts` needs (a Chinese text can be taller than a
// Latin one), so that changing between them never moves the widgets beside it or below it.
void reserve_text_size(QAbstractButton *button, const QStringList &texts);

// The same for the texts of one language, forgetting the widths of an earlier one: a button's texts are
// known up front, so its first change of text moves nothing either.
void fit_text_size(QAbstractButton *button, const QStringList &texts);
