/*
 * Builds the framed block used by each Settings page section: a styled group box in the shared
 * font, set into a fresh vertical layout on its owner.
 */
#include "SettingsSection.h"

#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "ui/SharedFont.h"

#include <QGroupBox>
#include <QVBoxLayout>

QGroupBox *settings_section(QWidget *owner)
{
    auto *group = new QGroupBox(owner);
    group->setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: "
                       "15px; margin-bottom: 7px; padding: 0px}") +
        Defines::groupTitleStyle);
    group->setFont(shared_font());
    // The layout is installed on the owner, so the owner must not already have one; otherwise the
    // group would not fill it.
    auto *box = new QVBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(group);
    return group;
}
