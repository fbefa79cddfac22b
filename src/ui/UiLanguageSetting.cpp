// The user's stored language: HKCU (or HKLM) "Software\MALVO\MALVO_Launcher\UI", value
// "LANGUAGE", a REG_DWORD read through the 32-bit registry view.
#include "ui/StringTable.h"

namespace Morv {

int32_t readUiLanguageSetting(int32_t /*selector*/) {
    // The registry of the platform layer is not available to this library yet; until it is,
    // no stored setting is found and the OEM's default language applies.
    return -1;
}

}  // namespace Morv
