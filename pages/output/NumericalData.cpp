#include "NumericalData.h"

#include "Defines.h"
#include "Language.h"
#include "OutputFormat.h"
#include "Record.h"
#include "SharedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Temperature and pressure stand below an empty grid row.
constexpr int setApartFrom = 14;
} // namespace

NumericalData::NumericalData(QWidget *parent) : QWidget(parent)
{
    geometry();
    appearance();
}

void NumericalData::geometry()
{
    for (int i = 0; i < Defines::outputValues.size(); ++i) {
        dataLabels.append(new QLabel(this));
        valuesLabels.append(new QLabel(QStringLiteral("0"), this));
        unitsLabels.append(new QLabel(Defines::unitText(i, 1), this));
    }
    update_text();
}

void NumericalData::appearance()
{
    // Greyed like the other rows while the values are not fresh.
    const QString accent = QStringLiteral("QLabel { color: %1 } QLabel:disabled { color: rgb(90, 90, 90) }")
                               .arg(Defines::colors.at(1));
    auto *grid = new QGridLayout;
    for (int i = 0; i < dataLabels.size(); ++i) {
        const int row = i < setApartFrom ? i : i + 1;
        for (QLabel *label : {dataLabels.at(i), valuesLabels.at(i), unitsLabels.at(i)}) {
            label->setFont(shared_font());
            if (i >= setApartFrom)
                label->setStyleSheet(accent);
        }
        grid->addWidget(dataLabels.at(i), row, 0);
        grid->addWidget(valuesLabels.at(i), row, 1);
        grid->addWidget(unitsLabels.at(i), row, 2);
    }
    grid->addWidget(new QLabel(this), setApartFrom, 0);
    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
}

void NumericalData::showValues(const Record &data, int unitCode, bool boosting)
{
    for (int i = 0; i < Defines::outputValues.size(); ++i) {
        const RecordValue *value = data.find(Defines::outputValues.at(i));
        if (value)
            valuesLabels.at(i)->setText(OutputFormat::valueText(i, recordNumber(*value), unitCode, boosting));
    }
}

void NumericalData::showUnits(int unitCode)
{
    for (int i = 0; i < unitsLabels.size(); ++i)
        unitsLabels.at(i)->setText(Defines::unitText(i, unitCode));
}

void NumericalData::update_text()
{
    const QStringList names = Language::instance().translate(Defines::outputValues);
    for (int i = 0; i < dataLabels.size(); ++i)
        dataLabels.at(i)->setText(names.at(i));
}
