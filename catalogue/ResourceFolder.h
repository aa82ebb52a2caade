#pragma once
// Where the program's resource folder lies: "Images" in the executable's own directory (a build, or a
// folder handed out on Windows), else share/onx-gui/Images beside the executable's bin folder (an install
// under a prefix such as /usr).
#include <QString>

// The folder path, ending in the separator. Needs a QCoreApplication.
QString resource_folder();
// The same for a program in `programDir`.
QString resource_folder_for(const QString &programDir);
