#pragma once
// One line of the service logbook: what was done to which device, when. Never holds a password.
#include <QDateTime>
#include <QString>

#include <optional>

struct LogbookEntry
{
    // Kinds, also the filter values of the logbook view.
    static constexpr const char *Login = "login";
    static constexpr const char *Write = "write";
    static constexpr const char *Calibration = "calibration";
    static constexpr const char *ZeroSpan = "zero_span";
    static constexpr const char *Boost = "boost";
    static constexpr const char *Clock = "clock";
    static constexpr const char *Validation = "validation";

    qint64 id = 0; // set by the logbook
    QDateTime at;  // UTC
    QString serial;
    QString kind;
    QString what;
    QString oldValue; // empty where not known
    QString newValue;
    std::optional<bool> acknowledged; // the device answered every write as good
    std::optional<bool> verified;     // read back and found as written; empty when not checked
    QString detail;
};
