#pragma once
// Plausible natural-gas readings that drift slowly: a deterministic function of the elapsed time, the
// unit system and the reference condition, so that the values stay consistent with each other
// (Wobbe index = heating value / sqrt(relative density), density = relative density * air density).
// Pure; safe from any thread.

struct GasReadings
{
    double WIs, Hs, Hi, Density, RelativeDensity, Temperature, Pressure, CO2, H2, WIi, Z, AFR, MN, N2;
};

class GasMeasurements
{
public:
    // `seconds` since the simulator started; unitCode 1-4 and reference code 1-10 as in the map.
    static GasReadings at(double seconds, int unitCode, int referenceCode);
};
