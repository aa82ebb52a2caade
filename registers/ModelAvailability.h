#pragma once
// Which correlative models a device offers, from its availability word and its additional-models
// number. Pure functions on catalogue keys; any thread.
#include <QString>
#include <QStringList>

#include <vector>

class ModelAvailability
{
public:
    // The three models every device lists first, in this order.
    static const QStringList baseModels;

    // The model keys of the drop-down, in order: the three base models, one entry per availability digit
    // from the fourth on ("1".."5", "8", "9"; repeats repeat), then one per two-digit piece of `custom`
    // ("10".."19", "21", "28", "29"; "30" adds the CM21 entry and CM30 and drops "Arvo").
    static QStringList modelKeys(const QString &available, const QString &custom);

    // Whether the base model at `position` (0 "Arvo", 1 "Bexa", 2 "Cirn") is usable: its availability
    // digit is "1". A text too short to have that digit makes it unusable.
    static bool baseModelUsable(const QString &available, int position);

    // The register codes of the models a user can choose: the entries of modelKeys without the base
    // models that are not usable, each once.
    static std::vector<int> offeredCodes(const QString &available, const QString &custom);
};
