// GDI+ (font families, bitmaps from resources and streams, drawing with an opacity) and the
// UI kit's skin manager.
#include "gdiplus.h"
#include "ui_resources.h"
#include "ui_test_support.h"
#include "uikit.h"
#include "wsi/machine.h"

namespace {

using namespace Gdiplus;

// Checks GDI+ calls and the skin manager against a simulated machine. Two fixtures extend
// uitest::Machine: GdiPlus keeps GDI+ started for the length of a test, and SkinManager unloads
// the skin at its end. Tests steer the machine through setIni and compare returned statuses, drawn
// pixels, or the text of the skin.ini record kept in the machine's "ui" store. Both fixtures undo
// their own state before the base class takes the machine down.
class GdiPlus : public uitest::Machine {
protected:
    void SetUp() override {
        uitest::Machine::SetUp();
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override {
        GdiplusShutdown(token_);
        uitest::Machine::TearDown();
    }
    ULONG_PTR token_ = 0;
};

TEST_F(GdiPlus, FontFamiliesAreTheMachinesInstalledFaces) {
    machine_->setIni("fonts", "installed", "Segoe UI,Consolas,MS Shell Dlg 2");
    struct Case {
        const char16_t* asked;
        Status status;
        const char16_t* canonical;
    };
    const Case cases[] = {
        {u"segoe ui", Ok, u"Segoe UI"},
        {u"MS Shell Dlg 2", Ok, u"MS Shell Dlg 2"},
        {u"Malgun Gothic", FontFamilyNotFound, u""},
        {u"", FontFamilyNotFound, u""},
    };
    // A failed lookup must leave family null, so name stays empty and matches the empty canonical
    // text of the failing rows. "segoe ui" comes back as "Segoe UI": the lookup ignores case and
    // reports the installed spelling.
    for (const auto& c : cases) {
        GpFontFamily* family = nullptr;
        EXPECT_EQ(GdipCreateFontFamilyFromName(c.asked, nullptr, &family), c.status);
        WCHAR name[64]{};
        if (family != nullptr) {
            EXPECT_EQ(GdipGetFamilyName(family, name, 0), Ok);
            GdipDeleteFontFamily(family);
        }
        EXPECT_EQ(std::u16string(name), c.canonical);
    }
}

TEST_F(GdiPlus, NothingWorksBeforeStartup) {
    // SetUp has already started GDI+, so it is stopped here to reach the uninitialised state. The
    // second startup refills token_, because TearDown shuts down with it.
    GdiplusShutdown(token_);
    GpFontFamily* family = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"Segoe UI", nullptr, &family), GdiplusNotInitialized);
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
}

TEST_F(GdiPlus, PngStripsDrawWithAnOpacity) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_STRIP_PNG), RT_RCDATA);
    ASSERT_NE(res, nullptr);
    const DWORD size = SizeofResource(nullptr, res);
    // A stream needs a moveable global block, which resource memory is not, so the bytes are
    // copied. TRUE in CreateStreamOnHGlobal hands the block to the stream, which frees it on its
    // last release.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), LockResource(LoadResource(nullptr, res)), size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    Bitmap* strip = Bitmap::FromStream(stream, FALSE);
    // The test gives up its reference here but draws the strip later, so the bitmap has to keep
    // whatever it needs by itself.
    stream->Release();
    ASSERT_EQ(strip->GetLastStatus(), Ok);
    EXPECT_EQ(strip->GetWidth(), 2u);
    EXPECT_EQ(strip->GetHeight(), 1u);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 4, 1);
    SelectObject(dc, target);
    RECT all{0, 0, 4, 1};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
        // The inner block destroys the Graphics object before the pixels are read and before its
        // DC is deleted.
        Graphics graphics(dc);
        // Full opacity: the opaque red pixel replaces white, the transparent one leaves it.
        EXPECT_EQ(graphics.DrawImage(strip, Rect(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel), Ok);
        // The fourth row scales alpha by 128/255. Over white, opaque red then keeps red at 255,
        // while green and blue become 255 * (1 - 128/255) = 127, the value expected at x = 2.
        ColorMatrix half{{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 128 / 255.0f, 0}, {0, 0, 0, 0, 1}}};
        ImageAttributes attributes;
        attributes.SetColorMatrix(&half, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
        EXPECT_EQ(graphics.DrawImage(strip, Rect(2, 0, 1, 1), 0, 0, 1, 1, UnitPixel, &attributes), Ok);
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 127, 127));
    delete strip;
    // The bitmap is still selected into the DC, so the DC goes first; a selected bitmap cannot be
    // deleted.
    DeleteDC(dc);
    DeleteObject(target);
}

