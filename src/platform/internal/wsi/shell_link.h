// The Shell Link binary format of shortcut (.lnk) files, as far as this system writes and
// reads it: the header, the target as a local base path in the link information (with its
// Unicode form), and the Unicode string data; extra data is skipped when read.
#pragma once

#include <optional>
#include <string>

#include "wsi/types.h"

namespace wsi {

struct ShellLinkData {
    std::u16string target;
    std::u16string description;
    std::u16string relativePath;
    std::u16string workingDirectory;
    std::u16string arguments;
    std::u16string iconLocation;
    int32_t iconIndex = 0;
    uint32_t showCommand = 1;  // SW_SHOWNORMAL, SW_SHOWMAXIMIZED or SW_SHOWMINNOACTIVE
    uint16_t hotkey = 0;
    uint32_t fileAttributes = 0;
    uint32_t fileSize = 0;
};

std::string encodeShellLink(const ShellLinkData& link);
// Empty for bytes that are no shell link.
std::optional<ShellLinkData> decodeShellLink(const std::string& bytes);

}  // namespace wsi
