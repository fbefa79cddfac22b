// Module loading: built-in virtual modules for the system DLLs, dlopen for real libraries,
// reference counts, and the program's own module.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/module_api.h"
#include "wsi/modules.h"
#include "wsi/path.h"
#include "wsi/sysinfo_api.h"

namespace wsi {

namespace {

// One table entry for either kind of module. A virtual one carries its exports in the two maps and
// has a null library; a real one leaves both maps empty and has its names looked up through dlsym.
struct Module {
    std::u16string name;       // upper-cased base name, as modules are found
    std::u16string path;       // Windows path of the file
    std::map<std::string, FARPROC> byName;
    std::map<WORD, FARPROC> byOrdinal;
    void* library = nullptr;   // dlopen handle of a real library
    // Set to 1 by the loading code before the entry goes into the table, so a present entry with 0
    // does not arise from loading.
    int references = 0;
    bool permanent = false;    // loaded in every process; never unloaded
};

struct ModuleTable {
    // Guards every field below. It is not recursive, and the helpers taking a ModuleTable& do not
    // lock, so their callers must already hold it.
    std::mutex lock;
    std::map<uintptr_t, Module> modules;  // by handle value
    // Only grows, so a freed module's handle value is not given out again by later loads.
    uintptr_t next = 0x10000000;
    std::map<std::u16string, VirtualModule> builtIns;  // by upper-cased base name
};

// Allocated on first use and never destroyed, so calls made from static destructors during exit
// still find a live table.
ModuleTable& table() {
    static ModuleTable* t = new ModuleTable;
    return *t;
}

// The program's own module handle.
HMODULE exeHandle() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000)); }

