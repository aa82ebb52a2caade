#pragma once
// The measured values: one row per value with every fact the program keeps about it, from the input
// register it is read from to the decimals the output page shows. The record key lists, decimals and
// unit columns of Defines are views of this table. Constant; any thread.
#include "RegisterMap.h"

#include <QString>
#include <array>

namespace Reg {

// Which measurement records carry a value: the ordinary one, the validation-mode one, or both.
enum class InRecord
{
    Both,
    Ordinary,
    Validation
};

struct MeasuredValue
{
    const char *key;
    int reg; // first input register of its real; NoRegister for a value the device does not have
    InRecord inRecord;
    bool loggedInValidation; // a value column of the validation-mode log
    // Of the values in the ordinary record, as the output page shows and plots them:
    int decimals;
    int unitColumn;       // UnitColumn
    const char *fileName; // the value's name in the graph-limit file "AnalogMinMax.csv"
    bool clamped;         // plotted clamped to the graph limits

    // Whether the ordinary (or the validation-mode) record carries this value.
    constexpr bool isIn(InRecord record) const { return inRecord == InRecord::Both || inRecord == record; }
};

constexpr int NoRegister = -1;

// In record order: the ordinary record and the validation-mode record each keep the order of their rows.
extern const std::array<MeasuredValue, 20> measuredValues;

// The row of `key`, or nullptr.
const MeasuredValue *measuredValue(const QString &key);

} // namespace Reg
