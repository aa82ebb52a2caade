#include "GasMeasurements.h"

#include "registers/RegisterMap.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double AirDensity = 1.2929; // kg/m³ at 0 °C, 1013.25 mbar
constexpr double Kelvin = 273.15;

// A slow swing of the given relative amplitude and period; each quantity gets its own phase.
double drift(double seconds, double amplitude, double period, double phase)
{
    return 1.0 + amplitude * std::sin(2.0 * Pi * seconds / period + phase);
}

struct Scale
{
    double energy;   // MJ/m³ -> unit
    double pressure; // mbar -> unit: the metric systems report pascals, the imperial ones psi
    double density;  // kg/m³ -> unit
    bool fahrenheit;
};

Scale scaleFor(int unitCode)
{
    switch (unitCode) {
    case Reg::UnitCode::kWh:
        return {1.0 / 3.6, 100.0, 1.0, false};
    case Reg::UnitCode::Btu:
        return {26.839, 0.0145038, 0.0624280, true};
    case Reg::UnitCode::Therm:
        return {26.839e-5, 0.0145038, 0.0624280, true};
    default:
        return {1.0, 100.0, 1.0, false};
    }
}

// Volumes metered warmer hold less gas; a warmer combustion reference releases slightly less heat.
void referenceFactors(int referenceCode, double &volume, double &combustion)
{
    const auto rc = Reg::referenceCondition(referenceCode);
    double combustionC = 0, meteringC = 0, pressureRatio = 1;
    if (rc && rc->first == 60.0) {
        combustionC = meteringC = (60.0 - 32.0) * 5.0 / 9.0; // 60 °F, psi-based pressure
        pressureRatio = rc->second / 14.696;
    } else if (rc) {
        combustionC = rc->first;
        meteringC = rc->second;
    }
    volume = pressureRatio * Kelvin / (Kelvin + meteringC);
    combustion = 1.0 - 0.000104 * combustionC;
}

} // namespace

GasReadings GasMeasurements::at(double seconds, int unitCode, int referenceCode)
{
    double volume = 1, combustion = 1;
    referenceFactors(referenceCode, volume, combustion);
    const Scale s = scaleFor(unitCode);

    const double hsMJ = 40.3 * drift(seconds, 0.004, 900, 0.0); // at 0 °C / 0 °C
    const double rd = 0.600 * drift(seconds, 0.006, 1300, 1.0);
    const double hiMJ = hsMJ * 0.9025;
    const double hs = hsMJ * volume * combustion;
    const double hi = hiMJ * volume * combustion;
    const double tempC = 21.0 + 0.8 * std::sin(2.0 * Pi * seconds / 1700);
    const double pressureMbar = 1013.0 * drift(seconds, 0.002, 700, 2.0);

    GasReadings r{};
    r.Hs = hs * s.energy;
    r.Hi = hi * s.energy;
    r.RelativeDensity = rd;
    r.WIs = hs / std::sqrt(rd) * s.energy;
    r.WIi = hi / std::sqrt(rd) * s.energy;
    r.Density = rd * AirDensity * volume * s.density;
    r.Temperature = s.fahrenheit ? tempC * 9.0 / 5.0 + 32.0 : tempC;
    r.Pressure = pressureMbar * s.pressure;
    r.CO2 = 1.2 * drift(seconds, 0.05, 1100, 0.5);
    r.H2 = 0.5 * drift(seconds, 0.08, 1500, 1.5);
    r.N2 = 1.0 * drift(seconds, 0.04, 1000, 2.5);
    r.Z = 0.9976 + 0.0002 * (rd - 0.6) / 0.006;
    r.AFR = hsMJ * 0.2385;
    r.MN = 80.0 - 300.0 * (rd - 0.600);
    return r;
}
