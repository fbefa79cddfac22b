// Font files added to the process: a file that exists can be added, and each addition is
// undone by one removal with the same name and flags.
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex fontsLock;
// How often each file has been added under each set of flags.
std::map<std::pair<std::u16string, DWORD>, int> addedFonts;

}  // namespace

int AddFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved) {
    if (name == nullptr || reserved != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::lock_guard<std::mutex> guard(fontsLock);
    ++addedFonts[{name, flags}];
    return 1;
}

BOOL RemoveFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved) {
    if (name == nullptr || reserved != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(fontsLock);
    const auto found = addedFonts.find({name, flags});
    if (found == addedFonts.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (--found->second == 0) addedFonts.erase(found);
    return TRUE;
}
