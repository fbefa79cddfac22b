// The small COM of the stand-in: apartments per thread, task memory, and in-process
// creation of the one class the system creates, the shell link.
#pragma once

#include "guiddef.h"
#include "winerror.h"
#include "wsi/types.h"

#define STDMETHODCALLTYPE
// Builds the base of the COM interfaces: pure virtual methods, reference counting through
// IUnknown, and task memory for blocks that pass between caller and object. A thread initialises
// COM, creates an object by class and interface id, calls Release on each interface it obtained,
// and only then uninitialises.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

typedef enum tagCOINIT {
    // Zero, so a bit test cannot find it; the multithreaded choice is the absence of
    // COINIT_APARTMENTTHREADED.
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)

extern const IID IID_IUnknown;
extern const IID IID_IMalloc;
extern const IID IID_IPersist;
extern const IID IID_IPersistFile;

struct IUnknown {
    // A successful call hands out a counted reference, which the caller gives back with Release.
    STDMETHOD(QueryInterface)(REFIID iid, void** object) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;

protected:
    // Protected and not virtual: deleting through an interface pointer does not compile, which
    // leaves Release to end the object, and no destructor entry joins the virtual table.
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IMalloc : public IUnknown {
    STDMETHOD_(void*, Alloc)(SIZE_T size) = 0;
    STDMETHOD_(void*, Realloc)(void* block, SIZE_T size) = 0;
    STDMETHOD_(void, Free)(void* block) = 0;
    STDMETHOD_(SIZE_T, GetSize)(void* block) = 0;
    STDMETHOD_(int, DidAlloc)(void* block) = 0;
    STDMETHOD_(void, HeapMinimize)() = 0;

protected:
    ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

struct IPersist : public IUnknown {
    STDMETHOD(GetClassID)(CLSID* classId) = 0;

protected:
    ~IPersist() = default;
};

// Also zero; the access mode must be compared as a value, since masking with STGM_READ gives 0 for
// every mode.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L

struct IPersistFile : public IPersist {
    STDMETHOD(IsDirty)() = 0;
    STDMETHOD(Load)(LPCOLESTR fileName, DWORD mode) = 0;
    STDMETHOD(Save)(LPCOLESTR fileName, BOOL remember) = 0;
    STDMETHOD(SaveCompleted)(LPCOLESTR fileName) = 0;
    // The returned name is task memory that the caller frees with CoTaskMemFree.
    STDMETHOD(GetCurFile)(LPOLESTR* fileName) = 0;

protected:
    ~IPersistFile() = default;
};

// COINIT_APARTMENTTHREADED; S_FALSE when the thread was initialised already.
HRESULT CoInitialize(LPVOID reserved);
// Each successful call, S_FALSE included, needs its own CoUninitialize on the same thread.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);
