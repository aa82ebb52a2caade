#pragma once
// The parameter record: the device's identity and settings as a poll decodes them, one row per key in
// record order, with where else the key appears. The output page's device panel and the log's parameter
// columns are views of this table. Constant; any thread.
#include <QStringList>

#include <array>

namespace Reg {

// The device's serial number: what identifies a device across logins, files and reports.
inline constexpr char SerialNumberKey[] = "VeldrinOnxSerialNumber";

struct ParameterKey
{
    const char *key;
    bool shown;    // a row of the output page's device panel
    int logColumn; // position among the log's parameter columns; NotLogged when none
};

constexpr int NotLogged = -1;

extern const std::array<ParameterKey, 24> parameterRecord;

// The device panel's keys, in record order.
QStringList shownParameterKeys();
// The log's parameter columns, in column order.
QStringList loggedParameterKeys();

} // namespace Reg
