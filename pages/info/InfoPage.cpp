/*
 * Builds the Information tab: a fixed header, then two framed text groups side by side and a
 * figure below them, all inside a scroll area. The constructor runs geometry, control and
 * appearance in that order, so the widgets exist before they are connected and laid out.
 * update_text sets both group titles, re-translates the two frames and reloads the figure for the
 * current language; it runs once from control and again whenever it is called after a language
 * change. The login text from the connection frame goes to the header, and the close event calls
 * the sibling pages' closeAll with the client before accepting.
 */
#include "InfoPage.h"

#include "InfoFrame.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "pages/common/PageHeader.h"
#include "ui/Picture.h"
#include "ui/SharedFont.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The page's own label and frame rules, with the shared group-title rules appended after them.
const QString groupStyle = QStringLiteral("QLabel { font-size: 20pt;} QGroupBox { border: 0.5px solid white; "
                                          "border-radius: 0px; margin-top: 15px; "
                                          "margin-bottom: 7px; padding: 0px}") +
                           Defines::groupTitleStyle;

// Wraps a frame in a styled group box; adding the frame to the group's layout makes the group its
// parent.
QGroupBox *framedGroup(InfoFrame *frame, QWidget *parent)
{
    auto *group = new QGroupBox(parent);
    group->setStyleSheet(groupStyle);
    group->setFont(shared_font());
    auto *box = new QVBoxLayout(group);
    box->addWidget(frame);
    return group;
}
} // namespace

InfoPage::InfoPage(Client &sharedClient, ConnectionFrame &frame, QWidget *parent)
    : QWidget(parent), client(sharedClient), connectionFrame(frame)
{
    geometry();
    control();
    appearance();
}

void InfoPage::geometry()
{
    header = new PageHeader(this);
    descLabels1 = new InfoFrame(0);
    descLabels2 = new InfoFrame(1);
    propertiesGroup = framedGroup(descLabels1, this);
    standardsGroup = framedGroup(descLabels2, this);
    figureLabel = new QLabel(this);
}

void InfoPage::control()
{
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignal, this, &InfoPage::updateLoginInfo);
    update_text();
}

// Below the header the texts and the figure scroll, so that on a low screen this page does not make the
// whole window (every tab) taller than the screen.
void InfoPage::appearance()
{
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(propertiesGroup, 0, 0);
    grid->addWidget(standardsGroup, 0, 1);
    grid->addWidget(figureLabel, 1, 0, 1, 2, Qt::AlignCenter);
    // An empty label in the one stretching row takes the spare height, so the groups and the
    // figure stay at the top.
    grid->addWidget(new QLabel(body), 2, 0, 1, 2);
    grid->setRowStretch(2, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body be resized to the viewport, so it fills the width instead of keeping its own
    // size hint.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto *page = new QVBoxLayout(this);
    page->addWidget(header);
    page->addWidget(scroll, 1);
}

void InfoPage::updateLoginInfo(const QString &text)
{
    header->updateLoginInfo(text);
}

void InfoPage::update_text()
{
    const Language &langua = Language::instance();
    propertiesGroup->setTitle(langua.translate(QStringLiteral("PROPERTIESINFORMATION")));
    standardsGroup->setTitle(langua.translate(QStringLiteral("STANDARDSINFORMATION")));
    descLabels1->update_text();
    descLabels2->update_text();
    loadFigure();
}

QString InfoPage::figureName()
{
    const Language &langua = Language::instance();
    const int language = langua.current_language.load();
    // Languages count from 1 and anything out of range falls back to the first figure: language 2
    // with three figures gives index 1, language 0 or 5 gives index 0.
    const int index = language >= 1 && language <= langua.info_figures.size() ? language - 1 : 0;
    return langua.info_figures.at(index);
}

void InfoPage::loadFigure()
{
    figureLabel->setPixmap(picture(figureName()));
}

void InfoPage::set_windows_instances(QWidget *loginpage, QWidget *menu, QWidget *validation,
                                     QWidget *outputNumerical)
{
    otherPages.set(menu, validation, outputNumerical, loginpage);
}

void InfoPage::closeEvent(QCloseEvent *event)
{
    otherPages.closeAll(client);
    event->accept();
}
