/*
 * Shows the console's shared document in a collapsible pane: a toggle, a label with the newest
 * non-blank paragraph, and a read-only browser with the whole text. The constructor creates,
 * wires, then lays out the widgets, each step using what the one before made. Document changes
 * refresh the label, resizes elide it again, and setOpen swaps label and browser.
 */
#include "ConsolePane.h"

#include "FolderLink.h"
#include "FollowNewest.h"
#include "SharedFont.h"
#include "catalogue/Language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

ConsolePane::ConsolePane(QTextDocument *consoleDocument, QWidget *parent)
    : QWidget(parent), langua(Language::instance()), console(consoleDocument)
{
    geometry();
    control();
    appearance();
}

void ConsolePane::geometry()
{
    toggle = new QToolButton(this);
    newestLine = new QLabel(this);
    view = new QTextBrowser(this);
}

void ConsolePane::control()
{
    toggle->setCheckable(true);
    view->setReadOnly(true);
    // FollowNewest becomes the view's child and lives as long as it; openFrom takes effect because
    // the view is a QTextBrowser.
    new FollowNewest(view);
    FolderLink::openFrom(view);
    // No wrapping: the layout then does not depend on the view's width, so the console's own view and
    // this one never make each other lay the shared text out again.
    view->setLineWrapMode(QTextEdit::NoWrap);
    // With a null document the view keeps its own empty one and the label stays empty.
    if (console) {
        view->setDocument(console);
        connect(console, &QTextDocument::contentsChanged, this, &ConsolePane::showNewestLine);
    }
    connect(toggle, &QToolButton::toggled, this, &ConsolePane::setOpen);
    update_text();
    showNewestLine();
    // The toggle starts unchecked, so setChecked(false) emits nothing and the pane starts
    // collapsed without re-entering setOpen.
    setOpen(false);
}

void ConsolePane::appearance()
{
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setFont(shared_font());
    newestLine->setFont(shared_font());
    newestLine->setTextFormat(Qt::PlainText);
    // Ignored width: a long newest line never widens the pane; it is elided to the width the
    // layout gives.
    newestLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    view->setMinimumHeight(60);
    auto *header = new QHBoxLayout;
    header->addWidget(toggle);
    header->addWidget(newestLine, 1);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(header);
    box->addWidget(view, 1);
}

void ConsolePane::update_text()
{
    toggle->setText(langua.translate(QStringLiteral("STATUS")));
}

void ConsolePane::setOpen(bool open)
{
    // From code, a changed check state emits toggled and runs setOpen once more with the same
    // value, where setChecked no longer changes anything.
    toggle->setChecked(open);
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    view->setVisible(open);
    newestLine->setVisible(!open);
    // Collapsed, Maximum holds the pane to its header; opened, it takes spare height.
    setSizePolicy(QSizePolicy::Preferred, open ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

void ConsolePane::showNewestLine()
{
    if (!console)
        return;
    QTextBlock block = console->lastBlock();
    // Trailing blank paragraphs are skipped: for paragraphs "a", "", "  " the label shows "a".
    while (block.isValid() && block.text().trimmed().isEmpty())
        block = block.previous();
    newestText = block.isValid() ? block.text() : QString();
    elideNewestLine();
}

void ConsolePane::elideNewestLine()
{
    const QString shown =
        newestLine->fontMetrics().elidedText(newestText, Qt::ElideRight, newestLine->contentsRect().width());
    newestLine->setText(shown);
    newestLine->setToolTip(shown == newestText ? QString() : newestText);
}

void ConsolePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideNewestLine();
}
