/*
 * Builds a line edit that starts in password echo mode, with an optional trailing action whose
 * clicks flip the echo mode and the icon together.
 */
#include "PasswordEdit.h"

#include "catalogue/ImagePath.h"

PasswordEdit::PasswordEdit(bool show_visibility, QWidget *parent)
    : QLineEdit(parent), visibleIcon(ImagePath::instance().of("eye_white.png")),
      hiddenIcon(ImagePath::instance().of("hidden_white.png"))
{
    setEchoMode(QLineEdit::Password);
    if (show_visibility) {
        togglepasswordAction = addAction(visibleIcon, QLineEdit::TrailingPosition);
        connect(togglepasswordAction, &QAction::triggered, this, &PasswordEdit::on_toggle_password_Action);
    }
}

void PasswordEdit::on_toggle_password_Action()
{
    password_shown = !password_shown;
    setEchoMode(password_shown ? QLineEdit::Normal : QLineEdit::Password);
    // Guarded because the slot is public and the action does not exist when built without
    // show_visibility.
    if (togglepasswordAction)
        togglepasswordAction->setIcon(password_shown ? hiddenIcon : visibleIcon);
}
