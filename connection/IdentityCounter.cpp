/*
 * Counts consecutive serial-number changes. A change that arrives with the count above 2 returns
 * false and restarts the count; an unchanged number also resets it.
 */
#include "IdentityCounter.h"

bool IdentityCounter::next(const QString &serialNumber)
{
    const bool changed = Onx_serial_number != serialNumber;
    bool flag = true;
    if (changed && check_password_counter > 2) {
        flag = false;
        check_password_counter = 0;
    } else if (changed) {
        ++check_password_counter;
    } else {
        check_password_counter = 0;
    }
    Onx_serial_number = serialNumber;
    return flag;
}
