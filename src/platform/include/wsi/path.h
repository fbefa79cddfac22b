// The Windows-path mapper: drive C: is the folder fs/C/ of the machine.
#pragma once

#include <string>
#include <string_view>

namespace wsi {

// "C:\a\b" -> "<machine>/fs/C/a/b". "\" and "/" both separate; "." and ".." are resolved
// lexically before the disk is touched (".." never climbs above the drive's root); each
// component that exists is found without regard to case, the others keep their spelling.
// "\\server\share\x" -> "<machine>/fs/UNC/server/share/x". A path that starts with a
// single "/" is a host path and passes through (its "\" become "/") only inside the machine
// root, the running executable's folder or the tools folder; any other such path is rooted on
// the current drive, as on Windows. A relative path or a rooted path without a drive resolves
// against the current folder (C:\ when the process started outside the machine). Empty for an
// empty path or a "\\?\" path to the host outside those places.
std::string hostPath(std::u16string_view windowsPath);
std::string hostPath(const char16_t* windowsPath);

// The Windows form of a host path inside the machine's drives; other host paths unchanged.
std::u16string windowsPath(const std::string& hostPath);

// The lexically normalised absolute Windows path (current folder applied).
std::u16string fullWindowsPath(std::u16string_view path);

// The current folder, in Windows form (a host path only when made current inside a place
// host paths may reach; a process started elsewhere begins in C:\).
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
