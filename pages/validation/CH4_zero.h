#pragma once
// Zeroes the device's CH4 sensor; its row of ProcedureTable says how it differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CH4_zero : public CalibrationProcedure
{
public:
    explicit CH4_zero(Client &client, std::chrono::milliseconds wait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(client, ProcedureTable::CH4_zero, wait, parent)
    {
    }
};
