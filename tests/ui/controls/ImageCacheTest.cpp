// Shared image strips: keys, sharing and release, sizes from the resource, PNG strips drawn
// with an opacity into a memory device context.
#include <afxcmn.h>
#include <gdiplus.h>
#include <windows.h>
#include "Q7Foundation/Q7String.h"

#include <string>
#include <vector>

#include "ControlsMachine.h"
#include "ui/gr1/trace.h"
#include "ui/gv2/image_cache.h"

using namespace Morv;

namespace {

// Loads image strips through sharing handles and checks when two of them use one cached list, how
// sizes come from the resource and what fails. The fixture starts GDI+ for the PNG strips and
// points the trace sink's hook at recordTrace, which writes into the running test's traced_
// through this pointer, since a plain function has no access to the fixture. TearDown sets it back
// to null, and then the hook records nothing.
std::vector<std::u16string>* traced = nullptr;
void recordTrace(int32_t level, int32_t, const char16_t* format, va_list arguments) {
    if (traced == nullptr) return;
    // Formatted as the trace sink formats.
    Morv::Q7String text;
    text.vformat(format, arguments);
    // The level goes in front as one digit, so a level 2 message starts with '2'; this holds for
    // levels 0 to 9.
    traced->push_back(std::u16string(1, static_cast<char16_t>(u'0' + level)) + text.str());
}

class ImageCache : public controlstest::ControlsMachine {
protected:
    void SetUp() override {
        ControlsMachine::SetUp();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
        auto& sink = gr1::trace_sink::instance();
        sink.threshold = 2;
        sink.hook = &recordTrace;
        traced = &traced_;
    }
    void TearDown() override {
        auto& sink = gr1::trace_sink::instance();
        sink.threshold = -1;
        sink.hook = nullptr;
        traced = nullptr;
        // GDI+ objects must be gone before this call; the strips are locals of the test body,
        // which has ended by now.
        Gdiplus::GdiplusShutdown(token_);
        ControlsMachine::TearDown();
    }
    // A white 40 x 8 memory device context.
    struct Canvas {
        Canvas() {
            dc = CreateCompatibleDC(nullptr);
            HDC screen = GetDC(nullptr);
            bitmap = CreateCompatibleBitmap(screen, 40, 8);
            ReleaseDC(nullptr, screen);
            old = SelectObject(dc, bitmap);
            PatBlt(dc, 0, 0, 40, 8, WHITENESS);
        }
        ~Canvas() {
            // The old bitmap goes back first, because GDI does not delete a bitmap that is
            // selected into a context.
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old;
    };
    ULONG_PTR token_ = 0;
    std::vector<std::u16string> traced_;
};

TEST_F(ImageCache, HandlesWithTheSameKeyShareOneImageList) {
    {
        gv2::shared_image_list first, second, other;
        ASSERT_TRUE(first.load(u"COMMON_BMP_BTN_KEYBOARD", SIZE{0, 0}, 4, ILC_COLOR24 | ILC_MASK, 0));
        ASSERT_TRUE(second.load(u"COMMON_BMP_BTN_KEYBOARD", SIZE{0, 0}, 4, ILC_COLOR24 | ILC_MASK, 0));
        EXPECT_EQ(first.list, second.list);
        EXPECT_EQ(first.width, 20);  // 80 pixels over 4 images
        EXPECT_EQ(first.height, 16);
        EXPECT_EQ(first.list->GetImageCount(), 4);
        ASSERT_TRUE(other.load(u"COMMON_BMP_BTN_KEYBOARD", SIZE{0, 0}, 4, ILC_COLOR24, 0));  // other flags
        EXPECT_NE(other.list, first.list);
        EXPECT_EQ(gv2::shared_image_list::cached_count(), 2u);
        // The shared list stays cached as second still holds it, so two entries remain; the count
        // drops to 0 only when the block ends and the other handles go.
        first.release();
        EXPECT_EQ(gv2::shared_image_list::cached_count(), 2u);
        EXPECT_FALSE(first.list);
    }
    EXPECT_EQ(gv2::shared_image_list::cached_count(), 0u);
    gv2::shared_image_list missing;
    EXPECT_FALSE(missing.load(u"NO_SUCH_BITMAP", SIZE{0, 0}, 4, ILC_COLOR24, 0));
    EXPECT_EQ(gv2::shared_image_list::cached_count(), 0u);
}

TEST_F(ImageCache, KeysHashNameAndNumbersButCompareWithoutTheHash) {
    gv2::shared_image_list::ID a, b;
    a.name = gr1::tstring(u"STRIP");
    b.name = gr1::tstring(u"STRIP");
    // A differing stored hash must not make equal keys unequal. compute_hash does not depend on it
    // either, while the mask colour set below changes both the comparison and the hash.
    a.m_hash = 1;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.compute_hash(), b.compute_hash());
    b.mask_color = 0xFF00FF;
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.compute_hash(), b.compute_hash());
    // The 32-bit mixing step over seed 0 and value 0.
    EXPECT_EQ(gv2::hash_combine32(0, 0), 0x64625032u);
}

