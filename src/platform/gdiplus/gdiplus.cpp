// GDI+ subset: start-up, font families over the machine's installed fonts or a private
// collection, bitmaps from resources and streams, and drawing with an opacity onto a device
// context.
#include "gdiplus.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "../gdi/gdi_model.h"
#include "wsi/gdiplus_startups.h"
#include "wsi/machine.h"
#include "wsi/path.h"

namespace Gdiplus {

namespace {

// Counts the startups not yet shut down, and is the shared state behind the whole API: creating
// and drawing calls fail with GdiplusNotInitialized while it is zero. Families, images, graphics
// and attributes are heap objects handed out as raw pointers, each owned by the caller until its
// matching delete or dispose call. Images from resources or streams are decoded to pixels plus
// alpha, then blended onto the target of a device context.
std::atomic<int> started{0};
// Only ever goes up, unlike started, so it still tells of startups that were since shut down.
std::atomic<unsigned> startupCount{0};

// The delete and dispose functions don't ask this, so objects can still be freed after the last
// shutdown.
bool running() { return started.load() > 0; }

}  // namespace

namespace DllExports {

// Holds its own copy of the name, so a family stays usable after the collection it came from is
// deleted.
struct GpFontFamily {
    std::u16string name;
};
struct GpFontCollection {
    std::vector<std::u16string> families;
};
struct ImageData {
    std::shared_ptr<wsi::gdi::Pixels> pixels;
    std::vector<uint8_t> alpha;  // 255 everywhere for images without transparency
};
// The DC is borrowed: GdipDeleteGraphics frees this struct and leaves the DC to its owner.
struct GpGraphics {
    HDC dc;
};
struct GpImageAttributes {
    bool hasMatrix = false;
    ColorMatrix matrix{};
};

}  // namespace DllExports

// The token is the count after the increment, so the first startup yields 1. It is never zero on
// success, which matters because GdiplusShutdown ignores a zero token.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    if (token == nullptr || input == nullptr) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    *token = static_cast<ULONG_PTR>(++started);
    ++startupCount;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    // Startups nest: after two of them, one shutdown leaves the API running. The token is tested
    // against zero only, not matched to a particular startup.
    if (token != 0 && started.load() > 0) --started;
}

namespace DllExports {

Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family) {
    if (!running()) return GdiplusNotInitialized;
    if (name == nullptr || family == nullptr) return InvalidParameter;
    *family = nullptr;
    std::u16string canonical;
    if (collection == nullptr) {
        if (!wsi::gdi::installedFace(name, &canonical)) return FontFamilyNotFound;
    } else {
        // A private collection is searched alone, with no fallback to the installed fonts. If a
        // name was added twice, the first entry wins.
        const auto found = std::find_if(collection->families.begin(), collection->families.end(),
                                        [name](const std::u16string& f) { return wsi::equalNoCase(f, name); });
        if (found == collection->families.end()) return FontFamilyNotFound;
        // Keeps the spelling stored in the collection rather than the one the caller asked with.
        canonical = *found;
    }
    *family = new GpFontFamily{canonical};
    return Ok;
}

Status GdipNewPrivateFontCollection(GpFontCollection** collection) {
    if (!running()) return GdiplusNotInitialized;
    if (collection == nullptr) return InvalidParameter;
    *collection = new GpFontCollection;
    return Ok;
}

// Takes the address of the caller's pointer and nulls it, so a repeated call gets InvalidParameter
// instead of deleting twice.
Status GdipDeletePrivateFontCollection(GpFontCollection** collection) {
    if (collection == nullptr || *collection == nullptr) return InvalidParameter;
    delete *collection;
    *collection = nullptr;
    return Ok;
}

Status GdipPrivateAddFontFile(GpFontCollection* collection, const WCHAR* fileName) {
    if (!running()) return GdiplusNotInitialized;
    if (collection == nullptr || fileName == nullptr) return InvalidParameter;
    HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileNotFound;
    std::string bytes;
    char chunk[256];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    // The whole content of the file is taken as the family name. Trailing blanks and control
    // characters are cut, so "Demo Sans" followed by a line break registers as "Demo Sans".
    std::u16string family = wsi::toUtf16(bytes);
    while (!family.empty() && family.back() <= u' ') family.pop_back();
    // An empty file, or one holding only blanks, names no family and is refused.
    if (family.empty()) return NotTrueTypeFont;
    collection->families.push_back(std::move(family));
    return Ok;
}

