#pragma once
// A picture of the resource folder, in the file's own pixel format (null when it cannot be read).
// Converting a larger picture runs in Qt's thread pool, whose hand-offs the thread sanitizer cannot
// follow; the few small pictures of the window draw just as well unconverted.
#include <QPixmap>
#include <QString>

QPixmap picture(const QString &fileName);
