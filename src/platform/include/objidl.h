// Streams of the component object model: IStream over a global memory block.
#pragma once

#include "objbase.h"

extern const IID IID_ISequentialStream;
extern const IID IID_IStream;

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#ifndef STG_E_INVALIDFUNCTION
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#endif
#ifndef STG_E_MEDIUMFULL
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
#endif

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

struct ISequentialStream : public IUnknown {
    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) = 0;
    STDMETHOD(Write)(const void* buffer, ULONG size, ULONG* written) = 0;
};

// The operations the system uses; the others of a full stream are not offered.
struct IStream : public ISequentialStream {
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
    STDMETHOD(SetSize)(ULARGE_INTEGER size) = 0;
};
typedef IStream* LPSTREAM;

// A stream over a global memory block (a new one when global is null); with
// deleteOnRelease the block is freed with the stream.
HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, LPSTREAM* stream);
