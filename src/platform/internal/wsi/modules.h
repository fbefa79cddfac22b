// Built-in virtual modules: the system DLLs the program loads, with their exports.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wsi/types.h"

namespace wsi {

struct VirtualModule {
    std::u16string fileName;  // "ntdll.dll"
    std::map<std::string, FARPROC> byName;
    std::map<WORD, FARPROC> byOrdinal;
    bool alwaysLoaded = false;
};

// The system modules of this stand-in (ntdll, kernel32, dbghelp, dwmapi).
std::vector<VirtualModule> systemModules();
// Adds or replaces a built-in module (other parts of the stand-in add theirs, e.g. msi.dll).
void registerVirtualModule(const VirtualModule& module);

// The Windows path of the program's executable.
std::u16string programPath();

}  // namespace wsi
