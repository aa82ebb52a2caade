#pragma once
// The brandings the program is built for, one row each: the names its texts show, the log file offered at
// start and the palette's family. The pictures are named by the profile's number (Logos).
#include <QString>
#include <QStringList>

struct BrandingProfile
{
    enum class Palette
    {
        DarkGrey,
        Navy
    };

    QString organization;
    QString deviceName;
    QString logFileName;
    Palette palette;

    // Nothing for a profile that was never defined.
    static const BrandingProfile *find(int profile);
    // The row whose names open the settings store and the credential store: that of the profile before,
    // the last row for profile 0. Stores written by earlier versions live under these names.
    static const BrandingProfile &store(int profile);
    // Index = profile.
    static QStringList organizations();
    static QStringList deviceNames();
};
