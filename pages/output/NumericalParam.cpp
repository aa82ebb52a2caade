/*
 * Shows the device parameters as rows of name, an empty spacer label and value in one grid above a
 * stretch. Values start as "0" and showParameters replaces only those whose keys are present; the
 * names come from translating the parameter keys in update_text.
 */
#include "NumericalParam.h"

#include "OutputFormat.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/Record.h"
#include "ui/SharedFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

NumericalParam::NumericalParam(QWidget *parent) : QWidget(parent)
{
    geometry();
    appearance();
}

void NumericalParam::geometry()
{
    for (int i = 0; i < Defines::outputParams.size(); ++i) {
        paramLabels.append(new QLabel(this));
        // The spacer label has no text; it only holds the middle column between name and value.
        spacerLabels.append(new QLabel(this));
        valuesLabels.append(new QLabel(QStringLiteral("0"), this));
    }
    update_text();
}

void NumericalParam::appearance()
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < paramLabels.size(); ++i) {
        for (QLabel *label : {paramLabels.at(i), spacerLabels.at(i), valuesLabels.at(i)})
            label->setFont(shared_font());
        grid->addWidget(paramLabels.at(i), i, 0);
        grid->addWidget(spacerLabels.at(i), i, 1);
        grid->addWidget(valuesLabels.at(i), i, 2);
    }
    auto *box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
}

void NumericalParam::showParameters(const Record &param)
{
    for (int i = 0; i < Defines::outputParams.size(); ++i) {
        const RecordValue *value = param.find(Defines::outputParams.at(i));
        if (value)
            valuesLabels.at(i)->setText(OutputFormat::parameterText(*value));
    }
}

void NumericalParam::update_text()
{
    // Names are matched to rows by position.
    const QStringList names = Language::instance().translate(Defines::outputParams);
    for (int i = 0; i < paramLabels.size(); ++i)
        paramLabels.at(i)->setText(names.at(i));
}
