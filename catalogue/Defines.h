#pragma once
// Constant lists shared by every layer: measured values, parameter and raw-sensor keys, units, models,
// the look's font family and colours. Entries that a page shows are catalogue keys. The lists of
// device facts are views of the register tables (RegisterMap.h), built once. Immutable; any thread.
#include "registers/MeasuredValues.h"
#include "registers/ParameterRecord.h"
#include "registers/RegisterMap.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Defines {

// The 16 measured values, in record and display order.
QStringList measuredKeys(Reg::InRecord record);
inline const QStringList outputValues = measuredKeys(Reg::InRecord::Ordinary);

// The 18 values of the validation-mode record.
inline const QStringList outputValuesVal = measuredKeys(Reg::InRecord::Validation);

// One field of the rows of outputValues, in their order.
QList<int> outputValuesField(int Reg::MeasuredValue::*field);

// Decimals shown for each entry of outputValues.
inline const QList<int> outputDecimalPrint = outputValuesField(&Reg::MeasuredValue::decimals);

// Column of `units` for each entry of outputValues.
inline const QList<int> unitsVal = outputValuesField(&Reg::MeasuredValue::unitColumn);

// Unit texts: row = unit system 1..4 minus one, column 0..9 (Reg::UnitColumn).
QList<QStringList> unitRows();
inline const QList<QStringList> units = unitRows();

// The keys of the parameter record the device panel shows; position 18 is the watched serial number.
inline const QStringList outputParams = Reg::shownParameterKeys();

// The 17 keys of the raw-sensor record.
QStringList rawKeys();
inline const QStringList velRawValues = rawKeys();

// The 17 choices of the 4-20 mA output, in display order.
QStringList analogOutputKeys();
inline const QStringList analogOutputValues = analogOutputKeys();

// The 10 metering reference conditions, shown untranslated.
QStringList referenceConditionTexts();
inline const QStringList refCond = referenceConditionTexts();

inline const QStringList methane_number = Reg::textList(Reg::mnModelTexts);

// Hardware editions for hardware model values 1 to 4.
inline const QStringList hardwareModels = Reg::textList(Reg::hardwareEditionKeys);

// Moving-average states; position = register value.
inline const QStringList averageTypes2 = Reg::textList(Reg::movingAverageKeys);

// The 31 correlative models in display order.
QStringList modelKeys();
inline const QStringList models = modelKeys();

// Family of the shared font (used at the default size); the QFont itself is built by the widget layer.
inline const QString font{"Century Gothic"};

// Position 1 is the action green, position 3 the failure red.
inline const QStringList colors{"#112233", "#28D791", "#2A4485", "#C82208"};

// Button looks: active carries the action green (colors[1]), inactive is grey.
inline const QString activeButtonStyle{"color: black; background-color: #28D791"};
inline const QString inactiveButtonStyle{"color: black; background-color: grey"};

// Unit text of outputValues entry `valueIndex` under unit system `unitSystem` (1..4); empty when either
// is out of range.
QString unitText(int valueIndex, int unitSystem);

} // namespace Defines
