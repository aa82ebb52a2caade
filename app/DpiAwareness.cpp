#include "DpiAwareness.h"

#include <QtGlobal> // defines Q_OS_WIN

#ifdef Q_OS_WIN
#include <QOperatingSystemVersion>
#include <windows.h>

void make_dpi_aware()
{
    // Looked up at run time: shcore.dll is missing before Windows 8.1 and the start must go on without it.
    if (QOperatingSystemVersion::current() < QOperatingSystemVersion::Windows8)
        return;
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (!shcore)
        return;
    using SetAwareness = HRESULT(WINAPI *)(int);
    auto set = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"));
    if (set)
        set(1); // system DPI awareness
    FreeLibrary(shcore);
}
#else
void make_dpi_aware() {}
#endif
