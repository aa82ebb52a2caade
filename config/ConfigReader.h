#pragma once
// Reads the device's configuration fresh from its input registers through the client (two reads of
// 100 registers under the bus lock), never from the form or the last poll. Blocking: the thread that
// calls it waits for the two answers.
#include "ConfigProblem.h"
#include "DeviceConfiguration.h"

#include "device/ApplyDict.h"

#include <optional>
#include <variant>

class BusSession;
class Client;

namespace ConfigReader {

std::variant<DeviceConfiguration, ConfigProblem> read(Client &client);
// The same two reads inside the caller's bus session.
std::variant<DeviceConfiguration, ConfigProblem> read(BusSession &bus);
// What the device holds now as the block a configuration write sends; a read that fails or does not
// decode says why on the console and gives nothing. Serves Client::apply_config.
std::optional<ApplyDict> held(BusSession &bus);

} // namespace ConfigReader
