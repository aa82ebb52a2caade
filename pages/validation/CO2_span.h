#pragma once
// Spans the device's CO2 sensor with a span gas of known mole percent; its row of ProcedureTable says how it
// differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CO2_span : public CalibrationProcedure
{
public:
    explicit CO2_span(Client &sharedClient,
                      std::chrono::milliseconds buttonWait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(sharedClient, ProcedureTable::CO2_span, buttonWait, parent)
    {
    }
};
