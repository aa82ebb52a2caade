/*
 * Keeps the three branding rows in one static table, built on first use, and answers lookups by
 * profile number. find checks the range, store wraps the number around, and the two list functions
 * return one column in table order, so a list index matches the profile number.
 */
#include "BrandingProfile.h"

#include <array>

namespace {

const std::array<BrandingProfile, 3> &table()
{
    static const std::array<BrandingProfile, 3> rows{{
        {QStringLiteral("Orvessa SA"), QStringLiteral("Veldrin™ On-X"), QStringLiteral("Veldrin_On-X.csv"),
         BrandingProfile::Palette::DarkGrey},
        {QStringLiteral("Dravik"), QStringLiteral("KLT 5"), QStringLiteral("KLT5.csv"),
         BrandingProfile::Palette::Navy},
        {QStringLiteral("PMR"), QStringLiteral("PMR On-X"), QStringLiteral("Veldrin_On-X.csv"),
         BrandingProfile::Palette::DarkGrey},
    }};
    return rows;
}

} // namespace

const BrandingProfile *BrandingProfile::find(int profile)
{
    if (profile < 0 || profile >= int(table().size()))
        return nullptr;
    return &table()[std::size_t(profile)];
}

const BrandingProfile &BrandingProfile::store(int profile)
{
    const int rows = int(table().size());
    // With 3 rows, profile 0 gives ((-1 % 3) + 3) % 3 = 2, the last row; profile 1 gives 0, and
    // profile 4 gives 0 again.
    return table()[std::size_t(((profile - 1) % rows + rows) % rows)];
}

QStringList BrandingProfile::organizations()
{
    QStringList names;
    for (const BrandingProfile &row : table())
        names << row.organization;
    return names;
}

QStringList BrandingProfile::deviceNames()
{
    QStringList names;
    for (const BrandingProfile &row : table())
        names << row.deviceName;
    return names;
}
