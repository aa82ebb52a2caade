/*
 * Performs the login as a fixed sequence: check the lengths, write the level password and then the
 * GUI password, wait, read the verdict once, then clear the password registers. The clear is
 * attempted whether or not the verdict was read. Each bus step opens its own BusSession, so the
 * bus is not held during the sleep. Only a verdict that Reg::accessLevel maps to a level stores
 * the level words and the level on the client.
 */
#include "DeviceLogin.h"

#include "device/BusSession.h"
#include "device/Client.h"

#include <thread>

namespace DeviceLogin {

namespace {

constexpr int PasswordLength = 6;

ModbusLink::Words wordsOf(const QString &password)
{
    const Reg::PasswordWords w = Reg::passwordWords(password);
    return ModbusLink::Words(w.begin(), w.end());
}

std::optional<int> readVerdict(Client &client)
{
    BusSession bus(client);
    ModbusLink::Words out;
    if (!bus.readInputRegisters(Reg::Input::PasswordResult, 1, out).ok() || out.size() != 1)
        return std::nullopt;
    return out[0];
}

} // namespace

std::variant<int, ConfigProblem> login(Client &client, const QString &guiPassword,
                                       const QString &levelPassword, std::chrono::milliseconds verdictWait)
{
    // Both passwords must be exactly 6 characters. This is checked before the connection, so a
    // wrong length sends nothing.
    if (guiPassword.size() != PasswordLength || levelPassword.size() != PasswordLength)
        return ConfigProblem{QStringLiteral("ErrConfigPasswordLength"), {}};
    if (!client.connected)
        return ConfigProblem{QStringLiteral("ConnectFirstText"), {}};
    const ModbusLink::Words level = wordsOf(levelPassword);
    {
        BusSession bus(client);
        if (!bus.write(Reg::Holding::LevelPassword, level) ||
            !bus.write(Reg::Holding::GuiPassword, wordsOf(guiPassword)))
            return ConfigProblem{QStringLiteral("ErrConfigLogin"), {QStringLiteral("write failed")}};
    }
    std::this_thread::sleep_for(verdictWait);
    const std::optional<int> verdict = readVerdict(client);
    {
        BusSession bus(client);
        // The result of the clear is ignored, so a failed clear does not change the outcome.
        bus.write(Reg::ClearPasswordsStart,
                  ModbusLink::Words(Reg::ClearPasswordWords.begin(), Reg::ClearPasswordWords.end()));
    }
    const std::optional<int> granted = verdict ? Reg::accessLevel(*verdict) : std::nullopt;
    // An unread verdict gives "no answer"; an unmapped one gives its raw number. In both cases the
    // client's level and words stay as they were.
    if (!granted)
        return ConfigProblem{QStringLiteral("ErrConfigLogin"),
                             {verdict ? QString::number(*verdict) : QStringLiteral("no answer")}};
    client.level_password_words.set(level);
    client.authorization_level = *granted;
    return *granted;
}

} // namespace DeviceLogin
