#include "ConfigReader.h"

#include "BusSession.h"
#include "Client.h"

namespace ConfigReader {

std::variant<DeviceConfiguration, ConfigProblem> read(Client &client)
{
    if (!client.connected)
        return ConfigProblem{QStringLiteral("ConnectFirstText"), {}};
    std::vector<Reg::Word> regs;
    {
        BusSession bus(client);
        for (int block = 0; block < Reg::BlockCount; ++block) {
            ModbusLink::Words words;
            const ModbusLink::Result r =
                bus.readInputRegisters(Reg::blockStart(block), Reg::BlockSize, words);
            if (!r.ok() || words.size() != static_cast<std::size_t>(Reg::BlockSize))
                return ConfigProblem{QStringLiteral("ErrConfigRead"),
                                     {r.error.isEmpty() ? QStringLiteral("short answer") : r.error}};
            regs.insert(regs.end(), words.begin(), words.end());
        }
    }
    return DeviceConfiguration::fromInputRegisters(regs, QDateTime::currentDateTime());
}

} // namespace ConfigReader
