#pragma once
// The "Open folder" action after a console line that names a file the program wrote
// (print_file_written): shown as a link, and a console view opens the folder in the desktop's file
// manager when it is clicked. Main thread.
#include "catalogue/custom_print.h"

class QTextCursor;
class QTextEdit;

namespace FolderLink {

// Inserts the line at the cursor: its text, then the action.
void insert(QTextCursor &cursor, const FileWritten &line);
// Clicking an action in `view` (a QTextBrowser) opens its folder; other views show the text only.
void openFrom(QTextEdit *view);

} // namespace FolderLink
