/*
 * Picks the resource folder from the program's directory, preferring an "Images" directory beside
 * it.
 */
#include "ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString resource_folder()
{
    return resource_folder_for(QCoreApplication::applicationDirPath());
}

QString resource_folder_for(const QString &programDir)
{
    const QString beside = programDir + QLatin1String("/Images");
    // For example, a program in /usr/bin with no Images beside it gets /usr/share/onx-gui/Images/,
    // because cleanPath drops "bin/..".
    const QString folder = QFileInfo(beside).isDir()
                               ? beside
                               : QDir::cleanPath(programDir + QLatin1String("/../share/onx-gui/Images"));
    return folder + QDir::separator();
}
