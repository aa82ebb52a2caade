/*
 * Holds the table of the fifteen configuration values, each with its first input register, its
 * encoding and its inclusive valid range. It also turns a stored double into what a person reads.
 * meaningOf maps a code to a catalogue key or fixed text by its offset into a register-map list.
 * shownMeaning fills in the hardware name and translates the catalogue keys, and shownValue joins
 * the number with that meaning. unitOf gives a unit only for the granularity (seconds) and the two
 * 4-20 mA equivalents. same compares reals with a tolerance and everything else exactly.
 */
#include "ConfigFields.h"

#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "registers/RegisterMap.h"
#include "text/NumberText.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace ConfigFields {

namespace {
// Range limits for the table. WordMax is the largest value an unsigned 16-bit register holds.
constexpr double WordMax = 65535;
constexpr double BoundMax = 1000000;
constexpr double DACMax = 4096;
constexpr double GranularityMax = 86400;
} // namespace

// A file value below min or above max is refused on reading. Encoding decides whether that value
// must be whole.
const std::array<Field, 15> all{{
    {Unit, Reg::Input::Unit, Encoding::Word, 1, 4},
    {ReferenceConditions, Reg::Input::ReferenceFirst, Encoding::Reference, 1, 10},
    {ModbusMovingAverage, Reg::Input::ModbusMovingAverage, Encoding::Word, 0, Reg::MovingAverageLast},
    {ModbusMovingAverageCount, Reg::Input::ModbusMovingAverageCount, Encoding::Word, 0, WordMax},
    {AnalogMovingAverage, Reg::Input::AnalogMovingAverage, Encoding::Word, 0, Reg::MovingAverageLast},
    {AnalogMovingAverageCount, Reg::Input::AnalogMovingAverageCount, Encoding::Word, 0, WordMax},
    {CorrelativeModel, Reg::Input::CorrelativeModel, Encoding::Word, 0, Reg::CorrelativeModelLast},
    {MNModel, Reg::Input::MNModel, Encoding::Word, 0, Reg::MNModelLast},
    {AnalogOutputParameter, Reg::Input::AnalogOutputParameter, Encoding::Word, Reg::AnalogParameterFirst,
     Reg::AnalogParameterLast},
    {Equivalent4mA, Reg::Input::Equivalent4mA, Encoding::Real, -BoundMax, BoundMax},
    {Equivalent20mA, Reg::Input::Equivalent20mA, Encoding::Real, -BoundMax, BoundMax},
    {AvgGranularity, Reg::Input::AvgGranularity, Encoding::WholeReal, 1, GranularityMax},
    {ModbusAddress, Reg::Input::ModbusAddress, Encoding::Word, 1, Reg::MaxUnit},
    {DAC4mA, Reg::Input::DAC4mA, Encoding::Word, 0, DACMax},
    {DAC20mA, Reg::Input::DAC20mA, Encoding::Word, 0, DACMax},
}};

// Linear search. The pointer refers into the static table and stays valid for the program's life.
const Field *find(const QString &key)
{
    for (const Field &f : all)
        if (key == QLatin1String(f.key))
            return &f;
    return nullptr;
}

QString unitOf(const QString &key, int unitCode, int analogCode)
{
    if (key == QLatin1String(AvgGranularity))
        return QStringLiteral("s");
    if (key != QLatin1String(Equivalent4mA) && key != QLatin1String(Equivalent20mA))
        return {};
    // An equivalent takes the unit of what the analog output carries: the analog code is mapped to
    // its parameter key and then to that key's index in Defines::outputValues. An unknown code
    // passes -1, and that index together with the unit system gives the unit.
    const char *parameter = Reg::analogParameterKey(analogCode);
    const int value = parameter ? Defines::outputValues.indexOf(QString::fromLatin1(parameter)) : -1;
    return Defines::unitText(value, unitCode);
}

