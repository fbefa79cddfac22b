// GDI+ subset: start-up and shutdown, font families checked against the machine's installed
// fonts or found in a private collection of font files, bitmaps from resources and streams
// (PNG decoded by the system's libpng), drawing onto a device context with an opacity through
// a colour matrix.
#pragma once

#include "objidl.h"
#include "windows.h"

namespace Gdiplus {

// Results travel through this API as a Status: the flat Gdip functions below return one and hand
// objects back through out pointers, and the wrapper classes keep the handle and the last Status
// they got. Constructors cannot return a value, so a failed creation shows only as a null handle
// or in the stored Status. Each wrapper owns its handle, releases it in its destructor and cannot
// be copied, which keeps one handle from being released twice. Start-up comes before other calls,
// and wrappers must be gone before shutdown because their destructors still call into the library.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum ColorAdjustType { ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1 };
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0 };

// GDI+ multiplies the row (r, g, b, a, 1) by this matrix, so row 4 holds offsets and m[3][3]
// scales alpha. An identity matrix with m[3][3] = 0.5 turns alpha 200 into 100 and leaves the
// colours alone. There are no default values, so the caller must fill all 25 entries.
struct ColorMatrix {
    float m[5][5];
};

typedef void (*DebugEventProc)(int level, char* message);
// The member defaults make a default-constructed value a complete request for version 1 with no
// debug callback.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

// The token written here is what GdiplusShutdown takes, so the caller has to keep it for as long
// as GDI+ is in use.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

namespace DllExports {

struct GpFontCollection;
struct GpFontFamily;
// Images are opaque to callers; a bitmap is an image.
struct GpImage {
    void* impl = nullptr;
};
// Adds no fields to its base, so a bitmap pointer can be passed wherever the image functions take
// a GpImage.
struct GpBitmap : GpImage {};
struct GpGraphics;
struct GpImageAttributes;
// In GDI+ a TRUE result stops the drawing in progress. Graphics::DrawImage passes no callback.
typedef BOOL (*DrawImageAbort)(void* data);

// A null collection is the system's font collection (the machine's installed fonts).
Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
// A private collection holds the families of the font files added to it; the stand-in's font
// file holds its family name as text.
Status GdipNewPrivateFontCollection(GpFontCollection** collection);
Status GdipDeletePrivateFontCollection(GpFontCollection** collection);
Status GdipPrivateAddFontFile(GpFontCollection* collection, const WCHAR* fileName);
Status GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID language);
Status GdipDeleteFontFamily(GpFontFamily* family);

Status GdipCreateBitmapFromResource(HINSTANCE instance, const WCHAR* name, GpBitmap** bitmap);
Status GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
Status GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipDisposeImage(GpImage* image);

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
Status GdipDeleteGraphics(GpGraphics* graphics);
Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth,
                              INT dstHeight, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                              const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData);

Status GdipCreateImageAttributes(GpImageAttributes** attributes);
Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                         const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                                         ColorMatrixFlags flags);
Status GdipDisposeImageAttributes(GpImageAttributes* attributes);

}  // namespace DllExports

using namespace DllExports;

// Holds a size, not a right and bottom edge: Rect(10, 20, 30, 40) ends before x = 40 and y = 60.
class Rect {
public:
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    INT X = 0, Y = 0, Width = 0, Height = 0;
};

class FontFamily {
public:
    explicit FontFamily(const WCHAR* name, const void* collection = nullptr) {
        (void)collection;
        status_ = GdipCreateFontFamilyFromName(name, nullptr, &family_);
    }
    ~FontFamily() {
        // The handle is still null when the lookup failed, and then there is nothing to release.
        if (family_ != nullptr) GdipDeleteFontFamily(family_);
    }
    FontFamily(const FontFamily&) = delete;
    FontFamily& operator=(const FontFamily&) = delete;
    BOOL IsAvailable() const { return family_ != nullptr; }
    // The array bound is not enforced, since the parameter is really a pointer; the caller must
    // supply room for LF_FACESIZE units.
    Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const {
        return GdipGetFamilyName(family_, name, language);
    }
    Status GetLastStatus() const { return status_; }

private:
    GpFontFamily* family_ = nullptr;
    Status status_ = Ok;
};

