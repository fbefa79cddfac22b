/*
 * Gives access to modules and their functions, system error texts, environment variables and texts
 * stored under an exclusive-or key. A module_loader records how it got its module, and unload,
 * which the destructor also runs, releases only what the loader loaded itself. The message
 * functions ask the system's table first and NTDLL's after it.
 */
#include "ui/gr1/win32.h"

#include <memory>
#include <vector>

namespace Morv::gr1 {

namespace win32 {

module_loader::module_loader(const char16_t* moduleName, bool forceLoad) {
    if (!forceLoad) {
        // GetModuleHandleW does not raise the module's reference count, so an attached module
        // stays usable only while something else keeps it loaded.
        m_module = GetModuleHandleW(moduleName);
        if (m_module != nullptr) {
            m_ownership = Attached;
            m_name = tstring(moduleName);
            return;
        }
    }
    m_module = LoadLibraryW(moduleName);
    if (m_module != nullptr) {
        m_ownership = Loaded;
        m_name = tstring(moduleName);
    }
}

module_loader::~module_loader() {
    unload();
}

bool module_loader::unload() {
    if (m_module == nullptr) return true;
    // Only a LoadLibraryW reference is given back. The members are reset even if FreeLibrary
    // fails, so a second call does nothing and returns true.
    const bool result = m_ownership == Loaded ? FreeLibrary(m_module) != FALSE : true;
    m_version = {};
    m_module = nullptr;
    m_ownership = None;
    m_name = tstring();
    return result;
}

FARPROC module_loader::get_proc(const char* functionName, uint32_t minimumVersion) {
    if (m_module == nullptr) return nullptr;
    if (minimumVersion != 0) {
        // A cbSize of 0 marks a version not yet asked for, so the module is queried once. Without
        // DllGetVersion the version stays 0.0 and every nonzero minimum is refused.
        if (m_version.cbSize == 0) {
            m_version = {};
            m_version.cbSize = 20;
            auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(m_module, "DllGetVersion"));
            if (getVersion != nullptr) getVersion(&m_version);
        }
        // 0x00050052 asks for 5.82: version 6.0 passes on its major number, 5.81 fails on its
        // minor.
        const DWORD major = minimumVersion >> 16;
        const DWORD minor = minimumVersion & 0xFFFF;
        if (m_version.dwMajorVersion < major || (m_version.dwMajorVersion == major && m_version.dwMinorVersion < minor))
            return nullptr;
    }
    return GetProcAddress(m_module, functionName);
}

}  // namespace win32

namespace {

constexpr DWORD kUsEnglish = 1033;

}  // namespace

Morv::Q7String formatSystemMessage(DWORD code, WCHAR* buffer, DWORD size) {
    // No arguments are passed for placeholders such as %1, so inserts must be ignored. If both
    // lookups fail, n is 0 and the result is empty.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer, size,
                             nullptr);
    if (n == 0) {
        HMODULE ntdll = GetModuleHandleW(u"NTDLL.DLL");
        n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, ntdll, code, 0, buffer, size,
                           nullptr);
    }
    return Morv::Q7String(buffer, n);
}

Morv::Q7String systemErrorMessage(DWORD code, bool englishFirst) {
    WCHAR buffer[1024] = {};
    if (!englishFirst) return formatSystemMessage(code, buffer, 1024);
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, kUsEnglish,
                             buffer, 1024, nullptr);
    if (n != 0) return Morv::Q7String(buffer, n);
    // The last error must be read before any other call can change it. Only a missing English text
    // leads to the user's language; other failures go on to NTDLL.
    if (GetLastError() == ERROR_RESOURCE_LANG_NOT_FOUND) return formatSystemMessage(code, buffer, 1024);
    HMODULE ntdll = GetModuleHandleW(u"NTDLL.DLL");
    n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, ntdll, code, kUsEnglish, buffer,
                       1024, nullptr);
    if (n == 0 && GetLastError() == ERROR_RESOURCE_LANG_NOT_FOUND) return formatSystemMessage(code, buffer, 1024);
    return Morv::Q7String(buffer, n);
}

Morv::Q7String getEnvironmentVariable(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) return Morv::Q7String();
    size_t required = 0;
    // This call only asks for the size, which includes the terminator; 0 means the variable is not
    // set.
    if (_wgetenv_s(&required, nullptr, 0, name) != 0 || required == 0) return Morv::Q7String();
    std::vector<WCHAR> value(required, 0);
    if (_wgetenv_s(&required, value.data(), value.size(), name) != 0) return Morv::Q7String();
    return Morv::Q7String(value.data());
}

// The buffer needs room for count + 1 bytes. Keys 0x5A and 0x0F combine to 0x55, which turns 0x14
// into 0x41; a second run with the same keys restores the input.
uint8_t* unscrambleBytes(uint8_t* buffer, size_t count, uint8_t firstKey, uint8_t secondKey) {
    const uint8_t key = firstKey ^ secondKey;
    for (size_t i = 0; i < count; ++i) buffer[i] ^= key;
    buffer[count] = 0;
    return buffer;
}

// Here count is in 16-bit units, and the buffer must hold count + 1 of them.
char16_t* unscrambleWideChars(char16_t* buffer, size_t count, char16_t firstKey, char16_t secondKey) {
    const char16_t key = firstKey ^ secondKey;
    for (size_t i = 0; i < count; ++i) buffer[i] ^= key;
    buffer[count] = 0;
    return buffer;
}

}  // namespace Morv::gr1
