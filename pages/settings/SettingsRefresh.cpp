/*
 * Copies a settings snapshot into the configuration form through a fixed sequence of steps, each
 * reading values by SettingsIndex position and setting one part of the form. A value the form
 * cannot show throws RefreshError. run catches it, prints the warning and the error, shows the
 * stale-form notice and returns false. Steps already done stay applied. text and whole turn a
 * snapshot value into form text or a whole number and are shared by all steps.
 */
#include "SettingsRefresh.h"

#include "AnalogCalib.h"
#include "AnalogOutput.h"
#include "SetupFrame.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "registers/ModelAvailability.h"
#include "registers/RegisterMap.h"
#include "text/NumberText.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/NRadioButtons.h"
#include "ui/NotificationLabel.h"
#include "ui/RadioSetup.h"

#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <stdexcept>

namespace {

using namespace SettingsIndex;

// Carries the message that run prints after the general warning.
class RefreshError : public std::runtime_error
{
public:
    explicit RefreshError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// The reported texts of the reference conditions, in the order of the form's entries.
const QStringList referenceTexts = [] {
    QStringList texts;
    for (const Reg::ReferenceCondition &c : Reg::referenceConditions)
        texts << QString::fromLatin1(c.readBack);
    return texts;
}();

// A bound as the user would type it: fixed notation, no trailing zeros (12, 0.00001, 1234.5).
QString boundText(double value)
{
    // Five decimals, then trailing zeros and a bare point are cut: 12 gives "12.00000", then
    // "12.", then "12"; 1234.5 gives "1234.5". Digits past the fifth decimal are rounded away.
    QString text = QString::number(value, 'f', 5);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

int listPosition(const QStringList &list, const QString &value, const char *what)
{
    const int position = list.indexOf(value);
    if (position < 0)
        throw RefreshError(QStringLiteral("%1 \"%2\" is not one of the form's entries").arg(what, value));
    return position;
}

} // namespace

SettingsRefresh::SettingsRefresh(SetupFrame &setupForm, const SettingsList &settingsList)
    : form(setupForm), settings(settingsList)
{
}

bool SettingsRefresh::run()
{
    using Step = void (SettingsRefresh::*)();
    // Order matters: takeValues checks the size before any value is read, and modelList stores the
    // available-models text and translated names that sensorAvailability and selectModel read.
    static const Step steps[] = {&SettingsRefresh::takeValues,    &SettingsRefresh::firmwareRule,
                                 &SettingsRefresh::modelList,     &SettingsRefresh::sensorAvailability,
                                 &SettingsRefresh::selectModel,   &SettingsRefresh::modelLock,
                                 &SettingsRefresh::methaneNumber, &SettingsRefresh::referenceCondition,
                                 &SettingsRefresh::units,         &SettingsRefresh::modbusAddress,
                                 &SettingsRefresh::granularity,   &SettingsRefresh::modbusAverage,
                                 &SettingsRefresh::analogAverage, &SettingsRefresh::analogOutput,
                                 &SettingsRefresh::analogBounds,  &SettingsRefresh::calibrationCodes,
                                 &SettingsRefresh::systemSerial};
    try {
        for (Step step : steps)
            (this->*step)();
    } catch (const std::exception &error) {
        // Any std::exception ends the run, not only RefreshError; the steps already done stay in
        // the form, hence the partly-stale notice.
        custom_print(form.langua.translate("WarnSettingsNotUpdated"));
        custom_print(error);
        form.applyNotification->setText(form.langua.translate("WarnFormPartlyStale"));
        return false;
    }
    form.applyNotification->setText(QString());
    return true;
}

QString SettingsRefresh::text(int position) const
{
    const RecordValue &value = settings.at(std::size_t(position));
    if (const double *real = std::get_if<double>(&value))
        return boundText(*real);
    return NumberText::cell(value);
}

qint64 SettingsRefresh::whole(int position) const
{
    const RecordValue &value = settings.at(std::size_t(position));
    if (const qint64 *number = std::get_if<qint64>(&value))
        return *number;
    // A double with no fraction counts: 404.0 gives 404, while 404.5 falls through to its text,
    // fails to parse and throws.
    if (const double *real = std::get_if<double>(&value); real && std::trunc(*real) == *real)
        return qint64(*real);
    bool isNumber = false;
    const qint64 number = text(position).toLongLong(&isNumber);
    if (!isNumber)
        throw RefreshError(QStringLiteral("snapshot value %1 \"%2\" is not a whole number")
                               .arg(position + 1)
                               .arg(text(position)));
    return number;
}

void SettingsRefresh::takeValues()
{
    // Runs first, so every later settings.at() call is within range.
    if (settings.size() != std::size_t(Count))
        throw RefreshError(QStringLiteral("the settings snapshot holds %1 values instead of %2")
                               .arg(settings.size())
                               .arg(int(Count)));
}

// A hidden serial field stays hidden for the rest of the run.
void SettingsRefresh::firmwareRule()
{
    // For example firmware 403 hides the field, while 404 leaves it as it was.
    if (whole(FirmwareNumber) < 404)
        form.systemSerialLabel->hide();
}

void SettingsRefresh::modelList()
{
    form.compositionRangeDropDownLabel->dropDown->clear();
    // Kept as digits for sensorAvailability, which needs at least three.
    available = QString::number(whole(AvailableModels));
    const QStringList keys =
        ModelAvailability::modelKeys(available, QString::number(whole(AdditionalModels)));
    form.allowed_models = keys;
    modelTexts = form.langua.translate(keys);
    form.compositionRangeDropDownLabel->dropDown->addItems(modelTexts);
}

void SettingsRefresh::sensorAvailability()
{
    // An available-models value of 12, for example, gives "12" and stops the refresh.
    if (available.size() < 3)
        throw RefreshError(
            QStringLiteral("available models \"%1\" has fewer than three digits").arg(available));
    form.markUnavailableModels(available);
}

// Found under the model's own name, even where the entry now shows that it is not available.
void SettingsRefresh::selectModel()
{
    const QString model = text(CorrelativeModel);
    form.compositionRangeDropDownLabel->dropDown->setCurrentIndex(
        listPosition(modelTexts, model, "correlative model"));
}

void SettingsRefresh::modelLock()
{
    // The drop-down is enabled only while the ModelLocked bit of the flag word is clear.
    form.compositionRangeDropDownLabel->dropDown->setEnabled((whole(FlagWord1) & Reg::Bits::ModelLocked) ==
                                                             0);
}

void SettingsRefresh::methaneNumber()
{
    const QString model = text(MNModel);
    const auto position = SetupFrame::mnPosition(model);
    if (!position)
        throw RefreshError(
            QStringLiteral("methane-number model \"%1\" is not one of the form's entries").arg(model));
    form.methaneNumberDropDownLabel->dropDown->setCurrentIndex(*position);
}

void SettingsRefresh::referenceCondition()
{
    const int position = listPosition(referenceTexts, text(ReferenceConditions), "reference condition");
    form.refConditionDropDownLabel->dropDown->setCurrentIndex(position);
}

void SettingsRefresh::units()
{
    const qint64 code = whole(UnitCode);
    // Unit codes start at 1: code 1 selects the first entry, while 0 or a code above the entry
    // count stops the refresh.
    if (code < 1 || code > form.unitDropDownLabel->dropDown->count())
        throw RefreshError(QStringLiteral("unit code %1 is not one of the form's entries").arg(code));
    form.unitDropDownLabel->dropDown->setCurrentIndex(int(code - 1));
}

void SettingsRefresh::modbusAddress()
{
    form.OnxModbusAddressLabel->lineEdit->setText(text(ModbusAddress));
}

void SettingsRefresh::granularity()
{
    const qint64 seconds = whole(AvgGranularity);
    form.averageGranularityLabel->lineEdit->setText(QString::number(seconds));
}

namespace {

// Checks the radio button of a moving-average state text; "Hourly" and unknown texts do not fit.
void checkAverageState(RadioSetup *setup, const QString &state, const Language &langua)
{
    // The state text is compared with the two words in the current language, so 0 means Disabled
    // and 1 means Enabled, and that index picks the radio button.
    const int position =
        listPosition(langua.translate(QStringList{"Disabled", "Enabled"}), state, "moving-average state");
    setup->averageRadioButtons->radioButtons.at(position)->setChecked(true);
}

} // namespace

void SettingsRefresh::modbusAverage()
{
    checkAverageState(form.averageSetup, text(ModbusMovingAverage), form.langua);
    form.averageSetup->averageNumberText->setText(QString::number(whole(ModbusMovingAverageCount)));
}

void SettingsRefresh::analogAverage()
{
    checkAverageState(form.averageSetupAnalog, text(AnalogMovingAverage), form.langua);
    form.averageSetupAnalog->averageNumberText->setText(QString::number(whole(AnalogMovingAverageCount)));
}

void SettingsRefresh::analogOutput()
{
    MyQComboBox *parameters = form.analogOutput->analogOutputDropDown->dropDown;
    const QString parameter = text(AnalogOutputParameter);
    const int position = parameters->findText(parameter, Qt::MatchExactly);
    if (position < 0)
        throw RefreshError(
            QStringLiteral("analog output \"%1\" is not one of the form's entries").arg(parameter));
    parameters->setCurrentIndex(position);
}

void SettingsRefresh::analogBounds()
{
    // Both bounds are checked before either field is written, so a NaN or infinite bound leaves
    // both fields unchanged.
    for (int position : {Equivalent4mA, Equivalent20mA})
        if (!std::isfinite(recordNumber(settings.at(std::size_t(position)))))
            throw RefreshError(QStringLiteral("analog bound \"%1\" is not a number").arg(text(position)));
    form.analogOutput->analogMin->lineEdit->setText(text(Equivalent4mA));
    form.analogOutput->analogMax->lineEdit->setText(text(Equivalent20mA));
}

void SettingsRefresh::calibrationCodes()
{
    form.analogCalib->min_DAC->lineEdit->setText(QString::number(whole(DAC4mA)));
    form.analogCalib->max_DAC->lineEdit->setText(QString::number(whole(DAC20mA)));
}

void SettingsRefresh::systemSerial()
{
    form.systemSerialLabel->lineEdit->setText(text(SerialNumber));
}
