/*
 * Defines the four procedure rows. The zero rows share a check list that begins with their own
 * medium key, and the span rows share one with no medium check. Both kinds show a duration, a
 * blank line and the same cancellation note. Each row's lambda calls the matching client
 * operation, and its member pointer names the client flag read for the verdict.
 */
#include "ProcedureTable.h"

#include "device/Client.h"

namespace {

// Zero lists are a medium key plus these, e.g. ZeroMedium, FlowRate, TemperatureValidation,
// PressureValidation.
const QStringList spanChecks{"FlowRate", "TemperatureValidation", "PressureValidation"};

ProcedureGroups::Keys zeroGroups(const QString &mediumKey)
{
    return {"ZEROCHECKLIST",
            QStringList{mediumKey} + spanChecks,
            "ZEROPROCEDUREINFORMATION",
            {"DurationZero", "", "NoteCancelZero"}};
}

// Defined above the rows, which copy it during static initialisation. Within one file that
// initialisation runs in order of definition.
const ProcedureGroups::Keys spanGroups{
    "SPANCHECKLIST", spanChecks, "SPANPROCEDUREINFORMATION", {"DurationSpan", "", "NoteCancelZero"}};

} // namespace

namespace ProcedureTable {

// clang-format off
const ProcedureRow CO2_zero{zeroGroups("ZeroMedium"), "ZERO_GROUP",
                            "StartZero", "ZeroingCO2Sensor", "ZeroedCO2", "ZeroFailed", false,
                            [](Client &c, double) { c.zero_CO2_sensor(); }, &Client::CO2Zeroed,
                            "CO2 zero"};
// Span rows take a mole percent and pass it to the client. The zero rows' lambdas drop it.
const ProcedureRow CO2_span{spanGroups, "SPAN_GROUP",
                            "StartSpan", "SpanningCO2Sensor", "SpannedCO2", "SpanFailed", true,
                            [](Client &c, double mol) { c.span_CO2_sensor(mol); }, &Client::CO2Spanned,
                            "CO2 span"};
const ProcedureRow CH4_zero{zeroGroups("CH4ZeroMedium"), "ZEROCH4_GROUP",
                            "StartZeroCH4", "ZeroingCH4Sensor", "ZeroedCH4", "ZeroFailed", false,
                            [](Client &c, double) { c.zero_CH4_sensor(); }, &Client::CH4Zeroed,
                            "CH4 zero"};
const ProcedureRow CH4_span{spanGroups, "SPANCH4_GROUP",
                            "StartSpanCH4", "SpanningCH4Sensor", "SpannedCH4", "SpanFailed", true,
                            [](Client &c, double mol) { c.span_CH4_sensor(mol); }, &Client::CH4Spanned,
                            "CH4 span"};
// clang-format on

} // namespace ProcedureTable
