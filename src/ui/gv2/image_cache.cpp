/*
 * Loads image strips from resources and shares them through two process-wide caches, one for image
 * lists and one for PNG bitmaps. A handle's load() gives up its old strip, fills its id and calls
 * acquire(), which finds the strip by that id or runs the loader passed in. The handle then holds
 * a shared pointer beside the cache's own, and release() drops it and removes the entry once no
 * handle is left. The id must stay unchanged between the two calls, because release() looks the
 * entry up by the hash that acquire() stored in it.
 */
#include "ui/gv2/image_cache.h"

#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "Q7Foundation/Q7Singleton.h"
#include "ui/gr1/trace.h"

namespace Morv::gv2 {

namespace {

// Each step can be undone, so different inputs give different outputs. 0 stays 0, and the constant
// that hash_combine32 adds moves a zero seed and value off that point.
uint32_t hash_mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x21F0AAADu;
    x ^= x >> 15;
    x *= 0x735A2D97u;
    x ^= x >> 15;
    return x;
}

uint32_t hash_name(const gr1::tstring& name) {
    uint32_t seed = 0;
    for (char16_t unit : name.str()) seed = hash_combine32(seed, unit);
    return seed;
}

// One process-wide cache of strips: the map from key to the shared object, under a
// critical section. Loading runs outside the section, so two threads may load the same
// strip; the second one to insert shares the first one's object.
template <typename Key, typename Object>
class strip_cache {
public:
    strip_cache() { initializeCriticalSection(&m_section, 4000, 0); }
    ~strip_cache() {
        // The map is emptied into a local one, so the strips are destroyed outside the section,
        // which is deleted last.
        Map gone;
        EnterCriticalSection(&m_section);
        gone.swap(m_map);
        LeaveCriticalSection(&m_section);
        gone.clear();
        DeleteCriticalSection(&m_section);
    }
    strip_cache(const strip_cache&) = delete;
    strip_cache& operator=(const strip_cache&) = delete;

    template <typename Loader>
    bool acquire(Key& key, std::shared_ptr<Object>& shared, Loader load) {
        EnterCriticalSection(&m_section);
        // Stored in the key because KeyHash and release() read m_hash without computing it again.
        key.m_hash = key.compute_hash();
        auto it = m_map.find(key);
        if (it != m_map.end() && it->second.second) {
            shared = it->second.second;
            LeaveCriticalSection(&m_section);
            return true;
        }
        LeaveCriticalSection(&m_section);

        std::shared_ptr<Object> loaded = load();
        if (!loaded) return false;

        EnterCriticalSection(&m_section);
        // The earlier iterator can't be used here: the map was unlocked during the load and may
        // have changed. When an entry is found now, the object loaded here is destroyed on return.
        it = m_map.find(key);
        if (it != m_map.end() && it->second.second) {
            shared = it->second.second;
        } else {
            m_map[key] = Entry(key, loaded);
            shared = std::move(loaded);
        }
        LeaveCriticalSection(&m_section);
        return true;
    }

    void release(const Key& key, std::shared_ptr<Object>& shared) {
        if (!shared) return;
        EnterCriticalSection(&m_section);
        // Reset before the count is read, so a count of 1 means the map alone holds the strip.
        // With two handles the count is 3: the first release leaves 2 and the entry stays, the
        // second leaves 1 and it goes.
        shared.reset();
        auto it = m_map.find(key);
        if (it != m_map.end() && (!it->second.second || it->second.second.use_count() == 1)) m_map.erase(it);
        LeaveCriticalSection(&m_section);
    }

    size_t size() {
        EnterCriticalSection(&m_section);
        const size_t n = m_map.size();
        LeaveCriticalSection(&m_section);
        return n;
    }

private:
    struct KeyHash {
        size_t operator()(const Key& key) const { return key.m_hash; }
    };
    typedef std::pair<Key, std::shared_ptr<Object>> Entry;
    typedef std::unordered_map<Key, Entry, KeyHash> Map;
    Map m_map;
    CRITICAL_SECTION m_section;
};

typedef strip_cache<shared_image_list::ID, CImageList> image_list_cache;
typedef strip_cache<shared_png_list::ID, smart_bitmap> png_list_cache;

image_list_cache& createImageListCache() {
    static image_list_cache cache;
    return cache;
}
png_list_cache& createPngListCache() {
    static png_list_cache cache;
    return cache;
}
constinit Morv::Q7LazySingleton<image_list_cache> imageListCacheSingleton(&createImageListCache);
constinit Morv::Q7LazySingleton<png_list_cache> pngListCacheSingleton(&createPngListCache);

image_list_cache& imageListCache() {
    static Morv::Q7SingletonCache<image_list_cache> cache;
    return cache(imageListCacheSingleton);
}
png_list_cache& pngListCache() {
    static Morv::Q7SingletonCache<png_list_cache> cache;
    return cache(pngListCacheSingleton);
}

}  // namespace

