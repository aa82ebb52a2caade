/*
 * Appends the folder name and the native separator to the executable's directory.
 */
#include "ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>

QString resource_folder()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/Images") + QDir::separator();
}
