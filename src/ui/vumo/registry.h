// The registry accessor of the controls: a root key with a key path below it, and the registry
// view that a 32-bit process under WOW64 asks for.
#pragma once

#include <windows.h>

#include "ui/gr1/tstring.h"

namespace Morv::vumo {

class registry {
public:
    explicit registry(REGSAM flag = 0) : wow64Flag(flag) {}

    // Keeps the root key and the path, trimmed of white space and ending in a backslash; a
    // blank path stays empty.
    void open(const char16_t* path, HKEY root);
    // True when a root key is kept and the path is not empty.
    bool is_open() const;
    // The kept view flag while the process runs under WOW64, else 0.
    REGSAM wow64_flags() const;
    // Reads a REG_DWORD of 4 bytes; any other value gives ERROR_UNSUPPORTED_TYPE. The error holds
    // the last system result; the value is written only on success.
    bool read_dword(HKEY root, const char16_t* subKey, const char16_t* name, DWORD& value, LSTATUS& error) const;

    HKEY hive = nullptr;
    REGSAM wow64Flag = 0;
    gr1::tstring rootPath;
};

}  // namespace Morv::vumo
