#pragma once
// Keeps a scrolled text view at its newest (bottom) line as lines come, until the user scrolls up;
// scrolling back to the bottom follows again. Main thread.
#include <QObject>

class QAbstractScrollArea;

class FollowNewest : public QObject
{
    Q_OBJECT
public:
    // Becomes a child of `area`.
    explicit FollowNewest(QAbstractScrollArea *area);

    bool following() const { return follow; }

private:
    bool follow = true;
};
