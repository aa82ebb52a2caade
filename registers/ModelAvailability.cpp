/*
 * Builds the model drop-down from two device texts. The availability text decides which base
 * models are usable and which CM0x entries follow them, and the custom text adds two-digit codes.
 * offeredCodes turns the resulting keys into indices of Reg::correlativeModelKeys.
 */
#include "ModelAvailability.h"

#include "RegisterMap.h"

#include <algorithm>

namespace {

const QString cm21 = QStringLiteral("$HW_NAME$CM21");

// Each listed digit d gives "CM0d", so '3' gives "CM03". Every other character, including '6', '7'
// and '0', gives nothing.
QString availabilityModel(QChar digit)
{
    switch (digit.unicode()) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '8':
    case '9':
        return QStringLiteral("CM0") + digit;
    default:
        return {};
    }
}

void addCustomPiece(QStringList &keys, const QString &piece)
{
    bool isNumber = false;
    // Only exact two-character pieces that parse as a number count, so "1" or "ab" are ignored.
    // "07" parses to 7 and matches no branch.
    const int code = piece.size() == 2 ? piece.toInt(&isNumber) : -1;
    if (!isNumber)
        return;
    if ((code >= 10 && code <= 19) || code == 28 || code == 29) {
        keys << QStringLiteral("CM%1").arg(code);
    } else if (code == 21) {
        keys << cm21;
    } else if (code == 30) {
        keys << cm21 << QStringLiteral("CM30");
        // Only the base model is dropped, however often the code comes.
        keys.removeOne(QStringLiteral("Arvo"));
    }
}

} // namespace

const QStringList ModelAvailability::baseModels{"Arvo", "Bexa", "Cirn"};

QStringList ModelAvailability::modelKeys(const QString &available, const QString &custom)
{
    QStringList keys = baseModels;
    // Positions 0 to 2 belong to the base models and are read by baseModelUsable instead.
    for (int i = 3; i < available.size(); ++i) {
        const QString key = availabilityModel(available.at(i));
        if (!key.isEmpty())
            keys << key;
    }
    // A one-character custom text is ignored, and an odd trailing character forms a one-character
    // piece that addCustomPiece drops.
    if (custom.size() > 1)
        for (int i = 0; i < custom.size(); i += 2)
            addCustomPiece(keys, custom.mid(i, 2));
    return keys;
}

bool ModelAvailability::baseModelUsable(const QString &available, int position)
{
    return position < available.size() && available.at(position) == QLatin1Char('1');
}

std::vector<int> ModelAvailability::offeredCodes(const QString &available, const QString &custom)
{
    std::vector<int> codes;
    for (const QString &key : modelKeys(available, custom)) {
        const int base = baseModels.indexOf(key);
        if (base >= 0 && !baseModelUsable(available, base))
            continue;
        const auto &all = Reg::correlativeModelKeys;
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const char *k) { return key == QLatin1String(k); });
        // The code is the key's index in correlativeModelKeys. Keys that are not found are
        // skipped, and repeats keep only their first place.
        const int code = static_cast<int>(found - all.begin());
        if (found != all.end() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}
