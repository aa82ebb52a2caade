#pragma once
// Spans the device's CO2 sensor with a span gas of known mole percent; its row of ProcedureTable says how it
// differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CO2_span : public CalibrationProcedure
{
public:
    explicit CO2_span(Client &client, std::chrono::milliseconds wait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(client, ProcedureTable::CO2_span, wait, parent)
    {
    }
};
