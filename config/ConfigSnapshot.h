#pragma once
// A saved configuration dressed as the settings snapshot that the configuration form is filled from at
// login, so that loading a file into the form takes the form's own road. The device's availability,
// model lock, firmware and clock stay the device's: they describe the device, not the file.
#include "DeviceConfiguration.h"
#include "device/SettingsList.h"

class Language;

namespace ConfigSnapshot {

// `values` gives the configuration values, `device` everything else. Texts in the current language.
SettingsList fromConfiguration(const DeviceConfiguration &values, const DeviceConfiguration &device,
                               const Language &language);

} // namespace ConfigSnapshot
