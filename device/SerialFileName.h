#pragma once
// A device serial as a part of a file name. The serial comes from the device or from a file, so it may
// be anything: only letters, digits and '-' (at most 32) are taken as they are, anything else becomes
// "unknown", so that a serial can never add a folder, climb out of one or hide the file's ending.
#include <QString>

class SerialFileName
{
public:
    static QString of(const QString &serial);
};
