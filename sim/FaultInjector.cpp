#include "FaultInjector.h"

namespace {
const std::array<const char *, FaultInjector::Count> faultNames{
    "silent", "exception", "corrupt", "truncate", "late", "serial-change", "nan", "bad-codes"};
}

std::optional<Fault> FaultInjector::fromName(const QString &name)
{
    for (std::size_t i = 0; i < faultNames.size(); ++i)
        if (name == QLatin1String(faultNames[i]))
            return static_cast<Fault>(i);
    return std::nullopt;
}

QString FaultInjector::name(Fault fault)
{
    return faultNames[index(fault)];
}

QStringList FaultInjector::names()
{
    QStringList all;
    for (const char *n : faultNames)
        all << n;
    return all;
}

QStringList FaultInjector::active() const
{
    QStringList on;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            on << faultNames[i];
    return on;
}
