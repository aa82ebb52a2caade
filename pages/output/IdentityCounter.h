#pragma once
// Counts device serial-number changes between consecutive records: the identity flag turns false on
// the fourth record in a row whose serial number differs from the one before, and true again on the
// next. The first record counts as a change. Never reset. Main thread.
#include <QString>

#include <optional>

class IdentityCounter
{
public:
    // The identity flag for the record with serial number `serial`.
    bool next(const QString &serial);

private:
    std::optional<QString> Onx_serial_number;
    int check_password_counter = 0;
};
