#pragma once
// The configuration staged by the settings form until Apply writes it in one protected write. Each
// field keeps its value until a setter changes it. GUI thread only.
#include <QtGlobal>

struct ApplyDict
{
    int unit = 0;                // holding 0, code 1-4
    int reference_condition = 0; // holding 1, code 1-10
    int moving_avg_modbus = 0;   // holding 2
    int moving_avg_number_modbus = 0;
    int moving_avg_analog = 0; // holding 4
    int moving_avg_number_analog = 0;
    int composition_range = 0;        // holding 18, correlative model code
    int mn_model = 1;                 // holding 19
    int analog_output = 0;            // holding 34, code 1-17
    bool custom_analog_bound = false; // whether holding 35-38 are written
    double custom_analog_min = 0.0;
    double custom_analog_max = 0.0;
    int avg_granularity = 30; // holding 39-40, as a real
    int modbus_address = 18;  // holding 49
    qint64 system_serial = 0; // holding 112-113, unsigned 32-bit
};
