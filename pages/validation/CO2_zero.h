#pragma once
// Zeroes the device's CO2 sensor; its row of ProcedureTable says how it differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CO2_zero : public CalibrationProcedure
{
public:
    explicit CO2_zero(Client &sharedClient,
                      std::chrono::milliseconds buttonWait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(sharedClient, ProcedureTable::CO2_zero, buttonWait, parent)
    {
    }
};
