// The machine's ANSI code page codec (machine.ini [locale] ansiCodePage), for the stand-in's
// own conversions.
#pragma once

#include <string>
#include <string_view>

namespace wsi {
std::string toAnsi(std::u16string_view text);
std::u16string fromAnsi(std::string_view text);
}  // namespace wsi
