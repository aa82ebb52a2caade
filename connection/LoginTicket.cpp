/*
 * Remembers the login number taken at construction and, on each check, compares it and the
 * logged-in state with the live sequence.
 */
#include "LoginTicket.h"

#include "LoginSequence.h"
#include "catalogue/KeyText.h"
#include "catalogue/custom_print.h"

LoginTicket::LoginTicket(const LoginSequence &sequence) : login(&sequence), number(sequence.loginNumber()) {}

bool LoginTicket::current() const
{
    // A new login changes the number, so a relogin to the same device also fails this test.
    return login->state() == LoginSequence::State::LoggedIn && login->loginNumber() == number;
}

bool LoginTicket::stillCurrent(const QString &action) const
{
    if (current())
        return true;
    custom_print(keyText("WarnLoginChanged", {action}));
    return false;
}
