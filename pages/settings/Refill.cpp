/*
 * Refills a combo box, restoring the old position only while it is in range.
 */
#include "Refill.h"

#include <QComboBox>

void refillKeepingPosition(QComboBox *box, const QStringList &items)
{
    const int position = box->currentIndex();
    box->clear();
    box->addItems(items);
    if (position >= 0 && position < items.size())
        box->setCurrentIndex(position);
}
