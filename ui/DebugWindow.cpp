#include "DebugWindow.h"

#include "FolderLink.h"
#include "FollowNewest.h"
#include "SharedFont.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QTextEdit>
#include <QVBoxLayout>

// Frames the text area that the caller hands in: the area is watched to follow its newest line,
// given the folder-link handling, and placed in a titled group that update_text retitles.
DebugWindow::DebugWindow(QTextEdit *debugOutput, QWidget *parent)
    : QWidget(parent), debug_output(debugOutput), langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

void DebugWindow::geometry()
{
    group = new QGroupBox(this);
}

void DebugWindow::control()
{
    new FollowNewest(debug_output);
    // The links open folders only when the area is a QTextBrowser; otherwise this does nothing.
    FolderLink::openFrom(debug_output);
    update_text();
}

void DebugWindow::appearance()
{
    group->setStyleSheet(Defines::consoleBlockStyle);
    group->setFont(shared_font());
    auto *grid = new QGridLayout(group);
    // Adding the area to the group's grid makes the group its Qt parent.
    grid->addWidget(debug_output, 0, 0);
    auto *box = new QVBoxLayout(this);
    box->addWidget(group);
}

void DebugWindow::update_text()
{
    group->setTitle(langua.translate(QStringLiteral("STATUS")));
}
