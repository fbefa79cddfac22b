// The shell link object: IShellLinkW and IPersistFile over a shortcut file of the machine.
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "shobjidl.h"
#include "windows.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/shell_link.h"

namespace wsi {

namespace {

// Copies text into a buffer of size units, cut to size-1 and terminated.
void copyOut(const std::u16string& text, LPWSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    // One unit is kept back for the terminator: with size 5 and a text of 8 units, 4 are copied
    // and buffer[4] becomes zero. The cut is not reported to the caller.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
}

// Keeps the whole shortcut in link_. The IShellLinkW setters change that copy and mark it dirty,
// and disk is touched only by Load and Save, which go through decodeShellLink and encodeShellLink.
// The object lives by its reference count and deletes itself in Release.
class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    // IUnknown, reached through either interface.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // The casts matter because the two bases sit at different addresses in the object, and a
        // void pointer must hold the one for the interface asked for. IUnknown is answered through
        // IShellLinkW each time, so comparing IUnknown pointers identifies the object.
        if (iid == IID_IUnknown || iid == IID_IShellLinkW) {
            *object = static_cast<IShellLinkW*>(this);
        } else if (iid == IID_IPersistFile || iid == IID_IPersist) {
            *object = static_cast<IPersistFile*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ++references_;
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The new count is kept in a local, since references_ is gone once the object has deleted
        // itself.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IShellLinkW
    HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD flags) override {
        if (file == nullptr || size <= 0) return E_INVALIDARG;
        // Unless the raw text is asked for, the variables come expanded as the calling
        // process has them.
        std::u16string target = link_.target;
        if ((flags & SLGP_RAWPATH) == 0 && target.find(u'%') != std::u16string::npos) {
            // With no buffer the call returns the size needed, terminator included. The second
            // call must report the same size, or the unexpanded target is used; the resize then
            // drops the terminator, so a size of 11 leaves 10 units.
            const DWORD needed = ExpandEnvironmentStringsW(target.c_str(), nullptr, 0);
            std::u16string expanded(needed, u'\0');
            if (needed > 0 && ExpandEnvironmentStringsW(target.c_str(), expanded.data(), needed) == needed) {
                expanded.resize(needed - 1);
                target = expanded;
            }
        }
        copyOut(target, file, size);
        if (findData != nullptr) {
            std::memset(findData, 0, sizeof *findData);
            // Of the find data only the file name is filled, the rest stays zero. With no
            // backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole target
            // counts as the name.
            copyOut(target.substr(target.find_last_of(u'\\') + 1), findData->cFileName, MAX_PATH);
        }
        // An empty target is not an error: the buffer holds an empty string and S_FALSE tells the
        // caller so.
        return target.empty() ? S_FALSE : S_OK;
    }
    HRESULT GetIDList(PIDLIST_ABSOLUTE* list) override {
        // The out pointer is cleared even though the call fails, so a caller that frees it
        // regardless passes null.
        if (list != nullptr) *list = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
    HRESULT GetDescription(LPWSTR name, int size) override { return get(link_.description, name, size); }
    HRESULT SetDescription(LPCWSTR name) override { return set(link_.description, name); }
    HRESULT GetWorkingDirectory(LPWSTR folder, int size) override { return get(link_.workingDirectory, folder, size); }
    HRESULT SetWorkingDirectory(LPCWSTR folder) override { return set(link_.workingDirectory, folder); }
    HRESULT GetArguments(LPWSTR arguments, int size) override { return get(link_.arguments, arguments, size); }
    HRESULT SetArguments(LPCWSTR arguments) override { return set(link_.arguments, arguments); }
    HRESULT GetHotkey(WORD* hotkey) override {
        if (hotkey == nullptr) return E_POINTER;
        *hotkey = link_.hotkey;
        return S_OK;
    }
    HRESULT SetHotkey(WORD hotkey) override {
        link_.hotkey = hotkey;
        dirty_ = true;
        return S_OK;
    }
    HRESULT GetShowCmd(int* showCommand) override {
        if (showCommand == nullptr) return E_POINTER;
        *showCommand = static_cast<int>(link_.showCommand);
        return S_OK;
    }
    HRESULT SetShowCmd(int showCommand) override {
        // The file keeps normal, maximised or minimised; anything else reads as normal.
        link_.showCommand = showCommand == 3 || showCommand == 7 ? static_cast<uint32_t>(showCommand) : 1u;
        dirty_ = true;
        return S_OK;
    }
    HRESULT GetIconLocation(LPWSTR iconPath, int size, int* index) override {
        // The index is optional and is stored before the buffer is checked, so it is set even when
        // get returns E_INVALIDARG.
        if (index != nullptr) *index = link_.iconIndex;
        return get(link_.iconLocation, iconPath, size);
    }
    HRESULT SetIconLocation(LPCWSTR iconPath, int index) override {
        link_.iconIndex = index;
        return set(link_.iconLocation, iconPath);
    }
    HRESULT SetRelativePath(LPCWSTR path, DWORD) override { return set(link_.relativePath, path); }
    // Reports success without searching for the target or changing the link.
    HRESULT Resolve(HWND, DWORD) override { return S_OK; }
    HRESULT SetPath(LPCWSTR file) override {
        // Null is refused here, while the setters that go through set take null as "clear the
        // field".
        if (file == nullptr) return E_INVALIDARG;
        link_.target = file;
        dirty_ = true;
        return S_OK;
    }

    // IPersistFile
    HRESULT GetClassID(CLSID* classId) override {
        if (classId == nullptr) return E_POINTER;
        *classId = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR fileName, DWORD) override {
        if (fileName == nullptr || *fileName == 0) return E_INVALIDARG;
        // Read through the file functions, so the link file is found inside the drive only.
        std::string bytes;
        if (!readWindowsFile(fileName, bytes)) return HRESULT_FROM_WIN32(GetLastError());
        // Decoding goes into a separate value, so a damaged file leaves link_, file_ and dirty_ as
        // they were.
        const auto link = decodeShellLink(bytes);
        if (!link) return E_FAIL;
        link_ = *link;
        file_ = fileName;
        dirty_ = false;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override {
        // A null name means "save to the current file". If nothing has been loaded or remembered
        // yet, file_ is empty and the call is refused.
        const std::u16string name = fileName != nullptr ? std::u16string(fileName) : file_;
        if (name.empty()) return E_INVALIDARG;
        // Works on a copy, so the attributes and size found below go into the file but not into
        // link_.
        ShellLinkData data = link_;
        // The header carries the target's attributes and size, as the shell found them.
        struct stat st {};
        // If the target is empty, does not map to a drive path or cannot be examined, the values
        // from the last loaded link are written. A missing target therefore does not stop the
        // save.
        if (const auto target = data.target.empty() ? std::nullopt : drivePath(data.target); target && statBelow(*target, st)) {
            data.fileAttributes = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
            data.fileSize = static_cast<uint32_t>(st.st_size);
        }
        if (!writeWindowsFile(name, encodeShellLink(data))) {
            // Read at once, before another call can replace it. Callers see only two outcomes:
            // path not found is passed on, and every other error becomes access denied.
            const DWORD error = GetLastError();
            return HRESULT_FROM_WIN32(error == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        }
        // Saving under a given name without remember writes a copy: the object keeps its current
        // file and its dirty state.
        if (remember || fileName == nullptr) {
            file_ = name;
            dirty_ = false;
        }
        return S_OK;
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    // The caller owns the returned string and frees it with CoTaskMemFree. With no current file it
    // still gets an allocated empty string, together with S_FALSE.
    HRESULT GetCurFile(LPOLESTR* fileName) override {
        if (fileName == nullptr) return E_POINTER;
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((file_.size() + 1) * sizeof(WCHAR)));
        if (copy == nullptr) return E_OUTOFMEMORY;
        std::memcpy(copy, file_.c_str(), (file_.size() + 1) * sizeof(WCHAR));
        *fileName = copy;
        return file_.empty() ? S_FALSE : S_OK;
    }

private:
    // Private, so that outside code cannot delete the object or put it on the stack; Release is
    // the way out.
    ~ShellLink() = default;

    HRESULT get(const std::u16string& text, LPWSTR buffer, int size) {
        if (buffer == nullptr || size <= 0) return E_INVALIDARG;
        copyOut(text, buffer, size);
        return S_OK;
    }
    HRESULT set(std::u16string& field, LPCWSTR text) {
        field = text != nullptr ? text : u"";
        dirty_ = true;
        return S_OK;
    }

    // Starts at zero; createShellLink takes the first reference.
    std::atomic<ULONG> references_{0};
    ShellLinkData link_;
    // Name from the last successful Load or remembered Save, empty until then.
    std::u16string file_;
    bool dirty_ = false;
};

}  // namespace

HRESULT createShellLink(REFIID iid, void** object) {
    auto* link = new ShellLink;
    // Holds a reference of its own during the query. On success the count goes 1, 2, 1 and the
    // caller keeps the last one; if the interface is unknown it goes 1, 0 and Release deletes the
    // object.
    link->AddRef();
    const HRESULT result = static_cast<IShellLinkW*>(link)->QueryInterface(iid, object);
    static_cast<IShellLinkW*>(link)->Release();
    return result;
}

}  // namespace wsi
