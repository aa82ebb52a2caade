#pragma once
// The "CONFIGURATION" form of the Settings tab: device clock, correlative and methane-number models,
// reference conditions, units, Modbus address, averaging granularity, both moving averages, the 4-20 mA
// output and the system serial number, with the 4-20 mA calibration block framed below. It is filled
// from the device's settings snapshot at every login; user edits only enable Apply. Apply stages in the
// client the values the user changed since the login's refresh (and may change at this level), and the
// client writes them over what the device holds then, in one protected write (the clock goes first, on
// its own). A value the form cannot read is not staged and says so on the console. Main thread.
#include "FieldMarks.h"
#include "device/ApplyChoices.h"
#include "device/SettingsList.h"
#include "ui/FormController.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AnalogCalib;
class AnalogOutput;
class Client;
class ConnectionFrame;
class DateTimeEdit;
class DropDownLabel;
class Language;
class LineLabel;
class NotificationLabel;
class QGroupBox;
class QPushButton;
class RadioSetup;

class SetupFrame : public QWidget, public FormController
{
    Q_OBJECT
public:
    SetupFrame(Client &client, ConnectionFrame &connectionFrame, QWidget *parent = nullptr);
    ~SetupFrame() override;

    void setAbleButton(bool enable);
    // Any user change in a field, drop-down or radio group enables Apply.
    void fieldEdited() override { setAbleButton(true); }
    void entryPicked(const QString &, const QString &) override { setAbleButton(true); }

    void update_time();
    void analogOutputRangeChanged();
    std::optional<int> getModbusAddressInput() const;
    std::optional<int> getAvgGranularityInput() const;
    qint64 getSystemSerialInput() const;
    void on_applyButton_clicked();
    // The login's refresh: forgets the last login's choices and manual time, fills the form and keeps
    // what it shows as the device's values, against which Apply finds the user's changes.
    void refreshAtLogin(const SettingsList &settings);
    // Fills the form from a snapshot; stops at the first value that does not fit (see SettingsRefresh).
    void update_settings_fields(const SettingsList &settings);
    void update_text();
    // After a configuration file was loaded into the form: marks the fields of the values that differ
    // from the device (configuration file names) and enables Apply. A file's 4 mA / 20 mA values need
    // the manual range, which is chosen for them. The marks go at Apply and at the next refresh.
    void showLoadedChanges(const QStringList &keys);
    // The fields that show a configuration value (configuration file names); empty for other names.
    QList<QWidget *> fieldsOf(const QString &key) const;

    // Marks the model entries whose sensor the availability text says is missing.
    void markUnavailableModels(const QString &available);
    // The methane-number entry position of a model text, or nothing.
    static std::optional<int> mnPosition(const QString &mnModel);

    Client &client;
    ConnectionFrame &connectionFrame;
    Language &langua;
    int buttonBlockMs = 3000;

    NotificationLabel *applyNotification = nullptr;
    QPushButton *applyButton = nullptr;
    DropDownLabel *timeButton = nullptr;
    QStringList allowed_models;
    DropDownLabel *compositionRangeDropDownLabel = nullptr;
    DropDownLabel *refConditionDropDownLabel = nullptr;
    DropDownLabel *unitDropDownLabel = nullptr;
    LineLabel *OnxModbusAddressLabel = nullptr;
    RadioSetup *averageSetup = nullptr;
    RadioSetup *averageSetupAnalog = nullptr;
    LineLabel *averageGranularityLabel = nullptr;
    AnalogOutput *analogOutput = nullptr;
    AnalogCalib *analogCalib = nullptr;
    LineLabel *systemSerialLabel = nullptr;
    DropDownLabel *methaneNumberDropDownLabel = nullptr;
    const QStringList mn_models;

    // Picked in the date and time window during this login; nothing until then.
    std::optional<QDateTime> time_to_set;
    QPointer<DateTimeEdit> time_object;
    QGroupBox *group = nullptr;
    QGroupBox *group_calib = nullptr;
    // The availability text of the last refresh; empty before the first.
    QString available_models;
    FieldMarks changedMarks;
    // What the form showed right after this login's refresh; nothing while logged out.
    std::optional<ApplyChoices> loginValues;

private:
    void geometry();
    void control();
    void appearance();
    // Each button that changes its text keeps the width of its widest one.
    void fitButtonTexts();
    void stageClock();
    void forgetManualTime();
    // Every value the form shows that can be read; `report` says on the console why one cannot.
    ApplyChoices formValues(bool report) const;
    ApplyChoices changeable(ApplyChoices values) const;
    std::optional<int> readModbusAddress(bool report) const;
    std::optional<int> readAvgGranularity(bool report) const;
    std::optional<int> selectedModel(bool report) const;
    std::optional<int> countOf(const RadioSetup *setup, bool report) const;
    std::optional<double> boundOf(const LineLabel *bound, bool report) const;
    void fillModelList(const QStringList &keys);
};
