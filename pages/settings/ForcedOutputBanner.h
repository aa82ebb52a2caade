#pragma once
// The red "OUTPUT FORCED" strip above the tabs: visible on every tab while the guard counts the 4-20 mA
// output as forced, with the seconds left once the time-out warning came. Main thread.
#include <QLabel>

class ForcedOutputGuard;
class Language;

class ForcedOutputBanner : public QLabel
{
    Q_OBJECT
public:
    explicit ForcedOutputBanner(ForcedOutputGuard &guard, QWidget *parent = nullptr);

    void update_text();

private:
    void show_forced(bool forced);
    void show_warning(int secondsLeft);

    Language &langua;
    int secondsLeft = -1; // -1: no warning yet
};
