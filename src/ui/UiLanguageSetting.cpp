// The user's stored language: "LANGUAGE" under "Software\MALVO\MALVO_Launcher\UI" of
// HKEY_CURRENT_USER (selector 0) or HKEY_LOCAL_MACHINE (selector 1), a REG_DWORD read through
// the 32-bit registry view when the process runs under WOW64.
#include <windows.h>

#include "ui/StringTable.h"
#include "ui/vumo/registry.h"

namespace Morv {

int32_t readUiLanguageSetting(int32_t selector) {
    if (selector != 0 && selector != 1) return -1;
    vumo::registry settings(KEY_WOW64_32KEY);
    settings.open(u"Software\\MALVO\\MALVO_Launcher\\", selector == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
    if (!settings.is_open()) return -1;
    const gr1::tstring key = gr1::tstring(settings.rootPath).append(u"UI");
    DWORD value = 0;
    LSTATUS error = ERROR_SUCCESS;
    // Anything but a 4-byte REG_DWORD counts as no setting.
    if (!settings.read_dword(settings.hive, key.c_str(), u"LANGUAGE", value, error)) return -1;
    return static_cast<int32_t>(value);
}

}  // namespace Morv
