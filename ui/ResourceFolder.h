#pragma once
// Where the program's resource folder lies: "Images" in the executable's own directory.
#include <QString>

// The folder path, ending in the separator. Needs a QCoreApplication.
QString resource_folder();
