#pragma once
// Zeroes the device's CH4 sensor; its row of ProcedureTable says how it differs from the other three.
#include "CalibrationProcedure.h"
#include "ValidationTimings.h"

class CH4_zero : public CalibrationProcedure
{
public:
    explicit CH4_zero(Client &sharedClient,
                      std::chrono::milliseconds buttonWait = ValidationTimings().buttonWait,
                      QWidget *parent = nullptr)
        : CalibrationProcedure(sharedClient, ProcedureTable::CH4_zero, buttonWait, parent)
    {
    }
};
