// Small Windows services of the helpers: a module loader with version checks, system
// message texts, environment variables and the unscramblers of stored texts.
#pragma once

#include <windows.h>
#include <shlwapi.h>

#include <cstdint>

#include "Q7Foundation/Q7String.h"
#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

class noncopyable {
protected:
    noncopyable() = default;
    ~noncopyable() = default;
    noncopyable(const noncopyable&) = delete;
    noncopyable& operator=(const noncopyable&) = delete;
};

namespace win32 {

class module_loader : private noncopyable {
public:
    enum Ownership : uint32_t { None = 0, Attached = 1, Loaded = 2 };

    // Attaches to a module the process already has, else loads it; with forceLoad it loads
    // at once. A module that can be neither found nor loaded leaves the loader empty.
    module_loader(const char16_t* moduleName, bool forceLoad);
    virtual ~module_loader();

    bool unload();
    // With a minimum version (major in the high, minor in the low 16 bits) a function is only
    // given out by a module at least that new.
    FARPROC get_proc(const char* functionName, uint32_t minimumVersion = 0);

    HMODULE module() const { return m_module; }
    uint32_t ownership() const { return m_ownership; }
    const tstring& name() const { return m_name; }

private:
    HMODULE m_module = nullptr;
    uint32_t m_ownership = None;
    tstring m_name;
    DLLVERSIONINFO m_version = {};
};

}  // namespace win32

// The system's message for an error code: in U.S. English first when asked, else in the
// user's language.
Morv::Q7String systemErrorMessage(DWORD code, bool englishFirst);
Morv::Q7String formatSystemMessage(DWORD code, WCHAR* buffer, DWORD size);
// Empty when the variable is not set or cannot be read.
Morv::Q7String getEnvironmentVariable(const WCHAR* name);

// Each byte (unit) exclusive-or both keys, in place, then a terminator behind them.
uint8_t* unscrambleBytes(uint8_t* buffer, size_t count, uint8_t firstKey, uint8_t secondKey);
char16_t* unscrambleWideChars(char16_t* buffer, size_t count, char16_t firstKey, char16_t secondKey);

}  // namespace Morv::gr1
