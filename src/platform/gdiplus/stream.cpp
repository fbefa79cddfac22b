// IStream over a global memory block.
#include <atomic>
#include <cstring>

#include "objidl.h"
#include "windows.h"

// Presents a global memory block as a read-only COM stream. CreateStreamOnHGlobal wraps the
// caller's block, or a new empty one, in an object whose reference count starts at one, so the
// caller owes it one Release. Read and Seek share one position and ask for the block's size when
// they need it, while Write and SetSize refuse.
const IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

class GlobalStream : public IStream {
public:
    GlobalStream(HGLOBAL global, bool owns) : global_(global), owns_(owns) {}
    virtual ~GlobalStream() {
        // A block the stream does not own must stay valid until the last Release, and its holder
        // frees it afterwards.
        if (owns_) GlobalFree(global_);
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        // The count is kept in a local because the object may be gone when the result is returned.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) override {
        const SIZE_T total = GlobalSize(global_);
        // The end test comes first because the unsigned subtraction would wrap. With 100 bytes,
        // position 90 and size 20, n is 10 and the answer is S_FALSE.
        const SIZE_T n = position_ >= total ? 0 : std::min<SIZE_T>(size, total - position_);
        if (n > 0) {
            const auto* data = static_cast<const uint8_t*>(GlobalLock(global_));
            std::memcpy(buffer, data + position_, n);
            GlobalUnlock(global_);
        }
        position_ += n;
        if (read != nullptr) *read = static_cast<ULONG>(n);
        return n < size ? S_FALSE : S_OK;
    }
    STDMETHOD(Write)(const void*, ULONG, ULONG* written) override {
        // The system only reads these streams.
        if (written != nullptr) *written = 0;
        return STG_E_MEDIUMFULL;
    }
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        int64_t base = 0;
        if (origin == STREAM_SEEK_CUR) base = static_cast<int64_t>(position_);
        else if (origin == STREAM_SEEK_END) base = static_cast<int64_t>(GlobalSize(global_));
        else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
        const int64_t next = base + move.QuadPart;
        // Only a negative target is refused, before position_ changes. A target past the end is
        // accepted, and Read then gives 0 bytes.
        if (next < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<SIZE_T>(next);
        if (position != nullptr) position->QuadPart = position_;
        return S_OK;
    }
    STDMETHOD(SetSize)(ULARGE_INTEGER) override { return STG_E_MEDIUMFULL; }

private:
    HGLOBAL global_;
    bool owns_;
    std::atomic<ULONG> refs_{1};
    SIZE_T position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, LPSTREAM* stream) {
    if (stream == nullptr) return E_INVALIDARG;
    if (global == nullptr) {
        global = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (global == nullptr) return E_OUTOFMEMORY;
        // Nobody else knows the handle of a block made here, so the stream must own it.
        deleteOnRelease = TRUE;
    }
    *stream = new GlobalStream(global, deleteOnRelease != FALSE);
    return S_OK;
}
