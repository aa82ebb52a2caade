#pragma once
// Language changes refill the form's drop-downs. Main thread.
#include <QStringList>

class QComboBox;

// Replaces the entries of `box` with `items` and selects the entry at the position selected before, so
// a language change never changes what Apply writes. Without a selection before, the first entry.
void refillKeepingPosition(QComboBox *box, const QStringList &items);
