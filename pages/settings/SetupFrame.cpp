/*
 * Builds the configuration form's widgets, wires them to the connection frame and the Apply
 * button, and turns what the form shows into the values Apply stages in the client. At each
 * settings signal refreshAtLogin fills the fields through SettingsRefresh and keeps
 * formValues(false) as the login's baseline; a logout drops that baseline and the manual time. On
 * Apply, formValues(true) reads every field, changeable drops the ones the user cannot change,
 * changedFrom keeps only what differs from the baseline, and the clock is staged before
 * apply_config runs. changedMarks, loginValues, time_to_set and available_models are the state
 * these steps share.
 */
#include "SetupFrame.h"

#include "registers/ParameterRecord.h"

#include "AnalogCalib.h"
#include "AnalogOutput.h"
#include "DateTimeEdit.h"
#include "Refill.h"
#include "SettingsRefresh.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "config/ConfigFields.h"
#include "config/ConfigReader.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "registers/ModelAvailability.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/NRadioButtons.h"
#include "ui/NotificationLabel.h"
#include "ui/RadioSetup.h"
#include "ui/SharedFont.h"
#include "ui/sleep_x_msec.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by the field's validator and readAvgGranularity, so typing and reading accept the same
// range.
constexpr int granularityMin = 1;
constexpr int granularityMax = 86400;
// Equals 2^32 − 1; getSystemSerialInput turns anything above it into -1.
constexpr qint64 serialMax = 4294967295LL;

// Each row of Defines::units becomes one entry, its texts joined by a comma; for example the row
// {"a", "b"} gives "a, b". Entry order follows the rows, which formValues relies on when it turns
// a position into a unit code.
QStringList unitEntries()
{
    QStringList entries;
    for (const QStringList &row : Defines::units)
        entries << row.join(QStringLiteral(", "));
    return entries;
}

// Returns the first checked button's position; a group with nothing checked reads as position 0,
// so formValues always has a value to give.
int checkedPosition(const RadioSetup *setup)
{
    const QList<QRadioButton *> &buttons = setup->averageRadioButtons->radioButtons;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked())
            return i;
    return 0;
}

// The loop stops at the shorter of the button list and the two translated texts, so any button
// past the second keeps its old text.
void retitleRadioSetup(RadioSetup *setup, const QString &title, const Language &langua)
{
    NRadioButtons *radio = setup->averageRadioButtons;
    radio->titleLabel->setText(title);
    const QStringList texts = langua.translate(QStringList{"InactiveNoMA", "ActiveMA"});
    for (int i = 0; i < radio->radioButtons.size() && i < texts.size(); ++i)
        radio->radioButtons.at(i)->setText(texts.at(i));
}

} // namespace

// The order matters: geometry creates the widgets that control wires and appearance lays out.
// Apply starts disabled until a user edit enables it.
SetupFrame::SetupFrame(Client &sharedClient, ConnectionFrame &frame, QWidget *parent)
    : QWidget(parent), client(sharedClient), connectionFrame(frame), langua(Language::instance()),
      mn_models(Defines::methane_number)
{
    geometry();
    control();
    appearance();
    setAbleButton(false);
    fitButtonTexts();
}

// The date and time window is a top-level window of its own.
SetupFrame::~SetupFrame()
{
    // If the window is already gone, the QPointer yields null and the delete does nothing.
    delete time_object.data();
}

