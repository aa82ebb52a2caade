#pragma once
// Tells of each action of the user (a mouse button or a key pressed anywhere in the program), so that
// the console can keep the lines of one operation apart from those of the next. Installed on the
// application; main thread.
#include <QObject>

#include <functional>

class UserActions : public QObject
{
public:
    UserActions(std::function<void()> onAction, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> onAction;
};
