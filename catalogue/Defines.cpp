/*
 * Builds the constant lists declared in Defines.h from the register tables. mapped() applies a
 * function to each table row in order, and rowsIn() keeps only the measured values that belong to
 * one record, in table order. The public functions combine the two into key, decimal, unit-column
 * and text lists.
 */
#include "Defines.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// `make` applied to every row of `table`, in order.
template <typename Table, typename Make>
auto mapped(const Table &table, Make make) -> QList<decltype(make(*std::begin(table)))>
{
    QList<decltype(make(*std::begin(table)))> out;
    for (const auto &row : table)
        out << make(row);
    return out;
}

std::vector<Reg::MeasuredValue> rowsIn(Reg::InRecord record)
{
    std::vector<Reg::MeasuredValue> rows;
    // copy_if keeps table order, so the keys and fields built from these rows line up position by
    // position.
    std::copy_if(Reg::measuredValues.begin(), Reg::measuredValues.end(), std::back_inserter(rows),
                 [record](const Reg::MeasuredValue &v) { return v.isIn(record); });
    return rows;
}

} // namespace

QString Defines::unitText(int valueIndex, int unitSystem)
{
    // The index is checked against unitsVal, which follows outputValues' order; unitSystem goes on
    // to Reg::unitText unchecked here.
    if (valueIndex < 0 || valueIndex >= unitsVal.size())
        return {};
    return Reg::unitText(unitSystem, unitsVal[valueIndex]);
}

QStringList Defines::measuredKeys(Reg::InRecord record)
{
    return mapped(rowsIn(record), [](const Reg::MeasuredValue &v) { return QString::fromLatin1(v.key); });
}

QList<int> Defines::outputValuesField(int Reg::MeasuredValue::*field)
{
    // The member pointer picks the field: &MeasuredValue::decimals gives outputDecimalPrint and
    // &MeasuredValue::unitColumn gives unitsVal, both always from the Ordinary record.
    return mapped(rowsIn(Reg::InRecord::Ordinary), [field](const Reg::MeasuredValue &v) { return v.*field; });
}

QList<QStringList> Defines::unitRows()
{
    return mapped(Reg::unitSystems, [](const Reg::UnitSystem &system) {
        QStringList row;
        // One row per unit system, with columns 0 up to UnitColumn::Count - 1, each looked up by
        // the system's code.
        for (int column = 0; column < Reg::UnitColumn::Count; ++column)
            row << Reg::unitText(system.code, column);
        return row;
    });
}

QStringList Defines::referenceConditionTexts()
{
    return mapped(Reg::referenceConditions,
                  [](const Reg::ReferenceCondition &c) { return QString::fromUtf8(c.text); });
}

QStringList Defines::rawKeys()
{
    return mapped(Reg::rawFields, [](const Reg::RawField &f) { return QString::fromLatin1(f.key); });
}

QStringList Defines::analogOutputKeys()
{
    return mapped(Reg::analogParameterDisplayOrder,
                  [](int code) { return QString::fromLatin1(Reg::analogParameterKey(code)); });
}

QStringList Defines::modelKeys()
{
    return mapped(Reg::correlativeModelDisplayOrder,
                  [](int code) { return QString::fromUtf8(Reg::correlativeModelKey(code)); });
}