void SetupFrame::geometry()
{
    // Created first because both RadioSetup groups below are handed this label.
    applyNotification = new NotificationLabel(&client, QString(), this);
    applyButton = new QPushButton(langua.translate("Apply"), this);
    timeButton = new DropDownLabel(langua.translate("SetOnxDateAndTime"),
                                   langua.translate(QStringList{"PCDateAndTime", "ManualONXDateAndTime"}),
                                   this, true, true, "InfoSetOnxTime");
    // The model list starts from the base models; fillModelList replaces it, and
    // markUnavailableModels and update_text look entries up by these untranslated keys.
    allowed_models = ModelAvailability::baseModels;
    compositionRangeDropDownLabel =
        new DropDownLabel(langua.translate("CorrelativeModel"), langua.translate(allowed_models), this, true,
                          true, "InfoCorrelative");
    refConditionDropDownLabel = new DropDownLabel(langua.translate("MeteringReferenceConditions"),
                                                  Defines::refCond, this, true, true, "InfoReference");
    unitDropDownLabel =
        new DropDownLabel(langua.translate("Units"), unitEntries(), this, true, true, "InfoUnit");
    // "18", "30" and "0" are only initial texts; a refresh overwrites them.
    OnxModbusAddressLabel = new LineLabel(langua.translate("SetRTUAddress"), QStringLiteral("18"), true, this,
                                          false, true, "InfoSetModbus");
    averageSetup = new RadioSetup(&client, QString(), langua.translate("ModbusMA"), applyNotification, this,
                                  true, "InfoModbusAverage");
    averageSetupAnalog = new RadioSetup(&client, QString(), langua.translate("AnalogMA"), applyNotification,
                                        this, true, "InfoAnalogAverage");
    averageGranularityLabel = new LineLabel(langua.translate("SetAvgGranularity"), QStringLiteral("30"), true,
                                            this, false, true, "InfoAvgGranularity");
    analogOutput = new AnalogOutput(this);
    analogCalib = new AnalogCalib(client, this);
    systemSerialLabel = new LineLabel(langua.translate("SetSystemSerial"), QStringLiteral("0"), true, this,
                                      false, true, "InfoSystemSerial");
    methaneNumberDropDownLabel =
        new DropDownLabel(langua.translate("MethaneNumber"), langua.translate(mn_models), this, true, true,
                          "InfoMethaneNumber");
    group = new QGroupBox(langua.translate("CONFIGURATION"), this);
    group_calib = new QGroupBox(langua.translate("Calibration4-20mA"), this);
}

void SetupFrame::control()
{
    compositionRangeDropDownLabel->dropDown->setStyleSheet("QComboBox:disabled { color: gray; }");
    // The validator still lets 0 be typed, but readModbusAddress accepts only 1 to 255 and reports
    // 0 as out of range.
    OnxModbusAddressLabel->lineEdit->setValidator(new QIntValidator(0, 255, OnxModbusAddressLabel->lineEdit));
    averageGranularityLabel->lineEdit->setValidator(
        new QIntValidator(granularityMin, granularityMax, averageGranularityLabel->lineEdit));
    connect(analogOutput->analogCheckDropDown->dropDown, qOverload<int>(&QComboBox::currentIndexChanged),
            this, &SetupFrame::analogOutputRangeChanged);
    connect(applyButton, &QPushButton::clicked, this, &SetupFrame::on_applyButton_clicked);
    connect(&connectionFrame, &ConnectionFrame::settingsSignal, this, &SetupFrame::refreshAtLogin);
    // On logout the baseline is dropped, so an Apply before the next login's refresh prints
    // ErrFormNotFilled and stages nothing.
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignalTabs, this, [this](int, bool loggedIn) {
        if (loggedIn)
            return;
        forgetManualTime();
        loginValues.reset();
    });
    // Connected after on_applyButton_clicked and refreshAtLogin, and Qt calls slots in connection
    // order, so the marks clear only once the apply or refresh has run.
    connect(applyButton, &QPushButton::clicked, this, [this] { changedMarks.clear(); });
    connect(&connectionFrame, &ConnectionFrame::settingsSignal, this, [this] { changedMarks.clear(); });
    // activated fires only on a user pick, not on setCurrentIndex, so a refill of the list does
    // not open the date window.
    connect(timeButton->dropDown, qOverload<int>(&QComboBox::activated), this, &SetupFrame::update_time);
}

