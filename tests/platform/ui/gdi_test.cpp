// GDI: the font-metrics model, text measurement as dialog layouts use it, and drawing into
// the pixel buffers of memory DCs.
#include "ui_test_support.h"

namespace {

// Fixture for tests that need fonts: font() creates them and TearDown deletes them, so a test can
// pass a new font straight to SelectObject without keeping its handle.
class Gdi : public uitest::Machine {
protected:
    // A negative height asks for the size of the characters without internal leading, so the line
    // height comes out larger: -11 gives 13 in the tests below.
    HFONT font(const char16_t* face, LONG height, LONG weight = FW_NORMAL) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        std::u16string f(face);
        // Copies no terminator. The zeroed structure supplies it, as long as the name is shorter
        // than the lfFaceName array.
        std::copy(f.begin(), f.end(), lf.lfFaceName);
        HFONT h = CreateFontIndirectW(&lf);
        fonts_.push_back(h);
        return h;
    }
    void TearDown() override {
        for (HFONT f : fonts_) DeleteObject(f);
        uitest::Machine::TearDown();
    }
    std::vector<HFONT> fonts_;
};

// Compares each face with fixed pixel values, so a change to the metrics model shows here first.
// Consolas has one width for all characters: five letters of 7 make 35.
TEST_F(Gdi, MetricsFollowTheModel) {
    HDC dc = GetDC(nullptr);
    struct Case {
        const char16_t* face;
        LONG height;
        LONG weight;
        LONG tmHeight;
        LONG average;
        LONG widthOfHello;
    };
    const Case cases[] = {
        {u"MS Shell Dlg", -11, FW_NORMAL, 13, 6, 25},  // H 7, e 6, l 3, l 3, o 6
        {u"MS Shell Dlg 2", -12, FW_SEMIBOLD, 14, 7, 28},  // bold: a tenth wider
        {u"Consolas", -12, FW_NORMAL, 14, 7, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face, c.face + std::u16string(c.face).size()));
        HGDIOBJ old = SelectObject(dc, font(c.face, c.height, c.weight));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.tmHeight);
        EXPECT_EQ(tm.tmAveCharWidth, c.average);
        SIZE s{};
        GetTextExtentPoint32W(dc, u"Hello", 5, &s);
        EXPECT_EQ(s.cx, c.widthOfHello);
        EXPECT_EQ(s.cy, c.tmHeight);
        // Puts the former font back, so that the one made for this row is no longer selected when
        // TearDown deletes it.
        SelectObject(dc, old);
    }
    ReleaseDC(nullptr, dc);
}

// With DT_CALCRECT nothing is drawn: DrawTextW returns the text's height and fits the rectangle to
// it. The heights expected here are multiples of 13, the line height of this font.
TEST_F(Gdi, DrawTextMeasuresLinesWrapsWordsAndStripsPrefixes) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font(u"MS Shell Dlg", -11));
    SIZE one{};
    GetTextExtentPoint32W(dc, u"Remove all", 10, &one);
    RECT r{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(dc, u"Remove all", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX), 13);
    EXPECT_EQ(r.right, one.cx);
    // "&" marks a mnemonic unless DT_NOPREFIX.
    RECT p{0, 0, 1000, 0};
    // The ampersand takes no room as a prefix, so the width equals that of the text without it.
    DrawTextW(dc, u"&Remove all", -1, &p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.right, one.cx);
    // Word wrap within 60 pixels: no line is wider, and the text takes several lines.
    RECT w{10, 20, 70, 20};
    // The rectangle is 60 wide, from 10 to 70, and starts with no height; its left edge stays
    // while the bottom moves down by the returned height.
    const int height = DrawTextW(dc, u"Do you want to remove all packages?", -1, &w, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(w.left, 10);
    EXPECT_LE(w.right - w.left, 60);
    EXPECT_EQ(height % 13, 0);
    EXPECT_GE(height, 3 * 13);
    EXPECT_EQ(w.bottom - w.top, height);
    // A line break always breaks; a word longer than the width stays whole.
    RECT b{0, 0, 20, 0};
    // Two lines of 13 make 26. The first word does not fit into 20 pixels, so the right edge is
    // moved out past it.
    EXPECT_EQ(DrawTextW(dc, u"Uninstallation\nComplete", -1, &b, DT_CALCRECT | DT_WORDBREAK), 26);
    EXPECT_GT(b.right, 20);
    ReleaseDC(nullptr, dc);
}

