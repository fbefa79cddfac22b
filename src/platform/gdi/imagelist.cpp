// Image lists: equally sized images side by side in one pixel buffer, with a mask taken
// from a colour.
#include <algorithm>
#include <mutex>

#include "commctrl.h"
#include "gdi_model.h"

namespace {

// A list keeps its images as separate pixel buffers of cx by cy, with a parallel vector of masks
// under the same index. Both add functions pass a bitmap strip to addPixels, which cuts it into
// cells and appends a buffer and a mask for each. Drawing later copies the unmasked pixels of one
// cell into the target of a device context. The handle given to callers is the pointer to this
// struct itself, valid until ImageList_Destroy deletes it.
struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    int grow = 1;
    std::vector<std::shared_ptr<wsi::gdi::Pixels>> images;
    std::vector<std::vector<bool>> masks;  // true where transparent
};

// One mutex serves all lists, not one per list. As a function-local static it is built on first
// use, whatever the order of static initialisation.
std::mutex& lock() {
    static std::mutex m;
    return m;
}

ImageList* listOf(HIMAGELIST handle) { return reinterpret_cast<ImageList*>(handle); }

// Returns the index of the first new image: adding a strip of two to a list of three gives 3. The
// caller must hold the lock.
int addPixels(ImageList* list, const wsi::gdi::Pixels& strip, bool masked, uint32_t maskValue) {
    if (list->cx <= 0 || list->cy <= 0) return -1;
    // Columns that don't fill a cell are dropped: a strip 50 wide with cx 16 gives 3 images and
    // loses the last 2 columns. A strip narrower than one cell still gives one image.
    const int count = std::max(1, strip.width / list->cx);
    const int first = static_cast<int>(list->images.size());
    for (int n = 0; n < count; ++n) {
        auto image = std::make_shared<wsi::gdi::Pixels>();
        image->width = list->cx;
        image->height = list->cy;
        // Cells start black and unmasked, so parts the strip doesn't cover are drawn as opaque
        // black.
        image->data.assign(static_cast<size_t>(list->cx) * list->cy, 0);
        std::vector<bool> mask(image->data.size(), false);
        for (int y = 0; y < list->cy && y < strip.height; ++y)
            for (int x = 0; x < list->cx && n * list->cx + x < strip.width; ++x) {
                const uint32_t v = strip.data[static_cast<size_t>(y) * strip.width + n * list->cx + x];
                image->data[static_cast<size_t>(y) * list->cx + x] = v;
                mask[static_cast<size_t>(y) * list->cx + x] = masked && v == maskValue;
            }
        list->images.push_back(image);
        list->masks.push_back(std::move(mask));
    }
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int grow) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* list = new ImageList;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = std::max(1, grow);
    return reinterpret_cast<HIMAGELIST>(list);
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
    if (handle == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(lock());
    delete listOf(handle);
    return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP) {
    auto o = wsi::gdi::lookup(image, wsi::gdi::Kind::Bitmap);
    if (handle == nullptr || !o) return -1;
    std::lock_guard<std::mutex> guard(lock());
    return addPixels(listOf(handle), *o->pixels, false, 0);
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask) {
    auto o = wsi::gdi::lookup(image, wsi::gdi::Kind::Bitmap);
    if (handle == nullptr || !o) return -1;
    std::lock_guard<std::mutex> guard(lock());
    // A COLORREF keeps red in its low byte, while the buffers hold 0x00RRGGBB. RGB(255, 0, 128)
    // therefore becomes 0xFF0080 before it is compared with pixels.
    const uint32_t value = (GetRValue(mask) << 16) | (GetGValue(mask) << 8) | GetBValue(mask);
    return addPixels(listOf(handle), *o->pixels, (listOf(handle)->flags & ILC_MASK) != 0, value);
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    if (handle == nullptr) return 0;
    std::lock_guard<std::mutex> guard(lock());
    return static_cast<int>(listOf(handle)->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    if (handle == nullptr || cx == nullptr || cy == nullptr) return FALSE;
    *cx = listOf(handle)->cx;
    *cy = listOf(handle)->cy;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT) {
    if (handle == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(lock());
    ImageList* list = listOf(handle);
    if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    wsi::gdi::Pixels* target = wsi::gdi::targetOf(dc);
    // A window DC has no pixel buffer, so a valid index counts as drawn.
    if (target == nullptr) return TRUE;
    const auto& image = *list->images[static_cast<size_t>(index)];
    const auto& mask = list->masks[static_cast<size_t>(index)];
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) {
            const int tx = x + i, ty = y + j;
            // Clips pixel by pixel: at x = -4 the first four columns are skipped and the rest
            // still drawn.
            if (tx < 0 || ty < 0 || tx >= target->width || ty >= target->height) continue;
            const size_t k = static_cast<size_t>(j) * image.width + i;
            if (!mask[k]) target->row(ty)[tx] = image.data[k];
        }
    return TRUE;
}