TEST_F(GdiPlus, BitmapsFromResources) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromResource(nullptr, MAKEINTRESOURCEW(IDB_BUTTON), &bitmap), Ok);
    UINT width = 0;
    GdipGetImageWidth(bitmap, &width);
    EXPECT_EQ(width, 2u);
    GdipDisposeImage(bitmap);
    EXPECT_EQ(GdipCreateBitmapFromResource(nullptr, MAKEINTRESOURCEW(999), &bitmap), InvalidParameter);
    // Not an image at all.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(block, TRUE, &stream);
    EXPECT_EQ(GdipCreateBitmapFromStream(stream, &bitmap), UnknownImageFormat);
    stream->Release();
}

class SkinManager : public uitest::Machine {
protected:
    void TearDown() override {
        // The manager outlives a single test, so a skin left loaded would carry over into the next
        // one.
        XTPSkinManager()->LoadSkin(nullptr, nullptr);
        uitest::Machine::TearDown();
    }
    std::u16string exePath() {
        WCHAR path[MAX_PATH]{};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        return path;
    }
    // Reads the file anew on each call, so call it after the load whose outcome is to be checked.
    std::string record() { return wsi::readWholeFile(wsi::machine().store("ui") / "skin.ini"); }
};

TEST_F(SkinManager, LoadsTheIniAndItsImagesFromTheProgramsResources) {
    CXTPSkinManager* skin = XTPSkinManager();
    // The four flags are separate bits that add up to the 15 found in the record below.
    skin->SetApplyOptions(xtpSkinApplyFrame | xtpSkinApplyColors | xtpSkinApplyMetrics | xtpSkinApplyMenus);
    skin->ExcludeModule(u"DWMAPI.dll");
    skin->ExcludeModule(u"Q7ScreenKeyboard*");
    EXPECT_TRUE(skin->LoadSkin(exePath().c_str(), u"Skin_Test.ini"));
    EXPECT_TRUE(skin->IsSkinLoaded());
    EXPECT_EQ(skin->GetIniValue(u"window", u"caption"), u"24");
    ASSERT_NE(skin->GetMetrics(), nullptr);
    skin->GetMetrics()->m_cyCaption = 24;
    const std::string r = record();
    EXPECT_NE(r.find("loaded=1"), std::string::npos);
    EXPECT_NE(r.find("applyOptions=15"), std::string::npos);
    EXPECT_NE(r.find("excludedModules=2"), std::string::npos);
    // One image named by the ini is found and one is not, yet the load succeeded: a missing image
    // is counted, not fatal.
    EXPECT_NE(r.find("images=1\nmissingImages=1"), std::string::npos);
    // Every window is skinned until it is removed from the list.
    HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto windows = skin->GetSkinnedWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), w), windows.end());
    skin->RemoveSkinnedWindow(w);
    windows = skin->GetSkinnedWindows();
    EXPECT_EQ(std::find(windows.begin(), windows.end(), w), windows.end());
    DestroyWindow(w);
    // Loading nothing unloads.
    EXPECT_FALSE(skin->LoadSkin(u"", u""));
    EXPECT_FALSE(skin->IsSkinLoaded());
    EXPECT_EQ(skin->GetMetrics(), nullptr);
}

TEST_F(SkinManager, MissingSkinsAndTheFailureHookLeaveItUnloaded) {
    CXTPSkinManager* skin = XTPSkinManager();
    EXPECT_FALSE(skin->LoadSkin(exePath().c_str(), u"NoSuchSkin.ini"));
    EXPECT_FALSE(skin->LoadSkin(u"C:\\Program Files\\Other\\other.exe", u"Skin_Test.ini"));
    // These arguments loaded the skin in the test above, so the hook alone accounts for the
    // failure.
    machine_->setIni("uikit", "loadFails", "1");
    EXPECT_FALSE(skin->LoadSkin(exePath().c_str(), u"Skin_Test.ini"));
    EXPECT_NE(record().find("loaded=0"), std::string::npos);
}

TEST_F(SkinManager, TheDelayHookMakesALoadTakeVirtualTime) {
    machine_->setIni("uikit", "loadDelayMs", "31000");
    const DWORD start = GetTickCount();
    EXPECT_TRUE(XTPSkinManager()->LoadSkin(exePath().c_str(), u"Skin_Test.ini"));
    // Unsigned subtraction gives the right span even if the tick count wraps between the two
    // readings.
    EXPECT_GE(GetTickCount() - start, 31000u);
}

}  // namespace
