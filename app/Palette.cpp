/*
 * Builds a profile's palette on top of Fusion's standard one. The white text roles shared by every
 * profile are set first, and then the profile's family sets the window, base and button colours
 * and the disabled colours. If Fusion cannot be created, a default QPalette is the base instead,
 * and an unknown profile gets dark grey.
 */
#include "Palette.h"

#include "catalogue/BrandingProfile.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// QPalette::setColor without a group sets the colour in every group: active, inactive and disabled
// alike.
void setAll(QPalette &p, QPalette::ColorRole role, const QColor &c)
{
    p.setColor(role, c);
}

void setDisabled(QPalette &p, QPalette::ColorRole role, const QColor &c)
{
    p.setColor(QPalette::Disabled, role, c);
}

QPalette fusionStandard()
{
    // The style is created only to read its palette and is deleted at once.
    QStyle *fusion = QStyleFactory::create("Fusion");
    QPalette p = fusion ? fusion->standardPalette() : QPalette();
    delete fusion;
    return p;
}

void setDarkGrey(QPalette &p)
{
    setAll(p, QPalette::Window, QColor(53, 53, 53));
    setAll(p, QPalette::Base, QColor(25, 25, 25));
    setAll(p, QPalette::AlternateBase, QColor(53, 53, 53));
    setAll(p, QPalette::Button, QColor(53, 53, 53));
    setAll(p, QPalette::Link, QColor(42, 130, 218));
    setAll(p, QPalette::Highlight, QColor(42, 130, 218));
    // These disabled colours must follow the setAll calls, because setAll would overwrite them.
    setDisabled(p, QPalette::Base, QColor(49, 49, 49));
    setDisabled(p, QPalette::Text, QColor(90, 90, 90));
    setDisabled(p, QPalette::Button, QColor(42, 42, 42));
    setDisabled(p, QPalette::ButtonText, QColor(90, 90, 90));
    setDisabled(p, QPalette::Window, QColor(49, 49, 49));
    setDisabled(p, QPalette::WindowText, QColor(90, 90, 90));
}

void setNavy(QPalette &p)
{
    setAll(p, QPalette::Window, QColor(0, 33, 71));
    setAll(p, QPalette::Base, QColor(0, 33, 71));
    setAll(p, QPalette::Button, QColor(0, 33, 71));
    // Navy leaves Link, Highlight and AlternateBase at their Fusion values.
    setDisabled(p, QPalette::Base, QColor(52, 102, 175));
    setDisabled(p, QPalette::Text, QColor(243, 222, 93));
    setDisabled(p, QPalette::Button, QColor("grey"));
    setDisabled(p, QPalette::ButtonText, QColor(6, 66, 143));
}

} // namespace

QPalette setup_color(int profile)
{
    QPalette p = fusionStandard();
    // Roles common to every profile; the disabled rows below override them for disabled widgets.
    setAll(p, QPalette::WindowText, Qt::white);
    setAll(p, QPalette::ToolTipBase, Qt::black);
    setAll(p, QPalette::ToolTipText, Qt::white);
    setAll(p, QPalette::Text, Qt::white);
    setAll(p, QPalette::ButtonText, Qt::white);
    setAll(p, QPalette::BrightText, Qt::red);
    setAll(p, QPalette::HighlightedText, Qt::black);
    const BrandingProfile *branding = BrandingProfile::find(profile);
    if (branding && branding->palette == BrandingProfile::Palette::Navy)
        setNavy(p);
    else
        setDarkGrey(p);
    return p;
}
