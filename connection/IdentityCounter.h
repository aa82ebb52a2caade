#pragma once
// The identity count over consecutive records: the flag turns false on the fourth record in a row whose
// serial number differs from the record before it, and true again with the next record. The first
// record counts as a change. Never reset at login or logout. Not thread-safe: one owner (the output
// page, in the main thread).
#include <QString>

#include <optional>

class IdentityCounter
{
public:
    // The identity flag for the record carrying `serialNumber`.
    bool next(const QString &serialNumber);

    int check_password_counter = 0;
    std::optional<QString> Onx_serial_number;
};
