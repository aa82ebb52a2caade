/*
 * Keeps the last chosen folder in a function-local static shared by both dialogs; start() reads
 * it, remember() writes it, and askSave and askOpen call them before and after their dialog.
 */
#include "SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

namespace SaveFolder {

QString start(const QString &proposed)
{
    if (QFileInfo(proposed).isAbsolute())
        return proposed;
    QString folder = lastFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the home folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Example: proposed "log.csv" with last folder /data gives /data/log.csv; an empty proposed
    // gives /data itself.
    return proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
}

void remember(const QString &chosen)
{
    if (!chosen.isEmpty())
        lastFolder() = QFileInfo(chosen).absolutePath();
}

QString askSave(QWidget *parent, const QString &title, const QString &proposed, const QString &filter,
                QFileDialog::Options options)
{
    const QString chosen =
        QFileDialog::getSaveFileName(parent, title, start(proposed), filter, nullptr, options);
    remember(chosen);
    return chosen;
}

QString askOpen(QWidget *parent, const QString &title, const QString &proposed, const QString &filter)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, title, start(proposed), filter);
    remember(chosen);
    return chosen;
}

} // namespace SaveFolder
