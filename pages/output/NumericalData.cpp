/*
 * Builds one label triple per measured value and spreads them over two grids with matching
 * columns: the first fourteen rows in this widget's own grid, the rest in `apart`, which this
 * widget creates but does not put in its own layout. Labels start with the value "0" and the units
 * of system 1 until showValues and showUnits run. Each text change ends in alignColumns, which
 * gives both grids the same minimum width per column, taken from the widest label, so the two line
 * up wherever the page puts `apart`.
 */
#include "NumericalData.h"

#include "OutputFormat.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/Record.h"
#include "ui/SharedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Temperature and pressure, the last two values.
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
    apart = new QWidget(this);
    grid = new QGridLayout;
    apartGrid = new QGridLayout(apart);
    // The set-apart grid copies the main grid's margins so its columns begin at the same inset.
    apartGrid->setContentsMargins(grid->contentsMargins());
    for (int i = 0; i < dataLabels.size(); ++i) {
        // For example index 15 lands in row 1 of the set-apart grid.
        const bool setApart = i >= setApartFrom;
        QGridLayout *rows = setApart ? apartGrid : grid;
        const int row = setApart ? i - setApartFrom : i;
        for (QLabel *label : {dataLabels.at(i), valuesLabels.at(i), unitsLabels.at(i)}) {
            label->setFont(shared_font());
            if (setApart)
                label->setStyleSheet(accent);
        }
        rows->addWidget(dataLabels.at(i), row, 0);
        rows->addWidget(valuesLabels.at(i), row, 1);
        rows->addWidget(unitsLabels.at(i), row, 2);
    }
    // The room left over goes to the right of the units, so both grids keep the same columns.
    for (QGridLayout *rows : {grid, apartGrid})
        rows->setColumnStretch(3, 1);
    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
    alignColumns();
}

void NumericalData::alignColumns()
{
    if (!grid)
        return; // the first texts come before the grids
    for (int column = 0; column < 3; ++column) {
        // Column 0 measures the names, 1 the values and 2 the units, across the rows of both
        // grids.
        const QList<QLabel *> &labels = column == 0 ? dataLabels : column == 1 ? valuesLabels : unitsLabels;
        int width = 0;
        for (const QLabel *label : labels)
            width = std::max(width, label->sizeHint().width());
        grid->setColumnMinimumWidth(column, width);
        apartGrid->setColumnMinimumWidth(column, width);
    }
}

void NumericalData::showValues(const Record &record, int unitCode, bool boosting)
{
    for (int i = 0; i < Defines::outputValues.size(); ++i) {
        const RecordValue *value = record.find(Defines::outputValues.at(i));
        if (value)
            valuesLabels.at(i)->setText(OutputFormat::valueText(i, recordNumber(*value), unitCode, boosting));
    }
    alignColumns();
}

void NumericalData::showUnits(int unitCode)
{
    for (int i = 0; i < unitsLabels.size(); ++i)
        unitsLabels.at(i)->setText(Defines::unitText(i, unitCode));
    alignColumns();
}

void NumericalData::update_text()
{
    // Translated names are matched to rows by position, so the list needs one name per value.
    const QStringList names = Language::instance().translate(Defines::outputValues);
    for (int i = 0; i < dataLabels.size(); ++i)
        dataLabels.at(i)->setText(names.at(i));
    alignColumns();
}