// Produces the key for all name lookups: "C:\Tools\foo" becomes "FOO.DLL", and "foo.drv" becomes
// "FOO.DRV". The folder is cut first, so a dot in a folder name does not count as an extension.
std::u16string baseName(std::u16string_view path) {
    const size_t cut = path.find_last_of(u"\\/");
    std::u16string name(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
    // A name without an extension means a ".dll", as LoadLibrary reads it.
    if (name.find(u'.') == std::u16string::npos) name += u".dll";
    return foldCase(name);
}

// The pointer stays valid while the lock is held and the entry is not erased, since std::map nodes
// do not move when others are added.
Module* findByName(ModuleTable& t, const std::u16string& upper) {
    for (auto& [handle, module] : t.modules)
        if (module.name == upper) return &module;
    return nullptr;
}

// Compares addresses, not contents, so the argument must point into the table itself and not at a
// copy.
HMODULE handleOf(ModuleTable& t, const Module* wanted) {
    for (auto& [handle, module] : t.modules)
        if (&module == wanted) return reinterpret_cast<HMODULE>(handle);
    return nullptr;
}

// Handles step by 0x10000: the first module gets 0x10000000, the second 0x10010000. The program's
// handle 0x00400000 lies below that range and so never matches an entry.
HMODULE addModule(ModuleTable& t, Module module) {
    const uintptr_t handle = t.next;
    t.next += 0x10000;
    t.modules.emplace(handle, std::move(module));
    return reinterpret_cast<HMODULE>(handle);
}

// The export maps are copied, so registering a replacement later leaves modules already loaded as
// they were. The reference count is left at 0 for the caller to set.
Module fromVirtual(const VirtualModule& v) {
    Module m;
    m.name = baseName(v.fileName);
    m.path = u"C:\\Windows\\System32\\" + v.fileName;
    m.byName = v.byName;
    m.byOrdinal = v.byOrdinal;
    m.permanent = v.alwaysLoaded;
    return m;
}

void ensureBuiltIns(ModuleTable& t) {
    // A filled list doubles as the "already done" mark, so nothing may be put into builtIns before
    // this function has run.
    if (!t.builtIns.empty()) return;
    for (const VirtualModule& v : systemModules()) t.builtIns.emplace(baseName(v.fileName), v);
    // Modules every process has loaded from its start.
    for (auto& [name, v] : t.builtIns)
        if (v.alwaysLoaded && findByName(t, name) == nullptr) {
            Module m = fromVirtual(v);
            m.references = 1;
            addModule(t, std::move(m));
        }
}

// Whether machine.ini says the module lacks the export (its "missingExports" list).
bool exportMissing(const std::u16string& module, const char* procName) {
    const std::string list = machine().get("modules", "missingExports");
    // Both sides are brought to one form: the entry " kernel32!Foo " is trimmed and becomes
    // "KERNEL32.DLL!Foo", which matches module "KERNEL32.DLL" with procName "Foo".
    const std::string wanted = toUtf8(module) + "!" + procName;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        // For an all-blank entry this erases everything; the next trim then gets npos + 1, which
        // is 0, and is harmless on the empty string.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        const size_t bang = entry.find('!');
        // Module names are found case-insensitively, function names are exact.
        if (bang != std::string::npos &&
            toUtf8(baseName(toUtf16(entry.substr(0, bang)))) + entry.substr(bang) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

std::string exePath() {
    char buffer[4096];
    // readlink does not terminate its result, so one byte is held back for the null written below.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = 0;
    return buffer;
}

}  // namespace

void registerVirtualModule(const VirtualModule& module) {
    ModuleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Must come before the insertion: with one entry already present, the system modules would
    // never be added. The assignment then replaces a system module of the same name.
    ensureBuiltIns(t);
    t.builtIns[baseName(module.fileName)] = module;
}

// Runs with the table lock held when called from LoadLibraryExW or GetModuleHandleW, so it must
// not take that lock itself.
std::u16string programPath() {
    const std::string host = exePath();
    const std::u16string mapped = windowsPath(host);
    if (!mapped.empty() && mapped[0] != u'/') return mapped;
    // Outside the machine: the path the test or the caller gave the program, else a folder
    // of its own inside the machine, so that what it writes beside itself stays there.
    if (const auto given = controlVariable("WSI_EXE_PATH"); given && !given->empty())
        return fullWindowsPath(toUtf16(*given));
    const std::u16string name = toUtf16(std::filesystem::path(host).filename().string());
    const std::u16string folder = u"C:\\Program Files\\" + (name.empty() ? std::u16string(u"Program") : name);
    makeFolders(folder);
    return folder + u"\\" + name;
}

}  // namespace wsi

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
    (void)reserved;
    (void)flags;
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = wsi::table();
    std::lock_guard<std::mutex> guard(t.lock);
    wsi::ensureBuiltIns(t);
    const std::u16string name = wsi::baseName(fileName);
    // Only the base name is compared: once "foo.dll" is loaded, "D:\other\foo.dll" returns the
    // same handle and raises its count.
    if (wsi::Module* loaded = wsi::findByName(t, name)) {
        ++loaded->references;
        return wsi::handleOf(t, loaded);
    }
    std::u16string_view given(fileName);
    const bool hasFolder = given.find_first_of(u"\\/") != std::u16string_view::npos;
    auto builtIn = t.builtIns.find(name);
    // A path with a folder skips the built-ins and goes to disk, unless a module of that name is
    // already loaded.
    if (builtIn != t.builtIns.end() && !hasFolder) {
        wsi::Module m = wsi::fromVirtual(builtIn->second);
        m.references = 1;
        return wsi::addModule(t, std::move(m));
    }
    // A real library: the file itself, or the host library its stub names. Without a
    // folder the program's folder is searched first, then the system folder.
    std::u16string windows = given.data();
    if (!hasFolder) {
        std::u16string folder = wsi::programPath();
        // The + 1 keeps the trailing separator, so the file name can be appended directly.
        folder = folder.substr(0, folder.find_last_of(u"\\/") + 1);
        windows = folder + std::u16string(given);
        if (::access(wsi::hostPath(windows).c_str(), F_OK) != 0) windows = u"C:\\Windows\\System32\\" + std::u16string(given);
    }
    const std::string host = wsi::hostPath(windows);
    std::string target = host;
    {
        // The scope closes the file before dlopen opens it again.
        std::ifstream in(host, std::ios::binary);
        if (!in) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        std::string first;
        std::getline(in, first);
        const std::string marker = "wsi-dll:";
        // A stub's first line "wsi-dll: libfoo.so" yields the target "libfoo.so", which, having no
        // slash, dlopen looks for on the host's library search path. Without the marker the target
        // stays the file itself.
        if (first.rfind(marker, 0) == 0) {
            target = first.substr(marker.size());
            target.erase(0, target.find_first_not_of(" \t"));
            while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) target.pop_back();
        }
    }
    // RTLD_NOW makes unresolved symbols fail here rather than at a first call. RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded later.
    void* library = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Reached only after dlopen succeeds, so a failed load leaves no entry behind.
    wsi::Module m;
    m.name = name;
    m.path = wsi::fullWindowsPath(windows);
    m.library = library;
    m.references = 1;
    return wsi::addModule(t, std::move(m));
}

