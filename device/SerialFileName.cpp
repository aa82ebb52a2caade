/*
 * Returns the serial if it is 1 to 32 letters, digits or dashes, else "unknown".
 */
#include "SerialFileName.h"

#include <QRegularExpression>

QString SerialFileName::of(const QString &serial)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9-]{1,32}$"));
    return safe.match(serial).hasMatch() ? serial : QStringLiteral("unknown");
}
