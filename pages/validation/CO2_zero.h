#pragma once
// Zeroes the device's CO2 sensor; its row of ProcedureTable says how it differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CO2_zero : public CalibrationProcedure
{
public:
    explicit CO2_zero(Client &client, std::chrono::milliseconds wait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(client, ProcedureTable::CO2_zero, wait, parent)
    {
    }
};
