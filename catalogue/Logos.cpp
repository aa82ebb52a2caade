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
    return QStringLiteral("%1_p%2.png").arg(QLatin1String(role)).arg(profile);
}

} // namespace

Logos &Logos::instance(int profile)
{
    static Logos single(profile);
    return single;
}

Logos::Logos(int profile)
    : profile(profile), short_company_logo(picture("logo_short", profile)),
      long_company_logo(picture("logo_long", profile)), device_picture(picture("device", profile)),
      icon_picture(picture("icon", profile)), blank_image(picture("blank", profile))
{
    if (!known(profile))
        custom_print(QStringLiteral("No pictures for branding profile %1").arg(profile));
}
