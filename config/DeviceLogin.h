#pragma once
// The login exchange for tools without the connection frame: both passwords to the device, the verdict
// read from input register 70 after `verdictWait`, then both password registers cleared. On success the
// client holds the level password words for its unlock writes and the granted access level. Blocking.
// The passwords are used for the exchange only; nothing here prints or keeps them elsewhere.
#include "ConfigProblem.h"

#include <QString>

#include <chrono>
#include <variant>

class Client;

namespace DeviceLogin {

// The access level granted, or why the login failed.
std::variant<int, ConfigProblem> login(Client &client, const QString &guiPassword,
                                       const QString &levelPassword,
                                       std::chrono::milliseconds verdictWait = std::chrono::seconds(2));

} // namespace DeviceLogin
