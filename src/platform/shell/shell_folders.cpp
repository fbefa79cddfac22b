// Special folders of the machine, and item-id lists that carry a file-system path.
#include <cstring>

#include "shlobj.h"
#include "wsi/machine.h"

namespace {

// An item-id list of the stand-in holds one item: a marker and the path, terminated.
constexpr char kMarker[4] = {'W', 'S', 'I', 'P'};

// Builds the path from the machine's settings on every call, without checking that the folder
// exists. An empty result means the id is not handled, and SHGetSpecialFolderLocation turns that
// into E_INVALIDARG.
std::u16string folderPath(int csidl) {
    const std::u16string profile = wsi::toUtf16(wsi::machine().get("user", "profile"));
    const std::u16string roaming = profile + u"\\AppData\\Roaming";
    const std::u16string common = u"C:\\ProgramData";
    const std::u16string menu = u"\\Microsoft\\Windows\\Start Menu\\Programs";
    using Folder = wsi::Machine::ProgramFolder;
    const wsi::Machine& machine = wsi::machine();
    // On 32-bit Windows the "x86" folders are the only ones.
    auto x86 = [&machine](Folder x86Folder, Folder own) {
        const std::u16string folder = machine.programFolder(x86Folder);
        return folder.empty() ? machine.programFolder(own) : folder;
    };
    // The low byte selects the folder. Flag bits above it, such as CSIDL_FLAG_CREATE, are dropped
    // and have no effect.
    switch (csidl & 0xFF) {
        case CSIDL_PROGRAM_FILES: return machine.programFolder(Folder::ProgramFiles);
        case CSIDL_PROGRAM_FILESX86: return x86(Folder::ProgramFilesX86, Folder::ProgramFiles);
        case CSIDL_PROGRAM_FILES_COMMON: return machine.programFolder(Folder::CommonFiles);
        case CSIDL_PROGRAM_FILES_COMMONX86: return x86(Folder::CommonFilesX86, Folder::CommonFiles);
        case CSIDL_PROGRAMS: return roaming + menu;
        case CSIDL_STARTUP: return roaming + menu + u"\\Startup";
        case CSIDL_DESKTOPDIRECTORY: return profile + u"\\Desktop";
        case CSIDL_COMMON_PROGRAMS: return common + menu;
        case CSIDL_COMMON_STARTUP: return common + menu + u"\\Startup";
        case CSIDL_APPDATA: return roaming;
        case CSIDL_COMMON_APPDATA: return common;
        case CSIDL_PROFILE: return profile;
        default: return {};
    }
}

// COM face of the CoTaskMem functions. Item-id lists made here come from CoTaskMemAlloc, so a
// caller may release them through Free of this object as well as through ILFree.
class TaskAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IMalloc) {
            *object = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One allocator for the process, never freed.
    ULONG AddRef() override { return 2; }
    // The counts are constants because the object is a function-level static: no Release may
    // destroy it, and extra or lacking calls do no harm.
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
    void* Realloc(void* block, SIZE_T size) override { return CoTaskMemRealloc(block, size); }
    void Free(void* block) override { CoTaskMemFree(block); }
    SIZE_T GetSize(void*) override { return static_cast<SIZE_T>(-1); }
    // For IMalloc, -1 says that the allocator cannot tell whether the block is its own.
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override {}
};

}  // namespace

// On success the caller owns the list and frees it with ILFree or the task allocator. On failure
// with a valid out pointer, that pointer is left null.
HRESULT SHGetSpecialFolderLocation(HWND, int folder, PIDLIST_ABSOLUTE* list) {
    if (list == nullptr) return E_INVALIDARG;
    *list = nullptr;
    const std::u16string path = folderPath(folder);
    if (path.empty()) return E_INVALIDARG;
    // Size field, marker, then the path with its terminator in two-byte units. "C:\ProgramData"
    // has 14 units, so the item takes 2 + 4 + 30 = 36 bytes and the block 38.
    const size_t itemSize = 2 + sizeof kMarker + (path.size() + 1) * sizeof(WCHAR);
    auto* bytes = static_cast<unsigned char*>(CoTaskMemAlloc(itemSize + 2));
    if (bytes == nullptr) return E_OUTOFMEMORY;
    const USHORT cb = static_cast<USHORT>(itemSize);
    std::memcpy(bytes, &cb, 2);
    std::memcpy(bytes + 2, kMarker, sizeof kMarker);
    std::memcpy(bytes + 2 + sizeof kMarker, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    // A zero size field after the item ends the list, as walkers of item-id lists expect.
    std::memset(bytes + itemSize, 0, 2);
    *list = reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
    return S_OK;
}

// Reads back only lists built by SHGetSpecialFolderLocation. The path buffer comes without a size,
// so it must hold MAX_PATH units.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
    if (list == nullptr || path == nullptr) return FALSE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(list);
    USHORT cb = 0;
    std::memcpy(&cb, bytes, 2);
    // The size is tested first, so the marker is compared only when the item claims room for size
    // field, marker and one unit, 8 bytes at least. A list of another kind gives an empty path and
    // FALSE.
    if (cb < 2 + sizeof kMarker + 2 || std::memcmp(bytes + 2, kMarker, sizeof kMarker) != 0) {
        path[0] = 0;
        return FALSE;
    }
    // This count includes the terminator: an item of 36 bytes gives (36 - 2 - 4) / 2 = 15 units,
    // and the resize below cuts the text to 14.
    const size_t units = (cb - 2 - sizeof kMarker) / sizeof(WCHAR);
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), bytes + 2 + sizeof kMarker, units * sizeof(WCHAR));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    // MAX_PATH counts the terminator, so the text itself must be shorter than that. A longer path
    // is refused, not cut.
    if (text.size() >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    std::memcpy(path, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

HRESULT SHGetMalloc(IMalloc** allocator) {
    if (allocator == nullptr) return E_INVALIDARG;
    // Built on the first call and shared by all later ones.
    static TaskAllocator taskAllocator;
    *allocator = &taskAllocator;
    return S_OK;
}

void ILFree(PIDLIST_ABSOLUTE list) { CoTaskMemFree(list); }
