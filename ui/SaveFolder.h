#pragma once
// Where the file dialogs start: in the folder the user chose a file in last during this run, at first in
// the user's documents folder; never in the program's working folder, which on a service laptop is
// wherever the program happened to be started. Main thread.
#include <QFileDialog>
#include <QString>

namespace SaveFolder {

// `proposed` (a file name, a path, or empty) placed in the start folder; a path that names a folder of
// its own (a file chosen before) stays as it is.
QString start(const QString &proposed = {});
// The folder of a chosen file becomes the start folder; an empty path (a cancelled dialog) changes
// nothing.
void remember(const QString &chosen);

// The platform's save and open dialogs, started at `proposed` placed as start() places it; the folder
// of the file chosen is remembered. Empty when cancelled.
QString askSave(QWidget *parent, const QString &title, const QString &proposed, const QString &filter,
                QFileDialog::Options options = {});
QString askOpen(QWidget *parent, const QString &title, const QString &proposed, const QString &filter);

} // namespace SaveFolder
