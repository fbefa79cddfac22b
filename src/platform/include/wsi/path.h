// The Windows-path mapper: drive C: is the folder fs/C/ of the machine.
#pragma once

#include <string>
#include <string_view>

namespace wsi {

// "C:\a\b" -> "<machine>/fs/C/a/b". "\" and "/" both separate; "." and ".." are resolved
// lexically before the disk is touched (".." never climbs above the drive's root); each
// component that exists is found without regard to case, the others keep their spelling.
// "\\server\share\x" -> "<machine>/fs/UNC/server/share/x". A path that starts with a
// single "/" is a host path and passes through (its "\" become "/"). A relative path or a
// rooted path without a drive resolves against the current folder. Empty for an empty path.
std::string hostPath(std::u16string_view windowsPath);
std::string hostPath(const char16_t* windowsPath);

// The Windows form of a host path inside the machine's drives; other host paths unchanged.
std::u16string windowsPath(const std::string& hostPath);

// The lexically normalised absolute Windows path (current folder applied).
std::u16string fullWindowsPath(std::u16string_view path);

// The current folder, in Windows form (or a host path when the process started outside
// the machine).
std::u16string currentFolder();
bool setCurrentFolder(std::u16string_view path);  // also changes the host's folder

// Upper-case folding used for every name comparison of the file system and the registry.
char16_t foldCase(char16_t c);
std::u16string foldCase(std::u16string_view text);
bool equalNoCase(std::u16string_view a, std::u16string_view b);

// True when the file is the image of a running process (the executable of this process,
// or of any process on the host that runs it).
bool isRunningImage(const std::string& hostPath);

}  // namespace wsi
