// The light-weight shell helpers the system calls.
#pragma once

#include "windows.h"

// Deletes a key with all its sub-keys and values.
LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey);

// The version record a module's exported "DllGetVersion" fills.
typedef struct _DllVersionInfo {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
} DLLVERSIONINFO;
typedef HRESULT (*DLLGETVERSIONPROC)(DLLVERSIONINFO*);
