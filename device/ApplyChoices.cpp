/*
 * Drives every operation on the choice set through one field table, eachField, which hands a
 * callback each field's map name and its member pointers into ApplyChoices and ApplyDict. A field
 * added there takes part in all six operations. The callbacks are generic lambdas, so each field
 * keeps its own optional type. notTaken compares through double with a tolerance, so whole-number
 * and real fields share one comparison.
 */
#include "ApplyChoices.h"

#include "registers/ParameterRecord.h"

#include <cmath>

namespace {

// Every field once: its name, its place in the choices and in the written block.
template <typename Visit> void eachField(Visit &&visit)
{
    visit("Unit", &ApplyChoices::unit, &ApplyDict::unit);
    visit("ReferenceConditions", &ApplyChoices::reference_condition, &ApplyDict::reference_condition);
    visit("ModbusMovingAverage", &ApplyChoices::moving_avg_modbus, &ApplyDict::moving_avg_modbus);
    visit("ModbusMovingAverageCount", &ApplyChoices::moving_avg_number_modbus,
          &ApplyDict::moving_avg_number_modbus);
    visit("4-20mAMovingAverage", &ApplyChoices::moving_avg_analog, &ApplyDict::moving_avg_analog);
    visit("4-20mAMovingAverageCount", &ApplyChoices::moving_avg_number_analog,
          &ApplyDict::moving_avg_number_analog);
    visit("CorrelativeModel", &ApplyChoices::composition_range, &ApplyDict::composition_range);
    visit("MNModel", &ApplyChoices::mn_model, &ApplyDict::mn_model);
    visit("4-20mAOutputParameter", &ApplyChoices::analog_output, &ApplyDict::analog_output);
    visit("4mAEquivalent", &ApplyChoices::custom_analog_min, &ApplyDict::custom_analog_min);
    visit("20mAEquivalent", &ApplyChoices::custom_analog_max, &ApplyDict::custom_analog_max);
    visit("AvgGranularity", &ApplyChoices::avg_granularity, &ApplyDict::avg_granularity);
    visit("VeldrinOnxModbusAddress", &ApplyChoices::modbus_address, &ApplyDict::modbus_address);
    visit(Reg::SerialNumberKey, &ApplyChoices::system_serial, &ApplyDict::system_serial);
}

// Bounds travel as single-precision reals: a value read back counts as taken within that rounding.
bool same(double a, double b)
{
    // The tolerance scales with the larger of 1 and |a|. For a = 4.0 the limit is 4e-6, so
    // 4.0000001 counts as the same; for a = 0.5 the limit is 1e-6.
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
}

} // namespace

ApplyChoices ApplyChoices::all(const ApplyDict &values)
{
    ApplyChoices c;
    eachField([&](const char *, auto choice, auto field) { c.*choice = values.*field; });
    // When the held configuration has no custom bounds, both bounds stay unchosen, so a later
    // over() does not turn the bound write on.
    if (!values.custom_analog_bound) {
        c.custom_analog_min.reset();
        c.custom_analog_max.reset();
    }
    return c;
}

ApplyDict ApplyChoices::over(ApplyDict held) const
{
    eachField([&](const char *, auto choice, auto field) {
        if (this->*choice)
            held.*field = *(this->*choice);
    });
    // Recomputed from the choices alone, so a true value in `held` is cleared when no bound was
    // chosen.
    held.custom_analog_bound = custom_analog_min || custom_analog_max;
    return held;
}

ApplyChoices ApplyChoices::changedFrom(const ApplyChoices &other) const
{
    ApplyChoices c;
    eachField([&](const char *, auto choice, auto) {
        // A field with no choice in this set is never carried over, even when `other` has one.
        if (this->*choice && this->*choice != other.*choice)
            c.*choice = this->*choice;
    });
    return c;
}

ApplyChoices ApplyChoices::only(const QStringList &names) const
{
    ApplyChoices c;
    eachField([&](const char *name, auto choice, auto) {
        // A name is matched against the table's text exactly, case included.
        if (names.contains(QLatin1String(name)))
            c.*choice = this->*choice;
    });
    return c;
}

bool ApplyChoices::empty() const
{
    bool none = true;
    eachField([&](const char *, auto choice, auto) { none = none && !(this->*choice); });
    return none;
}

QStringList ApplyChoices::notTaken(const ApplyDict &after) const
{
    QStringList names;
    eachField([&](const char *name, auto choice, auto field) {
        if (this->*choice && !same(double(*(this->*choice)), double(after.*field)))
            names << QString::fromLatin1(name);
    });
    return names;
}
