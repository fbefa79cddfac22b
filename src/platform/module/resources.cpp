// Resources of the program's module, as the resource compiler step embedded them.
#include "wsi/resources.h"

#include <mutex>
#include <string>
#include <vector>

#include "wsi/base_api.h"
#include "wsi/module_api.h"
#include "wsi/path.h"

namespace {

// Keeps one list of embedded resources for the process and answers the Win32 resource calls from
// it. ResourceRegistration appends pointers to the list, and FindResourceExW scans it under the
// same mutex and returns the matching record's own address as the HRSRC. LoadResource passes that
// address on as the HGLOBAL, and LockResource and SizeofResource cast it back to read data and
// size. The mutex and the list are function-local statics, so a registration that runs during
// static initialization finds them constructed.
std::mutex& resourceLock() {
    static std::mutex m;
    return m;
}

std::vector<const wsi::EmbeddedResource*>& programResources() {
    static std::vector<const wsi::EmbeddedResource*> list;
    return list;
}

// An identifier as a caller passes it: MAKEINTRESOURCE ordinals, "#123", or a name
// compared without regard to case.
bool matches(LPCWSTR wanted, uint16_t ordinal, const char16_t* name) {
    // The pointer value itself is the number here, so it must not be read as text. A resource that
    // has a name is not found by ordinal.
    if (IS_INTRESOURCE(wanted)) return name == nullptr && ordinal == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
    std::u16string_view text(wanted);
    if (!text.empty() && text[0] == u'#') {
        uint32_t value = 0;
        for (char16_t c : text.substr(1)) {
            if (c < u'0' || c > u'9') return false;
            // For "#123" value runs 1, 12, 123. A character other than a digit ends in no match;
            // the text is not retried as a name.
            value = value * 10 + (c - u'0');
        }
        return name == nullptr && ordinal == value;
    }
    return name != nullptr && wsi::equalNoCase(text, name);
}

bool isProgram(HMODULE module) { return module == nullptr || module == GetModuleHandleW(nullptr); }

}  // namespace

namespace wsi {

ResourceRegistration::ResourceRegistration(const EmbeddedResource* resources, size_t count) {
    std::lock_guard<std::mutex> guard(resourceLock());
    // The list keeps addresses, not copies, so the array must outlive every lookup and every
    // handle made from it.
    for (size_t i = 0; i < count; ++i) programResources().push_back(&resources[i]);
}

}  // namespace wsi

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    (void)language;  // one language is embedded
    if (type == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!isProgram(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(resourceLock());
    // Remembers whether some record had the type, which decides between the two not-found errors
    // at the end.
    bool typeFound = false;
    for (const wsi::EmbeddedResource* r : programResources()) {
        if (!matches(type, r->typeOrdinal, r->typeName)) continue;
        typeFound = true;
        if (matches(name, r->nameOrdinal, r->name))
            return reinterpret_cast<HRSRC>(const_cast<wsi::EmbeddedResource*>(r));
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceExW(module, type, name, 0); }

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    (void)module;
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL resourceData) {
    if (resourceData == nullptr) return nullptr;
    return const_cast<unsigned char*>(reinterpret_cast<const wsi::EmbeddedResource*>(resourceData)->data);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    (void)module;
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<const wsi::EmbeddedResource*>(resource)->size);
}

BOOL FreeResource(HGLOBAL resourceData) {
    (void)resourceData;
    return FALSE;
}
