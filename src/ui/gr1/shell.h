// Shell, module and locale helpers: special folders, shortcut files through the shell link
// object, the module's file name and folder, and the user's locale facts. Failures give an
// empty string or a result code; nothing throws.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

namespace shell {

// The folder's path without a trailing backslash; empty on failure.
tstring special_folder(HWND window, int csidl);
// Creates or overwrites the shortcut file: S_FALSE when the target or the file path is empty,
// E_FAIL when the shell link cannot be had, else the result of saving.
HRESULT create_shortcut(const tstring& target, const tstring& shortcutPath, const tstring& arguments,
                        const tstring& description, const char16_t* workingFolder, const char16_t* iconFile,
                        int showCommand);
// The target path as the shortcut file stores it, its environment variables unexpanded (the
// shell that starts it may see other folders than this process); empty when it cannot be read.
tstring shortcut_target(const tstring& shortcutPath);

}  // namespace shell

// A null module means the program's own executable; empty on failure.
tstring module_file_name(HMODULE module);
// The module's folder ending in a backslash; empty when the name has none.
tstring module_folder(HMODULE module);
// A null locale name means the user's default locale; empty on failure.
tstring locale_info(DWORD type, const char16_t* localeName);
// False only when the user's locale uses the U.S. measurement system.
bool is_metric_system();

}  // namespace Morv::gr1