void SetupFrame::appearance()
{
    group->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: 15px; "
                       "margin-bottom: 7px; padding: 0px}") +
        Defines::groupTitleStyle);
    for (QWidget *w : {static_cast<QWidget *>(group), static_cast<QWidget *>(applyButton),
                       static_cast<QWidget *>(timeButton)})
        w->setFont(shared_font());

    auto *grid = new QGridLayout(group);
    // Five equal columns: row 0 holds five fields, rows 1 and 2 span four columns with one field
    // beside them, and row 3 holds the methane number, the note and Apply.
    for (int column = 0; column < 5; ++column)
        grid->setColumnStretch(column, 1);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(timeButton, 0, 0);
    grid->addWidget(compositionRangeDropDownLabel, 0, 1);
    grid->addWidget(refConditionDropDownLabel, 0, 2);
    grid->addWidget(unitDropDownLabel, 0, 3);
    // The unit lists are long: sized by them, the form would not fit a 1366-pixel-wide laptop screen.
    // The field takes the room the row leaves; the open list still shows whole entries.
    MyQComboBox *units = unitDropDownLabel->dropDown;
    units->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    units->setMinimumContentsLength(24);
    units->view()->setMinimumWidth(units->view()->sizeHintForColumn(0));
    grid->addWidget(OnxModbusAddressLabel, 0, 4);
    auto *averages = new QHBoxLayout;
    averages->addWidget(averageSetup);
    averages->addWidget(averageSetupAnalog);
    grid->addLayout(averages, 1, 0, 1, 4);
    grid->addWidget(averageGranularityLabel, 1, 4);
    grid->addWidget(analogOutput, 2, 0, 1, 4);
    grid->addWidget(systemSerialLabel, 2, 4);
    grid->addWidget(methaneNumberDropDownLabel, 3, 0);
    // The note wraps within the room beside Apply and never widens the form.
    applyNotification->setWordWrap(true);
    applyNotification->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(applyNotification, 3, 1, 1, 2);
    // Two columns: its progress text is wider than any field above it.
    grid->addWidget(applyButton, 3, 3, 1, 2);

    group_calib->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: 16px; "
                       "margin-bottom: 0px; padding: 0px}") +
        Defines::groupTitleStyle);
    auto *calibBox = new QVBoxLayout(group_calib);
    calibBox->addWidget(analogCalib);

    auto *box = new QVBoxLayout(this);
    box->addWidget(group);
    // A fixed 8-pixel gap keeps the configuration and calibration frames apart whatever the window
    // height.
    box->addSpacerItem(new QSpacerItem(10, 8, QSizePolicy::Fixed, QSizePolicy::Fixed));
    box->addWidget(group_calib);
}

void SetupFrame::fitButtonTexts()
{
    fit_text_size(applyButton, langua.translate(QStringList{"Apply", "ApplyingChanges"}));
}

// Resets the text too, so the button reads the translated "Apply" whatever text it showed before.
void SetupFrame::setAbleButton(bool enable)
{
    applyButton->setEnabled(enable);
    applyButton->setStyleSheet(enable ? Defines::activeButtonStyle : Defines::inactiveButtonStyle);
    applyButton->setText(langua.translate("Apply"));
}

void SetupFrame::update_time()
{
    // Position 0 is the PC clock, which stageClock reads at the press, so no window is needed.
    if (timeButton->dropDown->currentIndex() == 0)
        return;
    // Any earlier pick is dropped, so stageClock warns until a time is set again.
    time_to_set.reset(); // a manual time counts once picked in this window
    if (time_object)
        time_object->close();
    time_object = new DateTimeEdit(*this);
}

void SetupFrame::analogOutputRangeChanged()
{
    analogOutput->showBoundsForRange();
}

std::optional<int> SetupFrame::getModbusAddressInput() const
{
    return readModbusAddress(true);
}

// `report` lets the Apply path print why a value is refused, while the baseline read at login
// stays silent. For example, empty text gives ErrModbusNotNumber, "256" gives ErrModbusRange
// naming 256, and "18" gives 18.
std::optional<int> SetupFrame::readModbusAddress(bool report) const
{
    bool isNumber = false;
    const int address = OnxModbusAddressLabel->lineEdit->text().toInt(&isNumber);
    if (!isNumber) {
        if (report)
            custom_print(langua.translate("ErrModbusNotNumber"));
        return std::nullopt;
    }
    if (address < 1 || address > 255) {
        if (report)
            custom_print(keyText("ErrModbusRange", {QString::number(address)}));
        return std::nullopt;
    }
    return address;
}

std::optional<int> SetupFrame::getAvgGranularityInput() const
{
    return readAvgGranularity(true);
}

std::optional<int> SetupFrame::readAvgGranularity(bool report) const
{
    bool isNumber = false;
    const int seconds = averageGranularityLabel->lineEdit->text().toInt(&isNumber);
    // A failed parse and an out-of-range number give the same message; for example, "0" and
    // "86401" are both refused, while "30" gives 30.
    if (!isNumber || seconds < granularityMin || seconds > granularityMax) {
        if (report)
            custom_print(langua.translate("ErrAvgGranularity"));
        return std::nullopt;
    }
    return seconds;
}

// Returns -1 for text that does not parse or lies outside 0 to serialMax; for example, "-5" and
// "4294967296" both give -1. formValues treats -1 as no value.
qint64 SetupFrame::getSystemSerialInput() const
{
    bool isNumber = false;
    const qint64 serial = systemSerialLabel->lineEdit->text().toLongLong(&isNumber);
    return isNumber && serial >= 0 && serial <= serialMax ? serial : -1;
}

