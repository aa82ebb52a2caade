/*
 * Reads the device's configuration fresh over the bus. The Client overload refuses when not
 * connected and otherwise opens a BusSession. The BusSession overload reads each poll block into
 * one register image at the block's start and decodes that image with the current time. held turns
 * the result into an ApplyDict, printing any problem instead of returning it.
 */
#include "ConfigReader.h"

#include "ConfigRestore.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/BusSession.h"
#include "device/Client.h"

#include <algorithm>

namespace ConfigReader {

std::variant<DeviceConfiguration, ConfigProblem> read(Client &client)
{
    if (!client.connected)
        return ConfigProblem{QStringLiteral("ConnectFirstText"), {}};
    BusSession bus(client);
    return read(bus);
}

std::variant<DeviceConfiguration, ConfigProblem> read(BusSession &bus)
{
    // The data poll's two reads, of different lengths, so a late answer of one cannot pass as the other.
    std::vector<Reg::Word> regs(Reg::InputCount, 0);
    // Any failed or short block stops the whole read, so no configuration is decoded from a
    // partial image.
    for (int block = 0; block < Reg::BlockCount; ++block) {
        ModbusLink::Words words;
        const int count = Reg::pollReadCount(block);
        const ModbusLink::Result r = bus.readInputRegisters(Reg::pollReadStart(block), count, words);
        // When the link reports success but returns fewer words, "short answer" stands in as the
        // reason.
        if (!r.ok() || words.size() != static_cast<std::size_t>(count))
            return ConfigProblem{QStringLiteral("ErrConfigRead"),
                                 {r.error.isEmpty() ? QStringLiteral("short answer") : r.error}};
        // Each block lands at its own start offset, so an index into regs is a register number.
        // Registers outside every block stay 0.
        std::copy(words.begin(), words.end(), regs.begin() + Reg::pollReadStart(block));
    }
    // The configuration's time is that of the read, not of the device.
    return DeviceConfiguration::fromInputRegisters(regs, QDateTime::currentDateTime());
}

std::optional<ApplyDict> held(BusSession &bus)
{
    const auto config = read(bus);
    if (const auto *problem = std::get_if<ConfigProblem>(&config)) {
        // The problem is printed in the catalogue's current language; the caller sees only an
        // empty result.
        custom_print(problem->text(Language::instance()));
        return std::nullopt;
    }
    return ConfigRestore::applyDictOf(std::get<DeviceConfiguration>(config));
}

} // namespace ConfigReader
