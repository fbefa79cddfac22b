// Records of the simulated machine kept as small INI files (process table, services,
// products): texts are stored quoted so that blanks at either end and line breaks survive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "wsi/machine.h"

namespace wsi {

// "text" with \" \\ \n \r \t escaped; unquote accepts unquoted values as written.
std::string quoteValue(std::u16string_view text);
std::u16string unquoteValue(std::string_view stored);

// The last component of a Windows path ("C:\a\b.exe" -> "b.exe").
std::u16string fileNameOf(std::u16string_view path);

// A record file name for a key that may hold any character (service names, product codes):
// letters, digits, "-", "_", "{", "}" and "." stay, every other unit becomes "%XXXX".
std::string recordFileName(std::u16string_view key);

// Registry data as Windows stores a text: terminated UTF-16; and back, without the
// terminators at its end.
std::string registryTextData(std::u16string_view text);
std::u16string textOfRegistryData(const std::string& data);

// The next number of a counter file in the machine's store folder (under the caller's lock).
uint64_t nextCounter(const std::filesystem::path& counterFile, uint64_t first);

// One line appended to the machine's tools.log: the stand-in tools' invocations.
void appendToolLog(const std::string& tool, std::u16string_view commandLine);

// Runs a stand-in tool (sc, msiexec, netsh) and ends the process with its exit code. The
// program that starts these tools shows them no window, so what they print is for the
// machine's log: their command line and then their output go to tools.log, never to a
// terminal that someone else's dialogs use. A damaged store fails the tool (exit code 1); it
// never reports success over records it could not read.
[[noreturn]] void runTool(const std::string& tool, const std::function<int(std::ostream& out)>& body);

}  // namespace wsi
