/*
 * One constant table holds a row per measured value, and measuredValue finds a row by key. The
 * short aliases only shorten the rows. Values missing from the ordinary record carry 0 decimals,
 * no file name and no clamping.
 */
#include "MeasuredValues.h"

namespace Reg {

namespace {
constexpr InRecord Both = InRecord::Both;
constexpr InRecord Ordinary = InRecord::Ordinary;
constexpr InRecord Validation = InRecord::Validation;
namespace U = UnitColumn;
} // namespace

// Fields per row: key, input register, records, validation logging, decimals, unit column, file
// name and clamping. O2 and H2S have no register and appear only in the ordinary record.
const std::array<MeasuredValue, 20> measuredValues{{
    {"Hs", Input::Hs, Both, false, 3, U::Heating, "HHV", true},
    {"Hi", Input::Hi, Both, false, 3, U::Heating, "LHV", true},
    {"WIs", Input::WIs, Both, false, 3, U::Heating, "WI", true},
    {"WIi", Input::WIi, Both, false, 3, U::Heating, "netWI", true},
    {"Density", Input::Density, Both, false, 4, U::Density, "Density", true},
    {"RelativeDensity", Input::RelativeDensity, Both, false, 4, U::NoUnit, "Relative_Density", true},
    {"Z", Input::Z, Both, false, 4, U::NoUnit, "Compressibility", true},
    {"AFR", Input::AFR, Both, false, 2, U::AirFuel, "AFR", true},
    {"MN", Input::MN, Both, false, 2, U::NoUnit, "MN", true},
    {"CO2", Input::CO2, Both, true, 2, U::Fraction, "CO2", true},
    {"H2", Input::H2, Both, false, 2, U::Fraction, "H2", true},
    {"N2", Input::N2, Both, false, 2, U::Fraction, "N2", true},
    {"O2", NoRegister, Ordinary, false, 2, U::Fraction, "O2", true},
    {"H2S", NoRegister, Ordinary, false, 2, U::Ppm, "H2S", true},
    {"NormalizedViscosity", Input::NormalizedViscosity, Validation, true, 0, U::NoUnit, "", false},
    {"NormalizedThermalConductivity", Input::NormalizedThermalConductivity, Validation, true, 0, U::NoUnit,
     "", false},
    {"Temperature", Input::Temperature, Both, true, 2, U::Temperature, "Temperature", false},
    {"Pressure", Input::Pressure, Both, true, 2, U::Pressure, "Pressure", false},
    {"Time constant", Input::TimeConstant, Validation, true, 0, U::NoUnit, "", false},
    {"Transfer", Input::Transfer, Validation, true, 0, U::NoUnit, "", false},
}};

// A linear scan with an exact, case-sensitive key comparison; it returns the first match, or
// nullptr for an unknown key.
const MeasuredValue *measuredValue(const QString &key)
{
    for (const MeasuredValue &v : measuredValues)
        if (key == QLatin1String(v.key))
            return &v;
    return nullptr;
}

} // namespace Reg
