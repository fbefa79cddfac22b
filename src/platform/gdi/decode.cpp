// Module resources as bytes, and the image decoders: device-independent bitmaps, and PNG
// through the system's libpng (loaded when first needed, so that programs without images
// do not depend on it).
#include <dlfcn.h>
#include <png.h>

#include <cstring>
#include <mutex>

#include "gdi_model.h"
#include "wsi/module_api.h"

namespace wsi::gdi {

// Turns module resources and image files into plain data that the drawing code can use. Both
// decoders check sizes before touching pixel data and return null on input they do not accept; on
// success they give a Pixels with the top row first and each pixel as 0x00RRGGBB. PNG work goes
// through a table of libpng functions that is filled once per process and shared by reading and
// writing. If the library cannot be loaded, PNG calls fail while bitmaps still decode.
std::vector<uint8_t> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, bool* found) {
    // Cleared before the early returns, so that a caller can tell a missing resource from one that
    // exists with zero bytes: both give an empty vector.
    if (found != nullptr) *found = false;
    HRSRC res = FindResourceW(module, name, type);
    if (res == nullptr) return {};
    HGLOBAL handle = LoadResource(module, res);
    const void* data = handle != nullptr ? LockResource(handle) : nullptr;
    const DWORD size = SizeofResource(module, res);
    if (data == nullptr) return {};
    if (found != nullptr) *found = true;
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

std::shared_ptr<Pixels> decodeDib(const uint8_t* data, size_t size, bool fileHeader) {
    size_t offset = 0, pixelsAt = 0;
    if (fileHeader) {
        if (size < 14 || data[0] != 'B' || data[1] != 'M') return nullptr;
        uint32_t at;
        std::memcpy(&at, data + 10, 4);
        // The file header gives the pixel position itself, so a gap between palette and pixels is
        // allowed here. Without that header the position is worked out further down.
        pixelsAt = at;
        offset = 14;
    }
    if (size < offset + sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data + offset, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 16384 ||
        std::abs(h.biHeight) > 16384 || h.biCompression != BI_RGB)
        return nullptr;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
    // Only depths up to 8 bits use a palette. A zero biClrUsed means the full set, so 4 bits give
    // 16 entries and 8 bits give 256.
    const size_t paletteCount = bits <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : (1u << bits)) : 0;
    const size_t paletteAt = offset + h.biSize;
    if (!fileHeader) pixelsAt = paletteAt + paletteCount * 4;
    const int width = h.biWidth, height = std::abs(h.biHeight);
    // Rows are padded to whole 4-byte units. A 24-bit row of 5 pixels needs 120 bits, and (120 +
    // 31) / 32 * 4 makes it 16 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // The pixel loop has no bounds checks of its own and relies on this one for the palette and
    // the rows.
    if (paletteAt + paletteCount * 4 > size || pixelsAt + stride * height > size) return nullptr;
    auto p = std::make_shared<Pixels>();
    p->width = width;
    p->height = height;
    p->data.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // A positive height means the rows are stored bottom first: with 10 rows, output row 0
        // reads stored row 9. A negative height keeps the stored order.
        const uint8_t* row = data + pixelsAt + stride * (h.biHeight > 0 ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            uint32_t v = 0;
            if (bits >= 24) {
                const uint8_t* px = row + x * (bits / 8);
                v = (px[2] << 16) | (px[1] << 8) | px[0];
            } else {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 reads byte 1
                // shifted by 4, and x = 3 reads the same byte unshifted.
                const int index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
                // An index past a short palette leaves the pixel black instead of reading beyond
                // the entries.
                if (static_cast<size_t>(index) < paletteCount) {
                    const uint8_t* q = data + paletteAt + index * 4;
                    v = (q[2] << 16) | (q[1] << 8) | q[0];
                }
            }
            p->row(y)[x] = v;
        }
    }
    return p;
}

namespace {

struct PngApi {
    int (*begin)(png_imagep, png_const_voidp, size_t) = nullptr;
    int (*finish)(png_imagep, png_const_colorp, void*, png_int_32, void*) = nullptr;
    void (*free)(png_imagep) = nullptr;
    int (*writeFile)(png_imagep, const char*, int, const void*, png_int_32, const void*) = nullptr;
};

// A failed load is remembered and not tried again. The library stays open because the table points
// into it. Only the three reading functions are required; a missing writeFile disables encodePng
// alone.
const PngApi* pngApi() {
    static PngApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return;
        api.begin = reinterpret_cast<decltype(api.begin)>(dlsym(lib, "png_image_begin_read_from_memory"));
        api.finish = reinterpret_cast<decltype(api.finish)>(dlsym(lib, "png_image_finish_read"));
        api.free = reinterpret_cast<decltype(api.free)>(dlsym(lib, "png_image_free"));
        api.writeFile = reinterpret_cast<decltype(api.writeFile)>(dlsym(lib, "png_image_write_to_file"));
    });
    return api.begin != nullptr && api.finish != nullptr && api.free != nullptr ? &api : nullptr;
}

}  // namespace

std::shared_ptr<Pixels> decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>* alpha) {
    const PngApi* api = pngApi();
    if (api == nullptr || data == nullptr || size < 8) return nullptr;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!api->begin(&image, data, size)) {
        api->free(&image);
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        api->free(&image);
        return nullptr;
    }
    // Set after begin, which fills in the file's own format, and before PNG_IMAGE_SIZE, whose
    // result depends on it. The size limit above keeps this buffer to at most 1 GiB.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!api->finish(&image, nullptr, buffer.data(), 0, nullptr)) {
        api->free(&image);
        return nullptr;
    }
    auto p = std::make_shared<Pixels>();
    p->width = static_cast<int>(image.width);
    p->height = static_cast<int>(image.height);
    p->data.resize(static_cast<size_t>(p->width) * p->height);
    if (alpha != nullptr) alpha->resize(p->data.size());
    for (size_t i = 0; i < p->data.size(); ++i) {
        const uint8_t* px = buffer.data() + i * 4;
        p->data[i] = (px[2] << 16) | (px[1] << 8) | px[0];
        if (alpha != nullptr) (*alpha)[i] = px[3];
    }
    api->free(&image);
    return p;
}

bool encodePng(const Pixels& pixels, const std::string& file) {
    const PngApi* api = pngApi();
    if (api == nullptr || api->writeFile == nullptr || pixels.width <= 0 || pixels.height <= 0) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGB;
    // Sized from the pixel data, while libpng reads width * height * 3 bytes, so data must hold
    // exactly width * height entries.
    std::vector<uint8_t> rgb(pixels.data.size() * 3);
    for (size_t i = 0; i < pixels.data.size(); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(pixels.data[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels.data[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels.data[i]);
    }
    const bool ok = api->writeFile(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    api->free(&image);
    return ok;
}

}  // namespace wsi::gdi
