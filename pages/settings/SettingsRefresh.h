#pragma once
// One refresh of the configuration form from a device's settings snapshot, in the fixed order of its
// steps. It only fills fields: Apply sends what the user changed afterwards, never what a field shows
// because the refresh could not reach it. The first value
// that does not fit stops the refresh: the console says which, the fields filled so far keep their new
// values, the later ones what they had, and the form's notification says that it is partly stale.
// Main thread.
#include "device/SettingsList.h"

#include <QString>
#include <QStringList>

class SetupFrame;

class SettingsRefresh
{
public:
    SettingsRefresh(SetupFrame &form, const SettingsList &settings);

    // Returns whether every step ran.
    bool run();

private:
    QString text(int position) const;
    qint64 whole(int position) const;

    void takeValues();
    void firmwareRule();
    void modelList();
    void sensorAvailability();
    void selectModel();
    void modelLock();
    void methaneNumber();
    void referenceCondition();
    void units();
    void modbusAddress();
    void granularity();
    void modbusAverage();
    void analogAverage();
    void analogOutput();
    void analogBounds();
    void calibrationCodes();
    void systemSerial();

    SetupFrame &form;
    const SettingsList &settings;
    QString available;
    QStringList modelTexts;
};
