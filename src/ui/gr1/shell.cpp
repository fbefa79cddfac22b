/*
 * Wraps shell, module and locale calls that fill raw buffers and returns their results as strings.
 * The two shortcut functions share one pattern: start COM for the call, create a shell link, reach
 * its file interface, then release both before COM is closed. The module and locale functions size
 * their buffers to the answer, and module_folder() and is_metric_system() build on them.
 */
#include "ui/gr1/shell.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace Morv::gr1 {

namespace {

// Copies up to the first zero, so the unused rest of a fixed buffer does not become part of the
// string.
tstring untilTerminator(const char16_t* buffer) { return tstring(std::u16string(buffer)); }

// COM for the calling thread for the time of one call; uninitialised only when this call's
// initialisation succeeded.
class ComScope {
public:
    ComScope() : m_result(CoInitialize(nullptr)) {}
    ~ComScope() {
        // S_FALSE, meaning COM was already initialised on this thread, also counts as success and
        // needs its matching uninitialise. A failure, such as a different threading mode already
        // in force, must not be balanced.
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

// Accepts null and clears the caller's pointer, so the cleanup can run whichever creation step
// failed.
template <class Interface>
void releaseInterface(Interface*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

}  // namespace

namespace shell {

tstring special_folder(HWND window, int csidl) {
    char16_t buffer[264] = {};
    PIDLIST_ABSOLUTE list = nullptr;
    BOOL converted = FALSE;
    if (SUCCEEDED(SHGetSpecialFolderLocation(window, csidl, &list)) && list != nullptr) {
        converted = SHGetPathFromIDListW(list, buffer);
        IMalloc* allocator = nullptr;
        if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
            // The item list was allocated by the shell and belongs to the caller, so it goes back
            // through the shell's allocator whether or not the conversion worked.
            allocator->Free(list);
            allocator->Release();
        }
    }
    buffer[263] = 0;
    return converted == TRUE ? untilTerminator(buffer) : tstring();
}

HRESULT create_shortcut(const tstring& target, const tstring& shortcutPath, const tstring& arguments,
                        const tstring& description, const char16_t* workingFolder, const char16_t* iconFile,
                        int showCommand) {
    if (target.empty() || shortcutPath.empty()) return S_FALSE;
    // Declared before the interface pointers are used and destroyed on return, after both
    // releases; releasing them once COM is closed would be invalid.
    ComScope com;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    HRESULT result = E_FAIL;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        link != nullptr) {
        link->SetPath(target.c_str());
        link->SetDescription(description.c_str());
        link->SetArguments(arguments.c_str());
        link->SetShowCmd(showCommand);
        if (workingFolder != nullptr) link->SetWorkingDirectory(workingFolder);
        // Index 0 picks the first icon in the file. With a null iconFile no icon location is set.
        if (iconFile != nullptr) link->SetIconLocation(iconFile, 0);
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file != nullptr) {
            char16_t path[260] = {};
            const size_t length = std::min<size_t>(shortcutPath.length(), 259);
            std::copy_n(shortcutPath.c_str(), length, path);
            path[length] = 0;
            // The properties must be set before this call, which writes them out. TRUE makes the
            // saved path the object's current file.
            result = file->Save(path, TRUE);
        }
    }
    releaseInterface(file);
    releaseInterface(link);
    return result;
}

tstring shortcut_target(const tstring& shortcutPath) {
    ComScope com;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    tstring target;
    // The chain stops at the first failure, leaving target empty while the releases below still
    // run.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        link != nullptr &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file != nullptr &&
        SUCCEEDED(file->Load(shortcutPath.c_str(), 0))) {
        std::vector<char16_t> buffer(520, 0);
        // Passing 519 of the 520 zeroed units keeps a terminator at the end of the buffer.
        if (SUCCEEDED(link->GetPath(buffer.data(), 519, nullptr, SLGP_RAWPATH))) target = untilTerminator(buffer.data());
    }
    releaseInterface(file);
    releaseInterface(link);
    return target;
}

}  // namespace shell

tstring module_file_name(HMODULE module) {
    constexpr DWORD kStep = 1024;
    constexpr DWORD kLargest = 32768;
    for (DWORD size = kStep; size <= kLargest; size += kStep) {
        std::vector<char16_t> buffer(size, 0);
        const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
        // A truncated name returns the full buffer size, so only a smaller length is complete;
        // otherwise the next round adds 1024 units, up to 32768. A failed call returns 0 and gives
        // an empty string here.
        if (length < size) return tstring(std::u16string(buffer.data(), length));
    }
    return tstring();
}

tstring module_folder(HMODULE module) {
    const tstring name = module_file_name(module);
    const size_t slash = name.str().rfind(u'\\');
    if (slash == std::u16string::npos) return tstring();
    // Keeps the slash: "C:\App\tool.exe" gives "C:\App\".
    return tstring(name.str().substr(0, slash + 1));
}

tstring locale_info(DWORD type, const char16_t* localeName) {
    // With no buffer the call returns the needed length, terminator included; 0 is a failure.
    const int needed = GetLocaleInfoEx(localeName, type, nullptr, 0);
    if (needed <= 0) return tstring();
    std::vector<char16_t> buffer(static_cast<size_t>(needed) + 1, 0);
    if (GetLocaleInfoEx(localeName, type, buffer.data(), needed + 1) == 0) return tstring();
    return untilTerminator(buffer.data());
}

// The setting is "1" for U.S. units. A failed lookup gives an empty string and therefore counts as
// metric.
bool is_metric_system() { return locale_info(LOCALE_IMEASURE, nullptr).str() != u"1"; }

}  // namespace Morv::gr1
