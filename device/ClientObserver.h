#pragma once
// Told by the client what it did to the device, after each device operation, in the thread that ran it
// (the GUI thread for the pages, the caller's thread for tools). Lets a service record keep a history
// without the device layer knowing how it is stored. `acknowledged`: the unlock, every payload write
// and the relock were answered as good; it says nothing about whether the device took the values.
#include "ApplyDict.h"
#include "WriteOutcome.h"

#include <QDateTime>

class ClientObserver
{
public:
    enum class SensorCommand
    {
        ZeroCO2,
        SpanCO2,
        ZeroCH4,
        SpanCH4
    };

    virtual ~ClientObserver() = default;

    // The configuration write tells each step: acknowledged is `outcome.acknowledged()`.
    virtual void configurationApplied(const ApplyDict &written, const WriteOutcome &outcome) = 0;
    virtual void calibrationWritten(int code4mA, int code20mA, bool acknowledged) = 0;
    virtual void clockSet(const QDateTime &time, bool acknowledged) = 0;
    virtual void boostStarted(bool acknowledged) = 0;
    // `molPercent` is the span concentration, NaN for a zero.
    virtual void sensorCommandSent(SensorCommand command, double molPercent, bool acknowledged) = 0;
    virtual void validationOutputSet(bool on, bool acknowledged) = 0;
    virtual void dacTestSet(int code, bool enable, bool acknowledged) = 0;
};