// Only what the user changed in this login goes to the client; the write lays it over what the device
// holds at that moment, so a field the refresh could not fill never sends the value it happens to show.
void SetupFrame::on_applyButton_clicked()
{
    sleep_x_msec(applyButton, buttonBlockMs, langua.translate("ApplyingChanges"), langua.translate("Apply"),
                 1);
    // Without a baseline nothing is staged, not even the clock, and apply_config is not called.
    if (!loginValues) {
        custom_print(langua.translate("ErrFormNotFilled"));
        return;
    }
    // Reads with reporting on, drops locked fields, then keeps only what differs from the login's
    // baseline; fields a refresh left unreadable are unset in both and so never sent.
    client.stage(changeable(formValues(true)).changedFrom(*loginValues));
    stageClock();
    client.apply_config(ConfigReader::held);
    applyNotification->setText(QString());
    client.reset_graph = true;
}

// The last login's choices and manual time are cleared before filling, so nothing staged earlier
// carries over into this login.
void SetupFrame::refreshAtLogin(const SettingsList &settings)
{
    client.forget_choices();
    forgetManualTime();
    update_settings_fields(settings);
    // The baseline is read after the refresh, silently. Fields a stopped refresh did not reach
    // match it, so they are sent only if the user edits them.
    loginValues = formValues(false);
}

void SetupFrame::forgetManualTime()
{
    time_to_set.reset();
    if (time_object)
        time_object->close();
}

// A drop-down with index -1 (no entries) leaves its value unset. Unit and reference condition are
// sent one-based, so the third unit entry (index 2) becomes unit 3; the methane-number model keeps
// its position.
ApplyChoices SetupFrame::formValues(bool report) const
{
    ApplyChoices v;
    if (unitDropDownLabel->dropDown->currentIndex() >= 0)
        v.unit = unitDropDownLabel->dropDown->currentIndex() + 1;
    if (refConditionDropDownLabel->dropDown->currentIndex() >= 0)
        v.reference_condition = refConditionDropDownLabel->dropDown->currentIndex() + 1;
    if (methaneNumberDropDownLabel->dropDown->currentIndex() >= 0)
        v.mn_model = methaneNumberDropDownLabel->dropDown->currentIndex();
    v.composition_range = selectedModel(report);
    v.modbus_address = readModbusAddress(report);
    v.avg_granularity = readAvgGranularity(report);
    // Radio positions always have a value, since checkedPosition falls back to 0.
    v.moving_avg_modbus = checkedPosition(averageSetup);
    v.moving_avg_number_modbus = countOf(averageSetup, report);
    v.moving_avg_analog = checkedPosition(averageSetupAnalog);
    v.moving_avg_number_analog = countOf(averageSetupAnalog, report);
    v.analog_output = analogOutput->selectedCode();
    v.custom_analog_min = boundOf(analogOutput->analogMin, report);
    v.custom_analog_max = boundOf(analogOutput->analogMax, report);
    // getSystemSerialInput's -1 means unreadable: the serial stays unset and, when reporting,
    // ErrSystemSerial is printed.
    if (const qint64 serial = getSystemSerialInput(); serial != -1)
        v.system_serial = serial;
    else if (report)
        custom_print(langua.translate("ErrSystemSerial"));
    return v;
}

// The level rules, the model lock, the firmware rule and the range selection all act by disabling or
// hiding the field: what the user cannot change here is never the user's choice.
ApplyChoices SetupFrame::changeable(ApplyChoices v) const
{
    // isEnabled is false also when an ancestor is disabled, while isHidden is true only for a
    // field hidden itself, not one inside a hidden parent.
    const auto locked = [](const QWidget *field) { return !field->isEnabled() || field->isHidden(); };
    const auto drop = [&](const QWidget *field, auto &value) {
        if (locked(field))
            value.reset();
    };
    drop(unitDropDownLabel, v.unit);
    drop(refConditionDropDownLabel, v.reference_condition);
    drop(methaneNumberDropDownLabel, v.mn_model);
    // The combo rather than its labelled wrapper is checked, because that is the widget a lock
    // disables (its disabled look is set in control).
    drop(compositionRangeDropDownLabel->dropDown, v.composition_range);
    drop(OnxModbusAddressLabel, v.modbus_address);
    drop(averageGranularityLabel, v.avg_granularity);
    drop(averageSetup, v.moving_avg_modbus);
    drop(averageSetup, v.moving_avg_number_modbus);
    drop(averageSetupAnalog, v.moving_avg_analog);
    drop(averageSetupAnalog, v.moving_avg_number_analog);
    drop(analogOutput->analogOutputDropDown, v.analog_output);
    drop(analogOutput->analogMin, v.custom_analog_min);
    drop(analogOutput->analogMax, v.custom_analog_max);
    drop(systemSerialLabel, v.system_serial);
    return v;
}

