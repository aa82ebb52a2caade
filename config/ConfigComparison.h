#pragma once
// Two configurations side by side (file and device, or two files): the configuration values that
// differ, and the identity of both, which is shown but never counted as a difference.
#include "DeviceConfiguration.h"

#include <QString>

#include <vector>

struct ConfigRow
{
    QString key; // register map name
    QString unit;
    QString left;
    QString right;
};

struct ConfigComparison
{
    std::vector<ConfigRow> identity; // always every identity field
    std::vector<ConfigRow> differences;

    bool same() const { return differences.empty(); }

    static ConfigComparison compare(const DeviceConfiguration &left, const DeviceConfiguration &right);
    // A value as shown in a comparison: the number, and what a code stands for in brackets.
    static QString valueText(const DeviceConfiguration &config, const QString &key);
    // The unit a value of `config` is given in; empty for codes, counts and plain numbers.
    static QString unitText(const DeviceConfiguration &config, const QString &key);
};
