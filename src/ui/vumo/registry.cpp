#include "ui/vumo/registry.h"

#include "Q7Foundation/Q7String.h"

namespace Morv::vumo {

void registry::open(const char16_t* path, HKEY root) {
    hive = root;
    // Q7String trims by the white-space class of the process's locale.
    Q7String trimmed(path != nullptr ? path : u"");
    trimmed.trimLeft();
    trimmed.trimRight();
    std::u16string& text = trimmed.str();
    if (!text.empty() && text.back() != u'\\') text += u'\\';
    rootPath = gr1::tstring(std::move(text));
}

bool registry::is_open() const {
    return hive != nullptr && !rootPath.empty();
}

REGSAM registry::wow64_flags() const {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? wow64Flag : 0;
}

bool registry::read_dword(HKEY root, const char16_t* subKey, const char16_t* name, DWORD& value,
                          LSTATUS& error) const {
    HKEY key = nullptr;
    error = RegOpenKeyExW(root, subKey, 0, KEY_READ | wow64_flags(), &key);
    if (error != ERROR_SUCCESS) return false;
    DWORD type = REG_NONE;
    DWORD read = 0;
    DWORD size = sizeof(read);
    error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size);
    // A longer value does not fit the buffer; it is of the wrong size all the same.
    if ((error == ERROR_SUCCESS || error == ERROR_MORE_DATA) && (type != REG_DWORD || size != sizeof(read)))
        error = ERROR_UNSUPPORTED_TYPE;
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) return false;
    value = read;
    return true;
}

}  // namespace Morv::vumo
