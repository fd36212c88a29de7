#pragma once
// The ANSI code page this test program runs with, which the launcher's texts follow: GetACP()
// on Windows, else the one Wine would give a program started in this one's locale.
#include "text/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#endif

inline unsigned runningAnsiCodePage() {
#ifdef _WIN32
    return GetACP();
#else
    return systemAnsiCodePage();
#endif
}
