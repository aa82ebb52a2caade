#pragma once
// The branding profile's pictures: file names in the resource folder (see ImagePath). One process-wide
// instance, fixed by the first instance(profile) call; private instances are for tests. Immutable after
// construction, so any thread may read it.
#include <QString>

class Logos
{
public:
    static Logos &instance(int profile = 0);
    // An unknown profile gets empty names (pictures then show empty) and a console line.
    explicit Logos(int profile);

    const int profile;
    const QString short_company_logo;
    const QString long_company_logo;
    const QString device_picture;
    const QString icon_picture;
    const QString blank_image;

    Logos(const Logos &) = delete;
    Logos &operator=(const Logos &) = delete;
};
