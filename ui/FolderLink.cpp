#include "FolderLink.h"

#include "catalogue/Language.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

namespace FolderLink {

// Writes a console line followed by an underlined anchor whose href is the folder's file URL, then
// restores the plain format so later text is no link.
void insert(QTextCursor &cursor, const FileWritten &line)
{
    const QTextCharFormat plain = cursor.charFormat();
    cursor.insertText(line.text + QStringLiteral("  "), plain);
    QTextCharFormat link = plain;
    link.setAnchor(true);
    link.setAnchorHref(QUrl::fromLocalFile(line.folder).toString());
    link.setFontUnderline(true);
    cursor.insertText(Language::instance().translate(QStringLiteral("OpenFolder")), link);
    cursor.setCharFormat(plain);
}

void openFrom(QTextEdit *view)
{
    auto *browser = qobject_cast<QTextBrowser *>(view);
    if (!browser)
        return;
    // With its own link handling off, the browser leaves the document as it is and the desktop
    // opens the folder.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [](const QUrl &folder) { QDesktopServices::openUrl(folder); });
}

} // namespace FolderLink
