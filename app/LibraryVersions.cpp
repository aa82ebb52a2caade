/*
 * Joins Qt's run-time version, libmodbus's three version numbers, and the Qwt and QtKeychain
 * version strings into one list.
 */
#include "LibraryVersions.h"

#include <modbus.h>
#include <qwt_global.h>

QStringList library_versions()
{
    return {QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())),
            QStringLiteral("libmodbus %1.%2.%3")
                .arg(libmodbus_version_major)
                .arg(libmodbus_version_minor)
                .arg(libmodbus_version_micro),
            QStringLiteral("Qwt " QWT_VERSION_STR), QStringLiteral("QtKeychain " ONX_QTKEYCHAIN_VERSION)};
}
