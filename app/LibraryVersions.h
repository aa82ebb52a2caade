#pragma once
// The versions of the libraries the window runs with, for the About box and `--version`.
#include <QString>
#include <QStringList>

// "Qt 5.15.8", "libmodbus 3.1.6", "Qwt 6.1.4", "QtKeychain 0.13.2": Qt and libmodbus as loaded now,
// Qwt and QtKeychain as built against (they report no version at run time).
QStringList library_versions();
