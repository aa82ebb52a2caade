#pragma once
// Choosing the file that log rows go to. Rows are always appended (a full file is continued in numbered
// files), so the save dialog never offers to replace an existing file; an existing file is used only
// when the user agrees to append to it. Main thread.
#include <QString>

#include <functional>

class QWidget;

class LogFileDialog
{
public:
    // Asked about an existing file: true to append to it.
    using AppendQuestion = std::function<bool(QWidget *parent, const QString &path)>;

    // The save dialog without its replace question; empty when cancelled.
    static QString askFile(QWidget *parent, const QString &title, const QString &start);
    // Yes appends; No goes back to the page.
    static bool askAppend(QWidget *parent, const QString &path);
    // Whether rows may go to `path`: a new file, or an existing one that `ask` agrees to append to.
    static bool mayUse(QWidget *parent, const QString &path, const AppendQuestion &ask);
};
