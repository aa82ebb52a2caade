#pragma once
// A password field, hidden at first, optionally with a trailing eye action that shows or hides the text.
// The action's icon always shows what the next click does. Main thread.
#include <QAction>
#include <QIcon>
#include <QLineEdit>

class PasswordEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PasswordEdit(bool show_visibility = true, QWidget *parent = nullptr);

    void on_toggle_password_Action();

    const QIcon visibleIcon;
    const QIcon hiddenIcon;
    QAction *togglepasswordAction = nullptr; // none without the show/hide action
    bool password_shown = false;
};
