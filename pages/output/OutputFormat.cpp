/*
 * Turns measured values into display text and graph values for the output page. valueText rejects
 * bad indexes and non-finite values, rounds through roundedShown by unit system, then lets
 * withPlaceholderOverride replace sentinel readings of certain keys with N/A or, while boosting,
 * with the boosting placeholder. The status helpers read single '1' characters from status bit
 * strings, and graphValue brings a value onto the graph's scale.
 */
#include "OutputFormat.h"

#include "catalogue/Defines.h"
#include "registers/MeasuredValues.h"
#include "text/NumberText.h"

#include <cmath>

namespace {

// indexOf gives -1 if the list lacks the key; valueText never reaches the pressure rules with a
// negative index.
const int pressureIndex = Defines::outputValues.indexOf("Pressure");

bool isHeatingValueOrWobbe(int index)
{
    return Defines::unitsVal.value(index, -1) == Reg::UnitColumn::Heating;
}

bool isClamped(int index)
{
    const Reg::MeasuredValue *row = Reg::measuredValue(Defines::outputValues.value(index));
    return row && row->clamped;
}

bool isMetric(int unitCode)
{
    return unitCode == 1 || unitCode == 2;
}

bool isImperial(int unitCode)
{
    return unitCode == 3 || unitCode == 4;
}

bool bitCharacterSet(const QString &statusText, int position)
{
    // A string too short to hold the position counts as the bit being clear.
    return statusText.size() > position && statusText.at(position) == QLatin1Char('1');
}

} // namespace

const QString OutputFormat::notAvailable = QStringLiteral("N/A");
const QString OutputFormat::boostingPlaceholder = QStringLiteral("-1.0");

QString OutputFormat::numberText(double value, int decimals)
{
    return NumberText::shortest(NumberText::rounded(value, decimals));
}

QString OutputFormat::valueText(int index, double value, int unitCode, bool boosting)
{
    if (index < 0 || index >= Defines::outputValues.size() || !std::isfinite(value))
        return notAvailable;
    const double shown = roundedShown(index, value, unitCode);
    return withPlaceholderOverride(Defines::outputValues.at(index), shown, NumberText::shortest(shown),
                                   boosting);
}

double OutputFormat::roundedShown(int index, double value, int unitCode)
{
    const int decimals = Defines::outputDecimalPrint.at(index);
    // Unit system 4 doubles the heating value's decimals, for example 2 becomes 4.
    if (isHeatingValueOrWobbe(index) && unitCode == 4)
        return NumberText::rounded(value, 2 * decimals);
    if (index == pressureIndex && isImperial(unitCode))
        return NumberText::rounded(value, 3);
    if (index == pressureIndex && isMetric(unitCode))
        return NumberText::rounded(value == -1.0 ? value : value / 100.0, 2);
    return NumberText::rounded(value, decimals);
}

QString OutputFormat::withPlaceholderOverride(const QString &key, double shown, const QString &text,
                                              bool boosting)
{
    const double integerPart = std::trunc(shown);
    // trunc compares whole parts, so -1.4 counts as -1 and -0.5 as 0. For H2 a -1 reading keeps
    // its own text while boosting rather than the placeholder.
    if (key == QLatin1String("H2"))
        return (integerPart == -1.0 && !boosting) ? notAvailable : text;
    const bool zeroMeansMissing = key == QLatin1String("N2") || key == QLatin1String("MN");
    const bool minusOneMeansMissing =
        zeroMeansMissing || key == QLatin1String("O2") || key == QLatin1String("H2S");
    const bool missing =
        (minusOneMeansMissing && integerPart == -1.0) || (zeroMeansMissing && integerPart == 0.0);
    if (!missing)
        return text;
    return boosting ? boostingPlaceholder : notAvailable;
}

QString OutputFormat::parameterText(const RecordValue &value)
{
    return NumberText::cell(value);
}

bool OutputFormat::isBoosting(const QString &status1Text)
{
    return bitCharacterSet(status1Text, 2);
}

bool OutputFormat::co2Unavailable(const QString &status2Text)
{
    return bitCharacterSet(status2Text, 10);
}

QString OutputFormat::co2UnavailableText(bool boosting)
{
    return boosting ? boostingPlaceholder : notAvailable;
}

double OutputFormat::cappValue(double value, double min, double max)
{
    // Max is tested first, so if min exceeds max the result is min.
    if (value > max)
        value = max;
    if (value < min)
        value = min;
    return value;
}

double OutputFormat::graphValue(int index, double value, int unitCode, double min, double max)
{
    if (isClamped(index))
        return cappValue(value, min, max);
    if (index == pressureIndex && isMetric(unitCode))
        return value / 100.0;
    return value;
}
