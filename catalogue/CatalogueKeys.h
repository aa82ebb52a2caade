#pragma once
// The keys the program translates: a catalogue must hold a row for each. Checked once at start, so a
// damaged or outdated catalogue is named on the console rather than showing "E!" texts unexplained.
#include <QStringList>

class CatalogueKeys
{
public:
    static const QStringList &required();
    // The required keys that `present` lacks, in the order of required().
    static QStringList missing(const QStringList &present);
};
