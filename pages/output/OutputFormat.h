#pragma once
// How the live output page turns record values into label texts and graph points: rounding, the unit
// system 4 and pressure rules, the placeholder overrides and the boost flag. Pure functions; any thread.
#include "device/Record.h"

#include <QString>

class OutputFormat
{
public:
    // `value` rounded to `decimals` places (nearest, ties to even on the stored binary value), written in
    // the shortest form that reads back the same, with at least one decimal: 12.0, 0.25, -1.0, 1e-05.
    static QString numberText(double value, int decimals);

    // Label text of entry `index` of the measured values for the record value `value`, with unit
    // system `unitCode` (1..4) and the sensor's boost state. A value that is not finite shows "N/A".
    static QString valueText(int index, double value, int unitCode, bool boosting);

    // Label text of a parameter: texts unchanged, whole numbers in decimal, reals in the shortest form.
    static QString parameterText(const RecordValue &value);

    // Boost under way: bit 15 of status word 1, the third character of its "0b..." text.
    static bool isBoosting(const QString &status1Text);
    // CO2 value not available: bit 7 of status word 2, the eleventh character of its "0b..." text.
    static bool co2Unavailable(const QString &status2Text);
    // What the CO2 label shows while the CO2 value is not available.
    static QString co2UnavailableText(bool boosting);

    // `value` clamped to [min, max].
    static double cappValue(double value, double min, double max);
    // y of the graph point of entry `index`: the first fourteen values clamped to [min, max], the
    // pressure in mbar for unit systems 1 and 2, temperature and the other pressures as they come.
    static double graphValue(int index, double value, int unitCode, double min, double max);

    static const QString notAvailable;
    static const QString boostingPlaceholder;

private:
    static double roundedShown(int index, double value, int unitCode);
    static QString withPlaceholderOverride(const QString &key, double shown, const QString &text,
                                           bool boosting);
};