HMODULE resource_module() {
    HINSTANCE module = AfxGetResourceHandle();
    return module != nullptr ? module : GetModuleHandleW(nullptr);
}

uint32_t hash_combine32(uint32_t seed, uint32_t value) { return hash_mix32(seed + 0x9E3779B9u + value); }

BOOL initializeCriticalSection(CRITICAL_SECTION* section, DWORD spinCount, DWORD flags) {
    std::memset(section, 0, sizeof *section);
    flags |= CRITICAL_SECTION_NO_DEBUG_INFO;
    if (spinCount != 0) return InitializeCriticalSectionEx(section, spinCount, flags);
    const BOOL done = InitializeCriticalSectionEx(section, 4000, flags);
    if (done) SetCriticalSectionSpinCount(section, 0);
    return done;
}

// ---- GDI+ bitmaps ----

smart_bitmap::~smart_bitmap() { reset(); }

// The bitmap goes before the stream, because GDI+ may still read from the stream while the bitmap
// exists. Clearing the fields lets the destructor and load_resource() call this repeatedly.
void smart_bitmap::reset() {
    delete bitmap;
    bitmap = nullptr;
    if (m_stream != nullptr) m_stream->Release();
    m_stream = nullptr;
    width = 0;
    height = 0;
}

bool smart_bitmap::load_resource(const char16_t* name, const char16_t* type, HMODULE module) {
    reset();
    if (type == nullptr) {
        Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromResource(module, name);
        if (loaded->GetLastStatus() == Gdiplus::Ok) {
            bitmap = loaded;
            width = static_cast<int32_t>(loaded->GetWidth());
            height = static_cast<int32_t>(loaded->GetHeight());
        } else {
            delete loaded;
        }
        return bitmap != nullptr;
    }
    if (module == nullptr) module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, name, type);
    if (resource == nullptr) return false;
    try {
        HGLOBAL loadedResource = LoadResource(module, resource);
        if (loadedResource == nullptr) throw std::runtime_error("load_resource");
        const void* bytes = LockResource(loadedResource);
        const DWORD size = SizeofResource(module, resource);
        if (bytes == nullptr || size == 0) throw std::runtime_error("lock_resource");
        // The stream needs a movable global block of its own, as the resource's memory belongs to
        // the module.
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
        void* target = copy != nullptr ? GlobalLock(copy) : nullptr;
        if (target == nullptr) {
            if (copy != nullptr) GlobalFree(copy);
            throw std::runtime_error("create_stream_on_handle_global");
        }
        std::memcpy(target, bytes, size);
        GlobalUnlock(copy);
        // TRUE hands the block to the stream, which frees it on its last release; until this
        // succeeds the block has to be freed here.
        if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &m_stream)) || m_stream == nullptr) {
            GlobalFree(copy);
            m_stream = nullptr;
            throw std::runtime_error("create_stream_on_handle_global");
        }
        LARGE_INTEGER start{};
        m_stream->Seek(start, STREAM_SEEK_SET, nullptr);
        Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromStream(m_stream, FALSE);
        if (loaded->GetLastStatus() != Gdiplus::Ok) {
            delete loaded;
            throw std::runtime_error("bitmap::from_stream");
        }
        bitmap = loaded;
        width = static_cast<int32_t>(loaded->GetWidth());
        height = static_cast<int32_t>(loaded->GetHeight());
    } catch (const std::runtime_error& error) {
        reset();
        if (gr1::trace_sink::instance().threshold > 1)
            gr1::trace(2, u"%s(%d)::%s\n", "Morv::gv2::smart_bitmap::load_resource", 200, error.what());
    }
    return bitmap != nullptr;
}

Gdiplus::Status drawImageWithAlpha(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& destination,
                                   const Gdiplus::Rect& source, uint8_t alpha) {
    // Full opacity needs no colour matrix. Below that, 128 for instance scales the image's own
    // alpha by 128 / 255, about 0.5, and leaves the colours as they are.
    if (alpha == 255)
        return graphics.DrawImage(image, destination, source.X, source.Y, source.Width, source.Height,
                                  Gdiplus::UnitPixel);
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
    matrix.m[3][3] = static_cast<float>(alpha) / 255.0f;
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
    return graphics.DrawImage(image, destination, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel,
                              &attributes);
}

// ---- Image lists ----

bool shared_image_list::ID::operator==(const ID& other) const {
    // A field that shapes the strip has to be compared here, or two different strips would share
    // one entry. compute_hash() may mix only compared fields, or equal ids would hash apart.
    return name == other.name && width == other.width && height == other.height && count == other.count &&
           flags == other.flags && mask_color == other.mask_color;
}