Status GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID) {
    if (!running()) return GdiplusNotInitialized;
    if (family == nullptr || name == nullptr) return InvalidParameter;
    // Leaves room for the terminator in the fixed buffer: with LF_FACESIZE at 32, a name of 40
    // characters is cut to 31.
    const size_t n = std::min<size_t>(family->name.size(), LF_FACESIZE - 1);
    std::copy_n(family->name.data(), n, name);
    name[n] = 0;
    return Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family) {
    if (family == nullptr) return InvalidParameter;
    delete family;
    return Ok;
}

namespace {

// Common end of all image loading. A null buffer means the decoder failed, and the output pointer
// is then left as the caller set it.
Status bitmapFrom(std::shared_ptr<wsi::gdi::Pixels> pixels, std::vector<uint8_t> alpha, GpBitmap** bitmap) {
    if (!pixels) return UnknownImageFormat;
    auto* b = new GpBitmap;
    // Drawing reads one alpha value per pixel, so images without any get a full opaque set: a 2 by
    // 2 bitmap gets four values of 255.
    if (alpha.empty()) alpha.assign(pixels->data.size(), 255);
    b->impl = new ImageData{std::move(pixels), std::move(alpha)};
    *bitmap = b;
    return Ok;
}

// The image in a block of bytes: PNG or a bitmap file.
Status decode(const std::vector<uint8_t>& bytes, GpBitmap** bitmap) {
    static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first so that memcmp doesn't read past a short block.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) {
        std::vector<uint8_t> alpha;
        auto pixels = wsi::gdi::decodePng(bytes.data(), bytes.size(), &alpha);
        return bitmapFrom(pixels, std::move(alpha), bitmap);
    }
    // Data that starts with BM carries a file header, hence the true passed to decodeDib.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return bitmapFrom(wsi::gdi::decodeDib(bytes.data(), bytes.size(), true), {}, bitmap);
    return UnknownImageFormat;
}

}  // namespace

Status GdipCreateBitmapFromResource(HINSTANCE instance, const WCHAR* name, GpBitmap** bitmap) {
    if (!running()) return GdiplusNotInitialized;
    if (name == nullptr || bitmap == nullptr) return InvalidParameter;
    *bitmap = nullptr;
    bool found = false;
    auto bytes = wsi::gdi::resourceBytes(instance, name, RT_BITMAP, &found);
    if (!found) return InvalidParameter;
    // RT_BITMAP resources are stored without the file header, hence false here. A missing resource
    // gives InvalidParameter, an undecodable one UnknownImageFormat.
    return bitmapFrom(wsi::gdi::decodeDib(bytes.data(), bytes.size(), false), {}, bitmap);
}

Status GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    if (!running()) return GdiplusNotInitialized;
    if (stream == nullptr || bitmap == nullptr) return InvalidParameter;
    *bitmap = nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    // Reads from the stream's current position to its end; 10000 bytes arrive as 4096, 4096 and
    // 1808.
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
        // Appended before the status is checked, because a stream may deliver its last short block
        // together with S_FALSE.
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (hr != S_OK || read == 0) break;
    }
    return decode(bytes, bitmap);
}

Status GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap) {
    return GdipCreateBitmapFromStream(stream, bitmap);
}

Status GdipGetImageWidth(GpImage* image, UINT* width) {
    if (image == nullptr || width == nullptr) return InvalidParameter;
    *width = static_cast<UINT>(static_cast<ImageData*>(image->impl)->pixels->width);
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
    if (image == nullptr || height == nullptr) return InvalidParameter;
    *height = static_cast<UINT>(static_cast<ImageData*>(image->impl)->pixels->height);
    return Ok;
}

