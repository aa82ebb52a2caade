/*
 * Builds a DeviceConfiguration from one read of the input registers. identityFrom fills the
 * identity, then each field of ConfigFields::all is decoded by its encoding and checked against
 * its range. The first field that does not decode, or falls outside its min/max, ends the whole
 * build with a problem naming the key and what its registers hold. The identity itself is never
 * refused: a non-finite serial or model count becomes 0 instead.
 */
#include "DeviceConfiguration.h"

#include "ConfigFields.h"
#include "catalogue/Language.h"
#include "device/PollDecoder.h"
#include "registers/ModelAvailability.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

// Both model counts go to ModelAvailability as decimal text.
std::vector<int> DeviceIdentity::offeredModels() const
{
    return ModelAvailability::offeredCodes(QString::number(availableModels),
                                           QString::number(additionalModels));
}

QString DeviceIdentity::hardwareEditionName() const
{
    return Language::instance().translate(hardwareEditionKey());
}

// A key absent from `values` gives NaN, which compares unequal to every number, itself included.
double DeviceConfiguration::value(const char *key) const
{
    const auto it = values.find(QString::fromLatin1(key));
    return it == values.end() ? std::nan("") : it->second;
}

namespace {

// Each of the two reals must lie within 1e-3 of a known pair's value, so a stored 0.9996 still
// matches a pair value of 1.0. The first matching pair wins, and no match gives nullopt.
std::optional<int> referenceCode(const Reg::Word *regs)
{
    const double first = Reg::inputReal(regs, Reg::Input::ReferenceFirst);
    const double second = Reg::inputReal(regs, Reg::Input::ReferenceSecond);
    for (const Reg::ReferenceCondition &c : Reg::referenceConditions)
        if (std::fabs(c.first - first) < 1e-3 && std::fabs(c.second - second) < 1e-3)
            return c.code;
    return std::nullopt;
}

// Word takes the raw register. Real is rounded by NumberText::rounded(v, 5). WholeReal truncates
// toward zero, so 3.9 gives 3 and -3.9 gives -3. A NaN or infinite real, an unknown reference
// pair, or an encoding outside the switch yields nullopt.
std::optional<double> decode(const ConfigFields::Field &f, const Reg::Word *regs)
{
    switch (f.encoding) {
    case ConfigFields::Encoding::Word:
        return regs[f.input];
    case ConfigFields::Encoding::Real: {
        const double v = Reg::inputReal(regs, f.input);
        return std::isfinite(v) ? std::optional<double>(NumberText::rounded(v, 5)) : std::nullopt;
    }
    case ConfigFields::Encoding::WholeReal: {
        const double v = Reg::inputReal(regs, f.input);
        return std::isfinite(v) ? std::optional<double>(std::trunc(v)) : std::nullopt;
    }
    case ConfigFields::Encoding::Reference:
        if (const auto code = referenceCode(regs))
            return *code;
        return std::nullopt;
    }
    return std::nullopt;
}

// What the registers of `f` hold, for a message about a value that does not decode.
QString heldText(const ConfigFields::Field &f, const Reg::Word *regs)
{
    // Nine significant digits are enough to show a single-precision float exactly, so the message
    // shows what the registers really hold.
    const auto real = [regs](int at) { return QString::number(Reg::inputReal(regs, at), 'g', 9); };
    switch (f.encoding) {
    case ConfigFields::Encoding::Word:
        return QString::number(regs[f.input]);
    case ConfigFields::Encoding::Real:
    case ConfigFields::Encoding::WholeReal:
        return real(f.input);
    case ConfigFields::Encoding::Reference:
        // Both reals are shown because the reference is decided by the pair, not by either one
        // alone.
        return real(Reg::Input::ReferenceFirst) + QStringLiteral(" / ") + real(Reg::Input::ReferenceSecond);
    }
    return {};
}

DeviceIdentity identityFrom(const Reg::Word *regs)
{
    DeviceIdentity id;
    const double serial = Reg::inputReal(regs, Reg::Input::SerialNumber);
    // A non-finite serial gives 0 for both the number and its text, so reading the identity cannot
    // fail.
    id.serialNumber = std::isfinite(serial) ? static_cast<qint64>(std::trunc(serial)) : 0;
    id.serial = PollDecoder::serialNumberText(std::isfinite(serial) ? serial : 0.0);
    id.boardSerial = QString::number(Reg::inputUnsigned(regs, Reg::Input::BoardSerial));
    const QString version =
        PollDecoder::firmwareVersionText(regs[Reg::Input::FirmwareNumber], regs[Reg::Input::FirmwareBuild]);
    // An empty version text is kept as "0".
    id.firmware = version.isEmpty() ? QStringLiteral("0") : version;
    id.firmwareNumber = QString::number(regs[Reg::Input::FirmwareNumber]);
    id.hardwareEdition = Reg::hardwareEdition(regs[Reg::Input::HardwareEdition]);
    id.availableModels = regs[Reg::Input::AvailableModels];
    const double additional = Reg::inputReal(regs, Reg::Input::AdditionalModels);
    // A non-finite or non-positive count gives 0, and a positive one is truncated by the cast, so
    // 3.7 becomes 3.
    id.additionalModels = std::isfinite(additional) && additional > 0 ? static_cast<qint64>(additional) : 0;
    id.modelLocked = Reg::hasBit(regs[Reg::Input::FlagWord1], Reg::Bits::ModelLocked);
    return id;
}

} // namespace

std::variant<DeviceConfiguration, ConfigProblem>
DeviceConfiguration::fromInputRegisters(const std::vector<Reg::Word> &regs, const QDateTime &taken)
{
    // This runs before any register is indexed, because decoding reads registers by their number
    // up to Reg::InputCount.
    if (regs.size() < static_cast<std::size_t>(Reg::InputCount))
        return ConfigProblem{QStringLiteral("ErrConfigRead"), {QStringLiteral("incomplete read")}};
    DeviceConfiguration c;
    c.identity = identityFrom(regs.data());
    c.taken = taken;
    for (const ConfigFields::Field &f : ConfigFields::all) {
        const std::optional<double> v = decode(f, regs.data());
        // The range is inclusive at both ends. A value equal to f.max passes, and the first
        // failing field stops the loop.
        if (!v || *v < f.min || *v > f.max)
            return ConfigProblem{QStringLiteral("ErrConfigDeviceValue"),
                                 {QString::fromLatin1(f.key), heldText(f, regs.data())}};
        // Keys come from ConfigFields::all, so the map ends with exactly those keys; a repeated
        // key would keep its last value.
        c.values[QString::fromLatin1(f.key)] = *v;
    }
    return c;
}
