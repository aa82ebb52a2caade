/*
 * Builds the 4-20 mA output block and keeps its rules. The parameter drop-down's index maps to a
 * register code through codes. The range drop-down's index decides whether the two bound fields
 * are shown, and its mouse picks decide whether they are enabled. Each pick is passed to the form
 * first, so the form's Apply reacts before the block adjusts its own fields. update_text refills
 * both drop-downs and relabels all four fields in the current language.
 */
#include "AnalogOutput.h"

#include "Refill.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"
#include "registers/RegisterMap.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/SharedFont.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr double boundLimit = 1000000.0;
constexpr int boundDecimals = 5;

// Bounds accept 0 to 1000000 with up to five decimals in plain notation. The C locale makes the
// decimal point a dot whatever the system language, and the validator is owned by the line edit
// and goes with it.
void setBoundValidator(LineLabel *field)
{
    auto *validator = new QDoubleValidator(0.0, boundLimit, boundDecimals, field->lineEdit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    field->lineEdit->setValidator(validator);
}

} // namespace

// Copied from the register map's display order, so entry i of the parameter drop-down, filled from
// Defines::analogOutputValues, matches code i here.
const QList<int> AnalogOutput::codes(Reg::analogParameterDisplayOrder.begin(),
                                     Reg::analogParameterDisplayOrder.end());

AnalogOutput::AnalogOutput(QWidget *form)
    : QWidget(form), controller(dynamic_cast<FormController *>(form)), langua(Language::instance())
{
    geometry(form);
    control();
    appearance();
}

void AnalogOutput::geometry(QWidget *form)
{
    analogOutputDropDown = new DropDownLabel(langua.translate("4-20mAOutputParameter"),
                                             langua.translate(Defines::analogOutputValues), this, false, true,
                                             "InfoAnalogParameter");
    analogCheckDropDown = new DropDownLabel(langua.translate("4-20mAOutputRange"),
                                            langua.translate(QStringList{"Default", "Manual"}), this, false,
                                            true, "InfoAnalogRangeInfo");
    analogMin = new LineLabel(langua.translate("4mA"), QStringLiteral("30"), false, form, false, true,
                              "InfoAnalogMin");
    analogMax = new LineLabel(langua.translate("20mA"), QStringLiteral("60"), false, form, false, true,
                              "InfoAnalogMax");
}

void AnalogOutput::control()
{
    // Both start disabled and hidden. showBoundsForRange only shows them and entryPicked only
    // enables them, so a shown field stays locked until "Manual" is picked.
    for (LineLabel *field : {analogMin, analogMax}) {
        setBoundValidator(field);
        field->setEnabled(false);
        field->hide();
    }
}

void AnalogOutput::appearance()
{
    auto *group = new QGroupBox(QString(), this);
    group->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid grey; border-radius: 0px; margin-top: 0px; "
                       "margin-bottom: 0px; padding: 3px}") +
        Defines::groupTitleStyle);
    group->setFont(shared_font());
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    // One row of four columns with equal stretch, so the block's width is shared evenly among
    // them.
    const QList<QWidget *> row{analogOutputDropDown, analogCheckDropDown, analogMin, analogMax};
    for (int column = 0; column < row.size(); ++column) {
        grid->addWidget(row.at(column), 0, column);
        grid->setColumnStretch(column, 1);
    }
    auto *box = new QHBoxLayout(this);
    box->addWidget(group);
}

int AnalogOutput::selectedCode() const
{
    // An index outside the list, such as -1 from an empty drop-down, falls back to the first code
    // instead of reading past the list.
    return codes.value(analogOutputDropDown->dropDown->currentIndex(), codes.first());
}

void AnalogOutput::showBoundsForRange()
{
    // Index 0 is "Default"; every other index counts as manual.
    const bool manual = analogCheckDropDown->dropDown->currentIndex() != 0;
    analogMin->setVisible(manual);
    analogMax->setVisible(manual);
}

void AnalogOutput::entryPicked(const QString &title, const QString &entry)
{
    if (controller)
        controller->entryPicked(title, entry);
    // Compared as shown now, so the rule survives a language change.
    if (title != langua.translate(QStringLiteral("4-20mAOutputRange")))
        return;
    // An entry that matches neither translated word leaves the fields' enabled state as it was.
    bool enable;
    if (entry == langua.translate(QStringLiteral("Default")))
        enable = false;
    else if (entry == langua.translate(QStringLiteral("Manual")))
        enable = true;
    else
        return;
    analogMin->setEnabled(enable);
    analogMax->setEnabled(enable);
}

void AnalogOutput::update_text()
{
    analogOutputDropDown->label->setText(langua.translate("4-20mAOutputParameter"));
    refillKeepingPosition(analogOutputDropDown->dropDown, langua.translate(Defines::analogOutputValues));
    analogCheckDropDown->label->setText(langua.translate("4-20mAOutputRange"));
    refillKeepingPosition(analogCheckDropDown->dropDown, langua.translate(QStringList{"Default", "Manual"}));
    analogMin->label->setText(langua.translate("4mA"));
    analogMax->label->setText(langua.translate("20mA"));
}