Status GdipDisposeImage(GpImage* image) {
    if (image == nullptr) return InvalidParameter;
    // The cast back to ImageData lets delete run the right destructor, and it must come before the
    // object holding the pointer goes.
    delete static_cast<ImageData*>(image->impl);
    delete static_cast<GpBitmap*>(image);
    return Ok;
}

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    if (!running()) return GdiplusNotInitialized;
    // GetObjectType returns 0 for a handle that is no GDI object.
    if (dc == nullptr || graphics == nullptr || GetObjectType(dc) == 0) return InvalidParameter;
    *graphics = new GpGraphics{dc};
    return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
    if (graphics == nullptr) return InvalidParameter;
    delete graphics;
    return Ok;
}

Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth, INT dstHeight,
                              INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                              const GpImageAttributes* attributes, DrawImageAbort, void*) {
    if (!running()) return GdiplusNotInitialized;
    // Refusing sizes of zero or less also keeps the scaling divisions below from dividing by zero.
    if (graphics == nullptr || image == nullptr || srcUnit != UnitPixel || dstWidth <= 0 || dstHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0)
        return InvalidParameter;
    wsi::gdi::Pixels* target = wsi::gdi::targetOf(graphics->dc);
    if (target == nullptr) return Ok;  // a window DC: nothing to keep
    const ImageData& data = *static_cast<ImageData*>(image->impl);
    const auto& src = *data.pixels;
    // The colour matrix scales alpha by m[3][3]; the colours pass unchanged.
    const float alphaScale = attributes != nullptr && attributes->hasMatrix ? attributes->matrix.m[3][3] : 1.0f;
    for (int j = 0; j < dstHeight; ++j) {
        // Scales by picking the nearest source row at or before the exact position, without
        // smoothing. Shrinking 10 rows to 4 takes rows 0, 2, 5 and 7; columns work the same way.
        const int ty = dstY + j, sy = srcY + j * srcHeight / dstHeight;
        if (ty < 0 || ty >= target->height || sy < 0 || sy >= src.height) continue;
        for (int i = 0; i < dstWidth; ++i) {
            const int tx = dstX + i, sx = srcX + i * srcWidth / dstWidth;
            if (tx < 0 || tx >= target->width || sx < 0 || sx >= src.width) continue;
            const size_t k = static_cast<size_t>(sy) * src.width + sx;
            // A pixel alpha of 128 with a matrix factor of 0.5 gives about 0.25. The clamp is
            // needed since the matrix may hold factors above 1 or below 0.
            const float a = std::clamp(data.alpha[k] / 255.0f * alphaScale, 0.0f, 1.0f);
            const uint32_t s = src.data[k];
            uint32_t& d = target->row(ty)[tx];
            auto mix = [a](uint32_t from, uint32_t to) {
                // Source 200 over target 100 at a = 0.25 gives 50 + 75 = 125. With a between 0 and
                // 1 the result stays within a byte, so no channel spills into its neighbour when
                // they are packed.
                return static_cast<uint32_t>(std::lround(from * a + to * (1.0f - a)));
            };
            d = (mix((s >> 16) & 0xFF, (d >> 16) & 0xFF) << 16) | (mix((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8) |
                mix(s & 0xFF, d & 0xFF);
        }
    }
    return Ok;
}

Status GdipCreateImageAttributes(GpImageAttributes** attributes) {
    if (!running()) return GdiplusNotInitialized;
    if (attributes == nullptr) return InvalidParameter;
    *attributes = new GpImageAttributes;
    return Ok;
}

Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType, BOOL enable,
                                         const ColorMatrix* colorMatrix, const ColorMatrix*, ColorMatrixFlags) {
    if (attributes == nullptr || (enable && colorMatrix == nullptr)) return InvalidParameter;
    attributes->hasMatrix = enable != FALSE;
    // The matrix is copied, so the caller's may go away afterwards. Disabling leaves the old
    // values stored, but drawing ignores them while hasMatrix is false.
    if (enable) attributes->matrix = *colorMatrix;
    return Ok;
}

Status GdipDisposeImageAttributes(GpImageAttributes* attributes) {
    if (attributes == nullptr) return InvalidParameter;
    delete attributes;
    return Ok;
}

}  // namespace DllExports

}  // namespace Gdiplus

namespace wsi::gdiplus {

unsigned startups() { return Gdiplus::startupCount.load(); }

}  // namespace wsi::gdiplus
