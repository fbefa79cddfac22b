// The suite's registry values, the 32- and 64-bit registry views, the operating-system checks
// and the file name of a program. Free functions without state: registry functions answer 0
// or the system's error code unchanged, checks answer a bool.
#pragma once

#include <windows.h>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// HKEY_LOCAL_MACHINE key of the installed suite, always opened in the 32-bit view.
extern const char16_t* const suiteRegistryKey;

// Reads at most 4 bytes of the value, whatever its stored type.
LSTATUS readRegistryDword(const char16_t* keyPath, const char16_t* valueName, DWORD& value, HKEY root, bool view64);
// Reads the value into the buffer, and its type when asked; the size read back is not given.
LSTATUS readRegistryValue(const char16_t* keyPath, const char16_t* valueName, void* buffer, DWORD bufferSize,
                          HKEY root, REGSAM access, bool view64, DWORD* type = nullptr);
// Creates or opens the key and stores the value as REG_DWORD.
LSTATUS writeRegistryDword(const char16_t* keyPath, const char16_t* valueName, DWORD value, HKEY root, bool view64);
// The access carries the view flag where the caller wants one.
LSTATUS deleteRegistryValue(const char16_t* keyPath, const char16_t* valueName, REGSAM access, HKEY root);
// 0 while the key can be opened for reading.
LSTATUS registryKeyOpenError(const char16_t* keyPath, HKEY root, bool view64);

// The suite's own values.
LSTATUS readInstallRootPath(char16_t* buffer, DWORD bufferSize);
LSTATUS readProgramTypes(DWORD& programTypes);
LSTATUS writeProgramTypes(DWORD programTypes);
// True while the package's "<name>VersionCode" value can be read; the code is copied out
// then (when versionCode is not null) and left alone otherwise.
bool isPackageInstalled(const char16_t* packageName, Q7String* versionCode);

// The name with ".exe" appended when nothing follows its last ".".
Q7String withExeExtension(const Q7String& name);

bool isNativeX64();
bool isVistaOrLater();
bool isWindows8OrLater();

}  // namespace Morv