// Does not raise the reference count, so the result needs no FreeLibrary.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) return wsi::exeHandle();
    auto& t = wsi::table();
    std::lock_guard<std::mutex> guard(t.lock);
    wsi::ensureBuiltIns(t);
    const std::u16string name = wsi::baseName(moduleName);
    if (wsi::Module* loaded = wsi::findByName(t, name)) return wsi::handleOf(t, loaded);
    // The same folding applies to both sides: a program file "app" becomes "APP.DLL", and so does
    // a request for "app", so they still match.
    const std::u16string program = wsi::baseName(wsi::programPath());
    if (name == program) return wsi::exeHandle();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
    if (module == nullptr || (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = GetModuleHandleW(moduleName);
    if (*module == nullptr) return FALSE;
    // GetModuleHandleW has released the lock by now, so taking it here does not deadlock. A null
    // name means the program, which has no count.
    if ((flags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_PIN)) == 0 && moduleName != nullptr) {
        auto& t = wsi::table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.modules.find(reinterpret_cast<uintptr_t>(*module));
        // The program asked for by its own name also has no entry, hence the check.
        if (it != t.modules.end()) ++it->second.references;
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    auto& t = wsi::table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
    if (it == t.modules.end()) {
        SetLastError(module == wsi::exeHandle() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    wsi::Module& m = it->second;
    FARPROC found = nullptr;
    // Must be tested first: a value below 0x10000 is an ordinal and not a pointer, so reading it
    // as a string would crash. The missingExports list does not affect ordinals.
    if (IS_INTRESOURCE(procName)) {
        auto o = m.byOrdinal.find(static_cast<WORD>(reinterpret_cast<uintptr_t>(procName)));
        if (o != m.byOrdinal.end()) found = o->second;
    } else if (m.library != nullptr) {
        found = reinterpret_cast<FARPROC>(::dlsym(m.library, procName));
    } else {
        auto n = m.byName.find(procName);
        if (n != m.byName.end() && !wsi::exportMissing(m.name, procName)) found = n->second;
    }
    if (found == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return found;
}

BOOL FreeLibrary(HMODULE module) {
    auto& t = wsi::table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
    if (it == t.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    wsi::Module& m = it->second;
    // Succeeds without touching the count, so extra calls cannot unload such a module.
    if (m.permanent) return TRUE;
    // Two loads give a count of 2; the first free leaves 1, the second unloads. One dlclose is
    // enough because repeated loads return early without another dlopen.
    if (--m.references <= 0) {
        if (m.library != nullptr) ::dlclose(m.library);
        // Ends the life of m, so the library handle has to be used before this.
        t.modules.erase(it);
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::u16string path;
    if (module == nullptr || module == wsi::exeHandle()) {
        path = wsi::programPath();
    } else {
        auto& t = wsi::table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
        if (it == t.modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // Copied while the lock is held, so the text outlives the entry if another thread frees
        // the module.
        path = it->second.path;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The size includes the terminating null. For the 8-character "C:\a.dll", a size of 9 fits and
    // returns 8; a size of 8 stores "C:\a.dl" and also returns 8, so only the last error tells the
    // two apart.
    if (path.size() + 1 > size) {
        std::memcpy(fileName, path.data(), (size - 1) * sizeof(WCHAR));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
