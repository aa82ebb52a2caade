#pragma once
// What sets the four zero and span procedures apart, one row each: the keys they show, whether they take
// a span-gas concentration, the client operation they send and the client's verdict flag they read.
// Everything else is the one design of CalibrationProcedure.
#include "ProcedureGroups.h"

#include <atomic>

class Client;

struct ProcedureRow
{
    ProcedureGroups::Keys groups;
    QString frameTitle;
    QString startKey;
    QString runningKey;
    QString successKey;
    QString failureKey;
    bool takesMolePercent;
    // The client operation; zero operations ignore the concentration.
    void (*send)(Client &client, double molPercent);
    std::atomic<bool> Client::*verdict;
    // How the service logbook names the procedure.
    const char *name;
};

namespace ProcedureTable {
extern const ProcedureRow CO2_zero;
extern const ProcedureRow CO2_span;
extern const ProcedureRow CH4_zero;
extern const ProcedureRow CH4_span;
} // namespace ProcedureTable