// The PC clock is taken at the press; a manual time only once the user has picked one in this login.
void SetupFrame::stageClock()
{
    if (timeButton->dropDown->currentIndex() == 0) {
        client.setTime(QDateTime::currentDateTime());
        return;
    }
    // Manual time chosen but none picked: the warning is printed, the clock is not staged, and the
    // rest of Apply goes on.
    if (!time_to_set) {
        custom_print(langua.translate("WarnNoManualTime"));
        return;
    }
    client.setTime(*time_to_set);
}

// An entry marked as not available names no model the device may take.
std::optional<int> SetupFrame::selectedModel(bool report) const
{
    MyQComboBox *models = compositionRangeDropDownLabel->dropDown;
    const auto *model = qobject_cast<QStandardItemModel *>(models->model());
    // An index of -1 makes item return null, as does a model that is not a QStandardItemModel, and
    // both count as no available model.
    const QStandardItem *entry = model ? model->item(models->currentIndex()) : nullptr;
    if (!entry || !entry->isEnabled()) {
        if (report)
            custom_print(langua.translate("WarnModelNotAvailable"));
        return std::nullopt;
    }
    return client.modelCode(models->currentText());
}

// Text is trimmed and must fall in 0 to 65535; for example, " 12 " gives 12, while "70000" or "x"
// is refused and the raw text is printed.
std::optional<int> SetupFrame::countOf(const RadioSetup *setup, bool report) const
{
    const QString text = setup->averageNumberText->text();
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n >= 0 && n <= 0xFFFF)
        return n;
    if (report)
        custom_print(keyText("ErrMovingAverageCount", {text}));
    return std::nullopt;
}

std::optional<double> SetupFrame::boundOf(const LineLabel *bound, bool report) const
{
    const QString text = bound->lineEdit->text();
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // isfinite refuses infinities or NaN, should the text parse to one.
    if (ok && std::isfinite(v))
        return v;
    if (report)
        custom_print(keyText("ErrAnalogBound", {text}));
    return std::nullopt;
}

void SetupFrame::update_settings_fields(const SettingsList &settings)
{
    // The result of run is not used here; the refresh itself reports a stop on the console and in
    // the notification.
    SettingsRefresh(*this, settings).run();
}

void SetupFrame::fillModelList(const QStringList &keys)
{
    // The untranslated keys are kept so a language change can rebuild the entries and find them by
    // key again.
    allowed_models = keys;
    refillKeepingPosition(compositionRangeDropDownLabel->dropDown, langua.translate(keys));
}

void SetupFrame::markUnavailableModels(const QString &available)
{
    // Stored so update_text can mark the same entries again after it rebuilds the list.
    available_models = available;
    MyQComboBox *models = compositionRangeDropDownLabel->dropDown;
    auto *model = qobject_cast<QStandardItemModel *>(models->model());
    struct Mark
    {
        int position;
        const char *key;
        const char *relabel;
    };
    // Each mark pairs a position in the availability text with a model key and, for two of the
    // three, a replacement label; the third entry is only disabled.
    const Mark marks[] = {
        {1, "Bexa", "InfoH2NotAvailable"}, {2, "Cirn", "InfoCO2NotAvailable"}, {0, "Arvo", nullptr}};
    for (const Mark &mark : marks) {
        const int entry = allowed_models.indexOf(QLatin1String(mark.key));
        // A usable sensor, or a model not in the current list, leaves its entry as it is.
        if (ModelAvailability::baseModelUsable(available, mark.position) || entry < 0)
            continue;
        // Without a QStandardItemModel the entry cannot be disabled, but its label is still
        // replaced.
        if (model)
            model->item(entry)->setEnabled(false);
        if (mark.relabel)
            models->setItemText(entry, langua.translate(mark.relabel));
    }
}

