/*
 * Wraps the save dialog and the append question that decide which file log rows go to.
 */
#include "LogFileDialog.h"

#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "ui/SaveFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

QString LogFileDialog::askFile(QWidget *parent, const QString &title, const QString &start)
{
    return SaveFolder::askSave(parent, title, start, QStringLiteral("*.csv"),
                               QFileDialog::DontConfirmOverwrite);
}

bool LogFileDialog::askAppend(QWidget *parent, const QString &path)
{
    const Language &language = Language::instance();
    // No is the default button, so pressing Enter declines to append.
    return QMessageBox::question(
               parent, language.translate(QStringLiteral("LogAppendTitle")),
               keyText(language, QStringLiteral("LogAppendQuestion"), {QDir::toNativeSeparators(path)}),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool LogFileDialog::mayUse(QWidget *parent, const QString &path, const AppendQuestion &ask)
{
    // A missing path needs no question; `ask` runs only for an existing file, and its answer
    // decides.
    return !QFileInfo::exists(path) || ask(parent, path);
}
