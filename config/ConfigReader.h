#pragma once
// Reads the device's configuration fresh from its input registers through the client (two reads of
// 100 registers under the bus lock), never from the form or the last poll. Blocking: the thread that
// calls it waits for the two answers.
#include "ConfigProblem.h"
#include "DeviceConfiguration.h"

#include <variant>

class Client;

namespace ConfigReader {

std::variant<DeviceConfiguration, ConfigProblem> read(Client &client);

} // namespace ConfigReader
