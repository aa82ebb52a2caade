#pragma once
// The red "OUTPUT FORCED" strip beside the tab titles: visible on every tab while the guard counts the 4-20
// mA output as forced, counting the seconds down once the time-out warning came. An output that a login found
// forced is named as such and offers its Release button. Main thread.
#include <QFrame>
#include <QTimer>

class ForcedOutputGuard;
class Language;
class QLabel;
class QPushButton;

class ForcedOutputBanner : public QFrame
{
    Q_OBJECT
public:
    explicit ForcedOutputBanner(ForcedOutputGuard &guard, QWidget *parent = nullptr);

    void update_text();

    QLabel *message = nullptr;
    QPushButton *releaseButton = nullptr;

private:
    void show_forced(bool forced);
    void count_down();

    ForcedOutputGuard &guard;
    Language &langua;
    int secondsLeft = -1; // -1: no warning yet
    QTimer countdown;
};
