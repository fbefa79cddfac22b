// The user's stored language: "LANGUAGE" under "Software\MALVO\MALVO_Launcher\UI" of
// HKEY_CURRENT_USER (selector 0) or HKEY_LOCAL_MACHINE (selector 1), a REG_DWORD read through
// the 32-bit registry view.
#include <windows.h>

#include "ui/StringTable.h"

namespace Morv {

int32_t readUiLanguageSetting(int32_t selector) {
    HKEY root;
    if (selector == 0) {
        root = HKEY_CURRENT_USER;
    } else if (selector == 1) {
        root = HKEY_LOCAL_MACHINE;
    } else {
        return -1;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, u"Software\\MALVO\\MALVO_Launcher\\UI", 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
        return -1;
    }
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegQueryValueExW(key, u"LANGUAGE", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // Anything but a 4-byte REG_DWORD counts as no setting.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return -1;
    return static_cast<int32_t>(value);
}

}  // namespace Morv