TEST_F(ImageCache, PngStripDrawsWithAnOpacity) {
    gv2::shared_png_list strip;
    ASSERT_TRUE(strip.load(u"TEST_STRIP_PNG", SIZE{0, 0}, 5));
    EXPECT_EQ(strip.width, 8);
    EXPECT_EQ(strip.height, 8);
    Canvas canvas;
    EXPECT_TRUE(strip.draw(canvas.dc, 1, POINT{0, 0}, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), RGB(0, 255, 0));
    EXPECT_TRUE(strip.draw(canvas.dc, 0, POINT{8, 0}, 128));
    // Image 0 was drawn at x 8, so 11 is its fourth column. Red at opacity 128 over white keeps
    // red at 255 and leaves green and blue at 255 x (255 - 128) / 255 = 127; the tolerance of 2
    // allows for rounding.
    const COLORREF half = GetPixel(canvas.dc, 11, 3);
    EXPECT_EQ(GetRValue(half), 255);
    EXPECT_NEAR(GetGValue(half), 127, 2);
    EXPECT_NEAR(GetBValue(half), 127, 2);
    EXPECT_EQ(GetPixel(canvas.dc, 20, 3), RGB(255, 255, 255));
    // Five images have indexes 0 to 4; one outside gives false and leaves the pixels as they were.
    EXPECT_FALSE(strip.draw(canvas.dc, 5, POINT{16, 0}, 255));
    EXPECT_FALSE(strip.draw(canvas.dc, -1, POINT{16, 0}, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 20, 3), RGB(255, 255, 255));
}

TEST_F(ImageCache, PngLoadFailures) {
    gv2::shared_png_list strip;
    EXPECT_FALSE(strip.load(u"NO_SUCH_PNG", SIZE{0, 0}, 5));
    // A missing resource fails without a trace, while one that is no image leaves a single line.
    EXPECT_TRUE(traced_.empty());
    EXPECT_FALSE(strip.load(u"NOT_A_PNG", SIZE{0, 0}, 5));
    ASSERT_EQ(traced_.size(), 1u);
    EXPECT_EQ(traced_[0], u"2Morv::gv2::smart_bitmap::load_resource(200)::bitmap::from_stream\n");
    EXPECT_EQ(gv2::shared_png_list::cached_count(), 0u);
}

// A spin count of 0 is kept as 0, not as the 4000 the section is first made with.
TEST_F(ImageCache, CriticalSectionSpinCounts) {
    for (const DWORD spin : {DWORD{0}, DWORD{7}, DWORD{4000}}) {
        CRITICAL_SECTION section;
        ASSERT_TRUE(gv2::initializeCriticalSection(&section, spin, 0));
        // SetCriticalSectionSpinCount returns the previous count, so setting 1 reads back what the
        // initialisation stored.
        EXPECT_EQ(SetCriticalSectionSpinCount(&section, 1), spin);
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
        DeleteCriticalSection(&section);
    }
}

}  // namespace