uint32_t shared_image_list::ID::compute_hash() const {
    uint32_t seed = hash_combine32(0, hash_name(name));
    seed = hash_combine32(seed, static_cast<uint32_t>(width));
    seed = hash_combine32(seed, static_cast<uint32_t>(height));
    seed = hash_combine32(seed, static_cast<uint32_t>(count));
    seed = hash_combine32(seed, flags);
    return hash_combine32(seed, mask_color);
}

shared_image_list::~shared_image_list() { release(); }

bool shared_image_list::load(const char16_t* name, SIZE size, int32_t count, uint32_t flags, COLORREF maskColor) {
    // Must come before the id changes, as release() needs the old id to find the old entry.
    release();
    id.name = gr1::tstring(name);
    id.width = size.cx;
    id.height = size.cy;
    id.count = count;
    id.flags = flags;
    id.mask_color = maskColor;
    int32_t loadedWidth = size.cx, loadedHeight = size.cy;
    // The loader runs only on a cache miss. It returns null for a missing bitmap or a failed
    // Create, and then nothing is cached.
    const bool shared = imageListCache().acquire(id, list, [&]() -> std::shared_ptr<CImageList> {
        HBITMAP strip = LoadBitmapW(resource_module(), name);
        if (strip == nullptr) return nullptr;
        // When either side is below 1, both come from the bitmap: a 64 by 16 strip with a count of
        // 4 gives images of 16 by 16. The id keeps the size as requested, so asking for 16 by 16
        // outright makes a separate entry.
        if (loadedWidth < 1 || loadedHeight < 1) {
            BITMAP info{};
            GetObjectW(strip, sizeof info, &info);
            loadedWidth = count > 0 ? info.bmWidth / count : info.bmWidth;
            loadedHeight = info.bmHeight;
        }
        auto images = std::make_shared<CImageList>();
        if (!images->Create(loadedWidth, loadedHeight, flags, count, 1)) {
            DeleteObject(strip);
            return nullptr;
        }
        // The image list copies the pixels, so the strip can be deleted right afterwards.
        ImageList_AddMasked(images->m_hImageList, strip, maskColor);
        DeleteObject(strip);
        return images;
    });
    if (!shared) return false;
    int cx = loadedWidth, cy = loadedHeight;
    // On a cache hit the loader didn't run, so loadedWidth and loadedHeight still hold the
    // request; the list itself knows the real size.
    ImageList_GetIconSize(list->m_hImageList, &cx, &cy);
    width = cx;
    height = cy;
    return true;
}

void shared_image_list::release() { imageListCache().release(id, list); }

size_t shared_image_list::cached_count() { return imageListCache().size(); }

// ---- PNG strips ----

bool shared_png_list::ID::operator==(const ID& other) const {
    return name == other.name && width == other.width && height == other.height && count == other.count;
}

uint32_t shared_png_list::ID::compute_hash() const {
    uint32_t seed = hash_combine32(0, hash_name(name));
    seed = hash_combine32(seed, static_cast<uint32_t>(width));
    seed = hash_combine32(seed, static_cast<uint32_t>(height));
    return hash_combine32(seed, static_cast<uint32_t>(count));
}

shared_png_list::~shared_png_list() { release(); }

bool shared_png_list::load(const char16_t* name, SIZE size, int32_t count) {
    release();
    id.name = gr1::tstring(name);
    id.width = size.cx;
    id.height = size.cy;
    id.count = count;
    const bool shared = pngListCache().acquire(id, bitmap, [&]() -> std::shared_ptr<smart_bitmap> {
        auto loaded = std::make_shared<smart_bitmap>();
        // PNG strips are looked up in the program's own module, unlike image lists, which go
        // through resource_module().
        if (!loaded->load_resource(name, MAKEINTRESOURCEW(10), GetModuleHandleW(nullptr))) return nullptr;
        return loaded;
    });
    if (!shared) return false;
    // The given size counts only when both sides are at least 1. With 0 by 0, a 100 by 20 strip
    // and a count of 5 give 20 by 20; a count of 0 gives the full width.
    width = size.cx >= 1 && size.cy >= 1 ? size.cx : (count > 0 ? bitmap->width / count : bitmap->width);
    height = size.cx >= 1 && size.cy >= 1 ? size.cy : bitmap->height;
    return true;
}

void shared_png_list::release() { pngListCache().release(id, bitmap); }

size_t shared_png_list::cached_count() { return pngListCache().size(); }

bool shared_png_list::draw(HDC dc, int32_t index, POINT position, uint8_t alpha) const {
    if (!bitmap || bitmap->bitmap == nullptr || index < 0 || index >= id.count) return false;
    Gdiplus::Graphics graphics(dc);
    const Gdiplus::Rect destination(position.x, position.y, width, height);
    // Images lie side by side: index 2 at a width of 20 starts at x 40.
    const Gdiplus::Rect source(index * width, 0, width, height);
    return drawImageWithAlpha(graphics, bitmap->bitmap, destination, source, alpha) == Gdiplus::Ok;
}

}  // namespace Morv::gv2
