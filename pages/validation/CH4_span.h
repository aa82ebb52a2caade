#pragma once
// Spans the device's CH4 sensor with a span gas of known mole percent; its row of ProcedureTable says how it
// differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CH4_span : public CalibrationProcedure
{
public:
    explicit CH4_span(Client &sharedClient,
                      std::chrono::milliseconds buttonWait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(sharedClient, ProcedureTable::CH4_span, buttonWait, parent)
    {
    }
};