class Image {
public:
    // Virtual so that deleting a Bitmap through an Image pointer runs the whole destructor chain
    // and releases the handle once.
    virtual ~Image() {
        if (image_ != nullptr) GdipDisposeImage(image_);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    UINT GetWidth() const {
        // Starts at zero so that a call that fails without writing a width yields 0 rather than an
        // indeterminate value.
        UINT w = 0;
        GdipGetImageWidth(image_, &w);
        return w;
    }
    UINT GetHeight() const {
        UINT h = 0;
        GdipGetImageHeight(image_, &h);
        return h;
    }
    Status GetLastStatus() const { return status_; }
    GpImage* nativeImage() const { return image_; }

protected:
    // Protected, so an image comes into being only through a derived class that fills image_ and
    // status_.
    Image() = default;
    GpImage* image_ = nullptr;
    Status status_ = Ok;
};

class Bitmap : public Image {
public:
    // Returns a new object even when decoding fails, so a non-null result proves nothing: check
    // GetLastStatus before use. The caller owns the object and must delete it. useIcm selects the
    // loader that applies colour management.
    static Bitmap* FromStream(IStream* stream, BOOL useIcm = FALSE) {
        auto* b = new Bitmap;
        GpBitmap* native = nullptr;
        b->status_ = useIcm ? GdipCreateBitmapFromStreamICM(stream, &native) : GdipCreateBitmapFromStream(stream, &native);
        b->image_ = reinterpret_cast<GpImage*>(native);
        return b;
    }
    // Same contract as FromStream: the result is never null, the caller deletes it, and
    // GetLastStatus tells whether the resource was loaded.
    static Bitmap* FromResource(HINSTANCE instance, const WCHAR* name) {
        auto* b = new Bitmap;
        GpBitmap* native = nullptr;
        b->status_ = GdipCreateBitmapFromResource(instance, name, &native);
        b->image_ = reinterpret_cast<GpImage*>(native);
        return b;
    }

private:
    Bitmap() = default;
};

class ImageAttributes {
public:
    ImageAttributes() { status_ = GdipCreateImageAttributes(&attributes_); }
    ~ImageAttributes() {
        if (attributes_ != nullptr) GdipDisposeImageAttributes(attributes_);
    }
    ImageAttributes(const ImageAttributes&) = delete;
    ImageAttributes& operator=(const ImageAttributes&) = delete;
    // The setting lives in the native object and takes effect when these attributes are passed to
    // Graphics::DrawImage. The returned Status also replaces the stored one.
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault) {
        return status_ = GdipSetImageAttributesColorMatrix(attributes_, type, TRUE, matrix, nullptr, flags);
    }
    GpImageAttributes* native() const { return attributes_; }

private:
    GpImageAttributes* attributes_ = nullptr;
    Status status_ = Ok;
};

class Graphics {
public:
    explicit Graphics(HDC dc) { status_ = GdipCreateFromHDC(dc, &graphics_); }
    ~Graphics() {
        if (graphics_ != nullptr) GdipDeleteGraphics(graphics_);
    }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    // Maps the source rectangle, measured in unit, onto dest, so differing sizes scale the image:
    // a 16 by 16 source drawn to a 32 by 32 dest doubles it. A null image or null attributes is
    // passed on as null. The result overwrites the constructor's Status, so check GetLastStatus
    // before the first draw to learn whether creation failed.
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit,
                     const ImageAttributes* attributes = nullptr) {
        return status_ = GdipDrawImageRectRectI(graphics_, image != nullptr ? image->nativeImage() : nullptr, dest.X,
                                                dest.Y, dest.Width, dest.Height, srcX, srcY, srcWidth, srcHeight, unit,
                                                attributes != nullptr ? attributes->native() : nullptr, nullptr, nullptr);
    }
    Status GetLastStatus() const { return status_; }
    GpGraphics* native() const { return graphics_; }

private:
    GpGraphics* graphics_ = nullptr;
    Status status_ = Ok;
};

}  // namespace Gdiplus
