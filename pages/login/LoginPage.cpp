#include "LoginPage.h"

#include "catalogue/Language.h"
#include "catalogue/Logos.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "ui/ConsolePane.h"
#include "ui/FittedPicture.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The pictures leave the connection frame room on a 768-pixel-high laptop screen.
constexpr int logoHeight = 80;
constexpr int deviceHeight = 70;

QString contactKey(const Language &langua)
{
    return langua.contact_distributor.value(langua.current_distributor);
}

} // namespace

LoginPage::LoginPage(Client &sharedClient, ConnectionFrame &frame, QWidget *parent)
    : QWidget(parent), client(sharedClient), connectionFrame(frame), langua(Language::instance()),
      logos(Logos::instance()), contact_info(contactKey(langua)), shownFrame(&frame)
{
    geometry();
    control();
    appearance();
}

LoginPage::~LoginPage()
{
    // The QPointer is null if the frame was deleted first, and the parent check leaves alone a
    // frame that was moved elsewhere. Unparenting keeps Qt's child deletion from deleting the
    // frame together with this page.
    if (shownFrame && shownFrame->parentWidget() == this)
        shownFrame->setParent(nullptr);
}

void LoginPage::geometry()
{
    loginInfoLabel = new QLabel(langua.translate("InfoNotLogin"), this);
    logoLabel = new QLabel(this);
    onxLabel = new QLabel(this);
    blankLabel = new QLabel(this);
    contact_label = new QLabel(langua.translate(contact_info), this);
    copyrightLabel = new QLabel(langua.translate("CopyrightText"), this);
}

void LoginPage::control()
{
    logoLabel->setPixmap(fitted_picture(logos.long_company_logo, logoHeight));
    onxLabel->setPixmap(fitted_picture(logos.device_picture, deviceHeight));
    blankLabel->setPixmap(fitted_picture(logos.blank_image, deviceHeight));
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignal, this, &LoginPage::updateLoginInfo);
}

void LoginPage::appearance()
{
    const QFont small(QStringLiteral("Century Gothic"), 10);
    contact_label->setFont(small);
    copyrightLabel->setFont(small);
    copyrightLabel->setWordWrap(true);
    onxLabel->setAlignment(Qt::AlignRight);

    auto *pictures = new QHBoxLayout;
    pictures->addWidget(blankLabel);
    pictures->addStretch(1);
    pictures->addWidget(logoLabel);
    pictures->addStretch(1);
    pictures->addWidget(onxLabel);

    auto *frameRow = new QHBoxLayout;
    frameRow->addStretch(1);
    // Adding the frame to this page's layout makes the page its parent until the destructor lets
    // it go.
    frameRow->addWidget(&connectionFrame);
    frameRow->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(11, 4, 11, 4);
    grid->addLayout(pictures, 0, 0);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Fixed), 1, 0);
    grid->addLayout(frameRow, 2, 0);
    grid->addWidget(loginInfoLabel, 3, 0, Qt::AlignHCenter);
    consoleRow = new QVBoxLayout;
    // The stretch stays below anything later inserted at index 0, so a console pane sits at the
    // top of the row.
    consoleRow->addStretch(1);
    grid->addLayout(consoleRow, 4, 0);
    grid->setRowStretch(4, 1);
    grid->addWidget(contact_label, 5, 0);
    grid->addWidget(copyrightLabel, 6, 0);
    grid->addItem(new QSpacerItem(40, 10, QSizePolicy::Fixed, QSizePolicy::Fixed), 7, 0);
}

void LoginPage::updateLoginInfo(const QString &text)
{
    loginInfoLabel->setText(text);
}

void LoginPage::show_console(QTextDocument *console)
{
    // A second call is ignored and keeps the pane of the first console.
    if (consolePane)
        return;
    consolePane = new ConsolePane(console, this);
    consoleRow->insertWidget(0, consolePane);
}

void LoginPage::update_text()
{
    connectionFrame.update_text(); // sets the login line in the new language
    contact_label->setText(langua.translate(contact_info));
    copyrightLabel->setText(langua.translate("CopyrightText"));
    if (consolePane)
        consolePane->update_text();
}

void LoginPage::set_windows_instances(QWidget *menu, QWidget *outputnumerical, QWidget *validation,
                                      QWidget *infopage)
{
    otherPages.set(menu, outputnumerical, validation, infopage);
}

void LoginPage::closeEvent(QCloseEvent *event)
{
    otherPages.closeAll(client);
    event->accept();
}