void SetupFrame::showLoadedChanges(const QStringList &keys)
{
    changedMarks.clear();
    const bool bounds = keys.contains(QLatin1String(ConfigFields::Equivalent4mA)) ||
                        keys.contains(QLatin1String(ConfigFields::Equivalent20mA));
    // Setting the index emits currentIndexChanged, so analogOutputRangeChanged shows the manual
    // bounds before they are enabled.
    if (bounds) { // as if the user chose the manual range
        analogOutput->analogCheckDropDown->dropDown->setCurrentIndex(1);
        analogOutput->analogMin->setEnabled(true);
        analogOutput->analogMax->setEnabled(true);
    }
    // A name that fieldsOf does not know marks nothing; an empty key list leaves Apply as it was.
    for (const QString &key : keys)
        for (QWidget *field : fieldsOf(key))
            changedMarks.mark(field);
    if (!keys.isEmpty())
        setAbleButton(true);
}

QList<QWidget *> SetupFrame::fieldsOf(const QString &key) const
{
    namespace F = ConfigFields;
    // Both moving-average names map to the same group, and each analog bound also marks the range
    // drop-down that the bounds need.
    const QList<std::pair<const char *, QList<QWidget *>>> fields{
        {F::Unit, {unitDropDownLabel}},
        {F::ReferenceConditions, {refConditionDropDownLabel}},
        {F::ModbusMovingAverage, {averageSetup}},
        {F::ModbusMovingAverageCount, {averageSetup}},
        {F::AnalogMovingAverage, {averageSetupAnalog}},
        {F::AnalogMovingAverageCount, {averageSetupAnalog}},
        {F::CorrelativeModel, {compositionRangeDropDownLabel}},
        {F::MNModel, {methaneNumberDropDownLabel}},
        {F::AnalogOutputParameter, {analogOutput->analogOutputDropDown}},
        {F::Equivalent4mA, {analogOutput->analogCheckDropDown, analogOutput->analogMin}},
        {F::Equivalent20mA, {analogOutput->analogCheckDropDown, analogOutput->analogMax}},
        {F::AvgGranularity, {averageGranularityLabel}},
        {F::ModbusAddress, {OnxModbusAddressLabel}},
        {F::DAC4mA, {analogCalib->min_DAC}},
        {F::DAC20mA, {analogCalib->max_DAC}},
        {Reg::SerialNumberKey, {systemSerialLabel}},
    };
    // A linear scan that stops at the first name equal to the key.
    for (const auto &[name, widgets] : fields)
        if (key == QLatin1String(name))
            return widgets;
    return {};
}

std::optional<int> SetupFrame::mnPosition(const QString &mnModel)
{
    // Looks up the untranslated model text, so a translated entry text is not found.
    const int position = Defines::methane_number.indexOf(mnModel);
    return position < 0 ? std::nullopt : std::optional<int>(position);
}

void SetupFrame::update_text()
{
    group->setTitle(langua.translate("CONFIGURATION"));
    timeButton->label->setText(langua.translate("SetOnxDateAndTime"));
    // Clearing and refilling an empty combo leaves index 0 selected, so the time choice goes back
    // to the PC clock.
    timeButton->dropDown->clear();
    timeButton->dropDown->addItems(langua.translate(QStringList{"PCDateAndTime", "ManualONXDateAndTime"}));
    compositionRangeDropDownLabel->label->setText(langua.translate("CorrelativeModel"));
    fillModelList(allowed_models);
    // Three characters cover positions 0 to 2 that the marks read; before the first refresh the
    // text is empty and marking is skipped.
    if (available_models.size() >= 3)
        markUnavailableModels(available_models);
    methaneNumberDropDownLabel->label->setText(langua.translate("MethaneNumber"));
    refillKeepingPosition(methaneNumberDropDownLabel->dropDown, langua.translate(mn_models));
    refConditionDropDownLabel->label->setText(langua.translate("MeteringReferenceConditions"));
    unitDropDownLabel->label->setText(langua.translate("Units"));
    OnxModbusAddressLabel->label->setText(langua.translate("SetRTUAddress"));
    averageGranularityLabel->label->setText(langua.translate("SetAvgGranularity"));
    systemSerialLabel->label->setText(langua.translate("SetSystemSerial"));
    retitleRadioSetup(averageSetup, langua.translate("ModbusMA"), langua);
    retitleRadioSetup(averageSetupAnalog, langua.translate("AnalogMA"), langua);
    analogOutput->update_text();
    applyButton->setText(langua.translate("Apply"));
    // The button width depends on the language, so it is fitted again after the texts change.
    fitButtonTexts();
    group_calib->setTitle(langua.translate("Calibration4-20mA"));
    analogCalib->update_text();
}
