/*
 * Builds a header row of two fitted pictures with a translated text between them, all three
 * created as children of the widget. The text can be replaced later.
 */
#include "PageHeader.h"

#include "catalogue/Language.h"
#include "catalogue/Logos.h"
#include "ui/FittedPicture.h"
#include "ui/SharedFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {
// The header shares the page with the panels and the graph.
constexpr int pictureHeight = 70;
} // namespace

PageHeader::PageHeader(QWidget *parent) : QWidget(parent)
{
    // geometry creates the labels that appearance then styles and lays out, so it must run first.
    geometry();
    appearance();
}

void PageHeader::geometry()
{
    const Logos &logos = Logos::instance();
    logoLabel = new QLabel(this);
    logoLabel->setPixmap(fitted_picture(logos.short_company_logo, pictureHeight));
    loginInfoLabel = new QLabel(Language::instance().translate(QStringLiteral("InfoNotLogin")), this);
    onxLabel = new QLabel(this);
    // Both pictures are scaled to the same height.
    onxLabel->setPixmap(fitted_picture(logos.device_picture, pictureHeight));
}

void PageHeader::appearance()
{
    loginInfoLabel->setFont(shared_font());
    loginInfoLabel->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout(this);
    // Zero margins keep the header's height to the pictures.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(logoLabel, 0, Qt::AlignLeft);
    // Equal stretches on both sides of the text share the free space evenly.
    row->addStretch();
    row->addWidget(loginInfoLabel, 0, Qt::AlignCenter);
    row->addStretch();
    row->addWidget(onxLabel, 0, Qt::AlignRight);
}

void PageHeader::updateLoginInfo(const QString &text)
{
    loginInfoLabel->setText(text);
}
