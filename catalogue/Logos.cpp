/*
 * Builds the branding profile's picture file names once, at construction. instance keeps one
 * process-wide object, and its profile is fixed by the first call. A profile that
 * BrandingProfile::find does not know leaves every name empty and prints one console line.
 */
#include "Logos.h"

#include "BrandingProfile.h"

#include "custom_print.h"

namespace {

bool known(int profile)
{
    return BrandingProfile::find(profile) != nullptr;
}

// "<role>_p<profile>.png", or empty for an unknown profile.
QString picture(const char *role, int profile)
{
    if (!known(profile))
        return {};
    // For example, role "device" with profile 2 gives "device_p2.png".
    return QStringLiteral("%1_p%2.png").arg(QLatin1String(role)).arg(profile);
}

} // namespace

Logos &Logos::instance(int profile)
{
    static Logos single(profile);
    return single;
}

Logos::Logos(int brandingProfile)
    : profile(brandingProfile), short_company_logo(picture("logo_short", brandingProfile)),
      long_company_logo(picture("logo_long", brandingProfile)),
      device_picture(picture("device", brandingProfile)), icon_picture(picture("icon", brandingProfile)),
      blank_image(picture("blank", brandingProfile))
{
    if (!known(brandingProfile))
        custom_print(QStringLiteral("No pictures for branding profile %1").arg(brandingProfile));
}
