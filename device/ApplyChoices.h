#pragma once
// What the user chose to change in the device's configuration during this login: one optional value per
// field of ApplyDict, empty for a field the user left alone. A configuration write lays the choices over
// what the device holds at that moment, so a field nobody chose goes back exactly as the device has it.
// A plain value, any thread.
#include "ApplyDict.h"

#include <QStringList>

#include <optional>

struct ApplyChoices
{
    std::optional<int> unit;
    std::optional<int> reference_condition;
    std::optional<int> moving_avg_modbus;
    std::optional<int> moving_avg_number_modbus;
    std::optional<int> moving_avg_analog;
    std::optional<int> moving_avg_number_analog;
    std::optional<int> composition_range;
    std::optional<int> mn_model;
    std::optional<int> analog_output;
    std::optional<double> custom_analog_min; // either bound chosen writes both, the other as held
    std::optional<double> custom_analog_max;
    std::optional<int> avg_granularity;
    std::optional<int> modbus_address;
    std::optional<qint64> system_serial;

    // Every field chosen, as `values` has it (a whole configuration to restore).
    static ApplyChoices all(const ApplyDict &values);
    // `held` with the chosen fields written over it. The 4-20 mA bounds are written only when one was
    // chosen: the held ones belong to the held output parameter.
    ApplyDict over(ApplyDict held) const;
    // The fields that differ from `other`: each field of this set whose value `other` lacks or has
    // otherwise.
    ApplyChoices changedFrom(const ApplyChoices &other) const;
    // Only the chosen fields named in `names` (register map names; the serial as
    // "VeldrinOnxSerialNumber").
    ApplyChoices only(const QStringList &names) const;
    bool empty() const;
    // The names of the chosen fields whose value `after` does not hold.
    QStringList notTaken(const ApplyDict &after) const;
};