TEST_F(Gdi, TabbedExtentsUseTheTabStops) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font(u"MS Shell Dlg", -11));
    const INT stops[] = {100};
    SIZE a{};
    GetTextExtentPoint32W(dc, u"ab", 2, &a);
    // "a" ends before the stop at 100, so the tab jumps there and the width is 100 plus that of
    // "ab". The result packs the width into the low word and the height into the high word.
    const DWORD e = GetTabbedTextExtentW(dc, u"a\tab", 4, 1, stops);
    EXPECT_EQ(LOWORD(e), 100 + a.cx);
    EXPECT_EQ(HIWORD(e), 13);
    // Without given stops they lie 8 average widths apart: 8 times 6 is 48, where "b" begins.
    const DWORD d = GetTabbedTextExtentW(dc, u"a\tb", 3, 0, nullptr);  // every 8 average widths
    SIZE b{};
    GetTextExtentPoint32W(dc, u"b", 1, &b);
    EXPECT_EQ(LOWORD(d), 48 + b.cx);
    ReleaseDC(nullptr, dc);
}

TEST_F(Gdi, MemoryDcsDrawIntoTheirBitmaps) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 10);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The right and bottom edges are not part of the fill: x runs from 2 to 5 and y from 2 to 4,
    // so pixel (6, 4) stays black.
    RECT r{2, 2, 6, 5};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0, 0, 0));
    // A system colour can stand in for a brush handle as its index plus one; the one keeps index 0
    // from looking like a null handle.
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
    EXPECT_EQ(GetPixel(dc, 3, 3), GetSysColor(COLOR_INFOBK));
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP other = CreateCompatibleBitmap(dc, 20, 10);
    SelectObject(copy, other);
    // Shifts the picture 10 pixels to the right, so what was at (3, 3) is found at (13, 3).
    BitBlt(copy, 10, 0, 10, 10, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(copy, 13, 3), GetSysColor(COLOR_INFOBK));
    BITMAP info{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 20);
    // The bitmap has to be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(bitmap);
    DeleteObject(other);
    DeleteDC(copy);
    DeleteDC(dc);
    // The handle is used after DeleteDC on purpose: a deleted DC must give CLR_INVALID, not an old
    // pixel.
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

TEST_F(Gdi, IconsOfTheSystemAndOfTheProgram) {
    HICON info = LoadIconW(nullptr, IDI_INFORMATION);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_INFORMATION), info);  // shared
    // The same system icon at 24 by 24 is a different object from the one in default size, so
    // sharing depends on the size too.
    EXPECT_EQ(static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32516), IMAGE_ICON, 24, 24, LR_SHARED)) == info, false);
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_SHARED), nullptr);
    HANDLE own = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(150), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(own, nullptr);
    // Loaded without LR_SHARED, this icon belongs to the caller, who must destroy it.
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(own)));
    EXPECT_EQ(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(151), IMAGE_ICON, 16, 16, 0), nullptr);
}

TEST_F(Gdi, InstalledFontsComeFromTheMachine) {
    struct Found {
        // Called once for each font; lParam carries the vector to fill, and returning nonzero
        // keeps the enumeration going.
        static int CALLBACK proc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lParam) {
            reinterpret_cast<std::vector<std::u16string>*>(lParam)->push_back(lf->lfFaceName);
            return 1;
        }
    };
    // Set on a machine that is already built, so the enumeration has to pick up the current list,
    // split it at the commas and keep its order.
    machine_->setIni("fonts", "installed", "Tahoma, Segoe UI");
    std::vector<std::u16string> faces;
    EnumFontFamiliesExW(nullptr, nullptr, Found::proc, reinterpret_cast<LPARAM>(&faces), 0);
    EXPECT_EQ(faces, (std::vector<std::u16string>{u"Tahoma", u"Segoe UI"}));
}

}  // namespace
