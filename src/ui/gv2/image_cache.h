// Image strips shared between controls: a Windows image list built from a bitmap resource,
// or a GDI+ bitmap built from a PNG resource. Each strip is loaded once per key (resource
// name plus the numbers that shape it) and lives while a handle shares it. GDI+ must be
// running in the process when a PNG strip is loaded or drawn.
#pragma once

#include <afxcmn.h>
#include <gdiplus.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Object.h"
#include "ui/gr1/tstring.h"
#include "ui/gr1/win32.h"

namespace Morv::gv2 {

// A GDI+ bitmap with its size; the memory stream it was decoded from goes with it.
class smart_bitmap : private gr1::noncopyable {
public:
    smart_bitmap() = default;
    ~smart_bitmap();
    // Type 0 loads a bitmap resource through GDI+; any other type decodes the bytes of the
    // resource of that type (PNG) from the module (the program's own when null).
    bool load_resource(const char16_t* name, const char16_t* type, HMODULE module);
    void reset();

    Gdiplus::Bitmap* bitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;

private:
    IStream* m_stream = nullptr;
};

// Draws with an opacity (255 full): below full through an identity colour matrix whose
// alpha factor is alpha / 255.
Gdiplus::Status drawImageWithAlpha(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& destination,
                                   const Gdiplus::Rect& source, uint8_t alpha);

// Zeroes and initialises the section without debug information; a spin count of 0 is
// applied after initialising with 4000.
BOOL initializeCriticalSection(CRITICAL_SECTION* section, DWORD spinCount, DWORD flags);

// The module whose bitmap resources the strips come from: the framework's resource module,
// else the program's own.
HMODULE resource_module();

// The 32-bit mixing step of the cache keys.
uint32_t hash_combine32(uint32_t seed, uint32_t value);

class shared_image_list {
public:
    class ID : public Morv::Q7Object {
    public:
        ~ID() override = default;
        bool operator==(const ID& other) const;
        uint32_t compute_hash() const;
        uint32_t hash() const override { return m_hash; }

        gr1::tstring name;
        int32_t width = 0;
        int32_t height = 0;
        int32_t count = 0;
        uint32_t flags = 0;
        COLORREF mask_color = 0;
        uint32_t m_hash = 0;
    };

    shared_image_list() = default;
    ~shared_image_list();
    shared_image_list(const shared_image_list&) = delete;
    shared_image_list& operator=(const shared_image_list&) = delete;

    // A size below 1 is taken from the bitmap (its width divided by the count).
    bool load(const char16_t* name, SIZE size, int32_t count, uint32_t flags, COLORREF maskColor);
    void release();
    // The number of strips the process-wide cache holds.
    static size_t cached_count();

    ID id;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<CImageList> list;
};

class shared_png_list {
public:
    class ID : public Morv::Q7Object {
    public:
        ~ID() override = default;
        bool operator==(const ID& other) const;
        uint32_t compute_hash() const;
        uint32_t hash() const override { return m_hash; }

        gr1::tstring name;
        int32_t width = 0;
        int32_t height = 0;
        int32_t count = 0;
        uint32_t m_hash = 0;
    };

    shared_png_list() = default;
    ~shared_png_list();
    shared_png_list(const shared_png_list&) = delete;
    shared_png_list& operator=(const shared_png_list&) = delete;

    bool load(const char16_t* name, SIZE size, int32_t count);
    void release();
    // Draws image `index` at the position; false for an index outside the strip or when GDI+
    // reports a failure.
    bool draw(HDC dc, int32_t index, POINT position, uint8_t alpha) const;
    static size_t cached_count();

    ID id;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<smart_bitmap> bitmap;
};

}  // namespace Morv::gv2
