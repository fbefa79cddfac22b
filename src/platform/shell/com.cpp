// COM apartments per thread, task memory, and the shell link class.
#include <atomic>
#include <cstdlib>
#include <memory>

#include "objbase.h"
#include "shobjidl.h"

// Gives each thread its COM apartment as a count and a model, creates the one class known here,
// the shell link, and serves task memory from the C heap. The apartment is thread-local, so
// CoCreateInstance works only on a thread that has itself initialized COM and not yet balanced it
// with CoUninitialize.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace wsi {
// Made by shell_link.cpp.
HRESULT createShellLink(REFIID iid, void** object);
}  // namespace wsi

namespace {

struct Apartment {
    int count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment apartment;

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
    // Only the apartment bit decides the model; other flags are ignored.
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (apartment.count > 0) {
        if (apartment.model != model) return RPC_E_CHANGED_MODE;
        ++apartment.count;
        // S_FALSE is still a success and was counted, so it needs its own CoUninitialize. The
        // refused model change above was not counted.
        return S_FALSE;
    }
    apartment.model = model;
    apartment.count = 1;
    return S_OK;
}

void CoUninitialize() {
    if (apartment.count > 0) --apartment.count;
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (apartment.count == 0) return CO_E_NOTINITIALIZED;
    if (classId != CLSID_ShellLink || (context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return wsi::createShellLink(iid, object);
}

// malloc(0) may return null, which a caller would take for lack of memory, so one byte is asked
// for instead.
LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) { return std::realloc(block, size == 0 ? 1 : size); }
void CoTaskMemFree(LPVOID block) { std::free(block); }
