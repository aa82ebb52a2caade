#include "FollowNewest.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

FollowNewest::FollowNewest(QAbstractScrollArea *area) : QObject(area)
{
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { follow = value >= bar->maximum(); });
    // A longer text raises the maximum before the value moves: the view was at the bottom if it
    // followed until now.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (follow)
            bar->setValue(maximum);
    });
}