QString meaningOf(const QString &key, int value)
{
    // The list index is the value minus the list's first code. For example, AnalogParameterFirst
    // gives index 0, and anything outside the list gives empty text.
    const auto pick = [value](const auto &list, int first) -> QString {
        const int i = value - first;
        return i >= 0 && i < static_cast<int>(list.size()) ? QString::fromUtf8(list[i]) : QString();
    };
    if (key == QLatin1String(Unit)) {
        // Unit codes start at 1, so code 1 is row 0 of Defines::units, of which the first four
        // columns are joined.
        const int row = value - 1;
        return row >= 0 && row < Defines::units.size() ? Defines::units[row].mid(0, 4).join(", ") : QString();
    }
    if (key == QLatin1String(ReferenceConditions)) {
        const auto condition = Reg::referenceCondition(value);
        return condition ? QString::fromUtf8(condition->text) : QString();
    }
    if (key == QLatin1String(ModbusMovingAverage) || key == QLatin1String(AnalogMovingAverage))
        return pick(Reg::movingAverageKeys, 0);
    if (key == QLatin1String(CorrelativeModel))
        return pick(Reg::correlativeModelKeys, 0);
    if (key == QLatin1String(MNModel))
        return pick(Reg::mnModelTexts, 0);
    if (key == QLatin1String(AnalogOutputParameter))
        return pick(Reg::analogParameterKeys, Reg::AnalogParameterFirst);
    return {};
}

QString modelName(int code, int hardwareEdition)
{
    // A code with no name falls back to its bare number, e.g. "7".
    const QString name = shownMeaning(QLatin1String(CorrelativeModel), code, hardwareEdition);
    return name.isEmpty() ? QString::number(code) : name;
}

QString shownMeaning(const QString &key, int value, int hardwareEdition)
{
    QString meaning = meaningOf(key, value);
    // Only these keys yield catalogue keys needing translation. Meanings for Unit,
    // ReferenceConditions and MNModel are returned as they are.
    const bool catalogueKey =
        key == QLatin1String(ModbusMovingAverage) || key == QLatin1String(AnalogMovingAverage) ||
        key == QLatin1String(CorrelativeModel) || key == QLatin1String(AnalogOutputParameter);
    if (meaning.isEmpty() || !catalogueKey)
        return meaning;
    // The edition's key is substituted before translation, so the catalogue is asked for the
    // edition-specific model key.
    meaning.replace(QLatin1String("$HW_NAME$"),
                    QString::fromLatin1(Reg::hardwareEditionKey(hardwareEdition)));
    return Language::instance().translate(meaning);
}

QString shownName(const QString &key)
{
    // The form's own titles where the register map's name is not a catalogue key.
    static const QHash<QString, QString> titles{
        {QLatin1String(Unit), QStringLiteral("Units")},
        {QLatin1String(AvgGranularity), QStringLiteral("SetAvgGranularity")}};
    const QString titleKey = titles.value(key, key);
    const Language &language = Language::instance();
    // The catalogue's title is used only when it knows the key; otherwise the register map name
    // itself is shown.
    return language.all_key_words.contains(titleKey) ? language.translate(titleKey) : key;
}

QString shownValue(const QString &key, double value, int hardwareEdition)
{
    const QString number = NumberText::general12(value);
    // The value is truncated to int for the lookup. Keys outside meaningOf's list, such as the
    // equivalents, get no meaning, so only the number is shown.
    const QString meaning = shownMeaning(key, static_cast<int>(value), hardwareEdition);
    return meaning.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(number, meaning);
}

bool same(const QString &key, double a, double b)
{
    const Field *f = find(key);
    // The allowance is an absolute 1e-5 plus 1e-6 of the larger magnitude. For 1000 and 1000.001
    // the allowance is about 0.00101 against a gap of 0.001, so they count as equal. WholeReal and
    // unknown keys compare exactly.
    if (f && f->encoding == Encoding::Real)
        return std::fabs(a - b) <= 1e-5 + 1e-6 * std::max(std::fabs(a), std::fabs(b));
    return a == b;
}

} // namespace ConfigFields
