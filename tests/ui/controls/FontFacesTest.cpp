// Interface faces chosen from the installed fonts and the interface language; logical fonts.
#include <windows.h>
#include <gdiplus.h>

#include "ControlsMachine.h"
#include "ui/gr1/font_faces.h"
#include "ui/gv2/repaint.h"
#include "wsi/gdiplus_startups.h"

using namespace Morv;

namespace {

using controlstest::ControlsMachine;

class FontFaces : public ControlsMachine {
protected:
    // The interface language and the font list are shared by the process, so both are reset here.
    // 0x09 is English, the language that tests expect when they don't set one.
    void TearDown() override {
        gr1::set_ui_language(0x09);
        gv2::font_resource_list::instance().clear();
        ControlsMachine::TearDown();
    }
    // Builds the machine first, because the faces are chosen while font_faces is constructed. The
    // language passed here is that of Windows. The interface's own language comes from
    // set_ui_language, which must be called before this. Versions other than 10 all get build
    // 7601, so 6.0 and 6.1 differ only in the minor number.
    gr1::font_faces facesOn(const std::string& installed, uint16_t userUiLanguage = 0x409, DWORD major = 10,
                            DWORD minor = 0) {
        wsi::testkit::MachineBuilder builder;
        builder.set("fonts", "installed", installed)
            .set("locale", "uiLanguage", std::to_string(userUiLanguage))
            .windowsVersion(major, minor, major == 10 ? 19045 : 7601);
        build(builder);
        return gr1::font_faces();
    }
};

// Lacks JhengHei, the Korean fixed faces and the Roboto family, so tests can see the fallbacks or
// append one of these names.
const std::string everyFace =
    "MS Shell Dlg,MS Shell Dlg 2,Malgun Gothic,Courier New,Consolas,Segoe UI,MS UI Gothic,Microsoft YaHei UI";

TEST_F(FontFaces, EnglishInterfaceKeepsTheDialogFacesAndTheGenericMonoFace) {
    const gr1::font_faces faces = facesOn(everyFace);
    EXPECT_EQ(faces.dialog_face.str(), u"MS Shell Dlg");
    EXPECT_EQ(faces.dialog_face2.str(), u"MS Shell Dlg 2");
    EXPECT_EQ(faces.ui_face.str(), u"MS Shell Dlg");
    EXPECT_EQ(faces.ui_face2.str(), u"MS Shell Dlg 2");
    EXPECT_EQ(faces.ui_face3.str(), u"MS Shell Dlg");
    // Consolas wins over Courier New when both are installed.
    EXPECT_EQ(faces.mono_face.str(), u"Consolas");
    EXPECT_EQ(faces.language_mono_face.str(), u"Consolas");
    EXPECT_EQ(faces.language_mono_is_generic, 1);
    EXPECT_EQ(faces.segoe_face.str(), u"Segoe UI");
    // Neither Korean fixed face is installed: both stay empty, no flag is set.
    EXPECT_TRUE(faces.korean_mono_face.empty());
    EXPECT_TRUE(faces.korean_mono_face2.empty());
    // The flags are never negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(faces.has_dotumche + faces.has_d2coding + faces.has_roboto + faces.has_roboto_condensed +
                  faces.has_roboto_mono,
              0);
}

TEST_F(FontFaces, MissingMonoFacesFallBack) {
    struct Case {
        const char* installed;
        const char16_t* mono;
    };
    // Without Consolas the choice falls to Courier New. With neither installed the face stays
    // empty instead of naming a font that isn't there.
    const Case cases[] = {
        {"MS Shell Dlg,MS Shell Dlg 2,Courier New", u"Courier New"},
        {"MS Shell Dlg,MS Shell Dlg 2", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        const gr1::font_faces faces = facesOn(c.installed);
        EXPECT_EQ(faces.mono_face.str(), c.mono);
        EXPECT_EQ(faces.language_mono_face.str(), c.mono);
        EXPECT_EQ(faces.language_mono_is_generic, 1);
    }
}

TEST_F(FontFaces, KoreanWindowsWithAnEnglishInterfaceUsesTheKoreanFaceOnlyForTheUiFaces) {
    // 0x412 is Korean as the language of Windows, while the interface stays English. Only the
    // first two interface faces follow Windows. The dialog faces and the third interface face do
    // not.
    const gr1::font_faces faces = facesOn(everyFace, 0x412);
    EXPECT_EQ(faces.ui_face.str(), u"Malgun Gothic");
    EXPECT_EQ(faces.ui_face2.str(), u"Malgun Gothic");
    EXPECT_EQ(faces.dialog_face2.str(), u"MS Shell Dlg 2");
    EXPECT_EQ(faces.ui_face3.str(), u"MS Shell Dlg");
}

TEST_F(FontFaces, KoreanInterfaceReplacesTheDialogFacesFromWindows7On) {
    gr1::set_ui_language(0x12);
    const gr1::font_faces seven = facesOn(everyFace, 0x409, 6, 1);
    EXPECT_EQ(seven.dialog_face.str(), u"Malgun Gothic");
    EXPECT_EQ(seven.dialog_face2.str(), u"Malgun Gothic");
    EXPECT_EQ(seven.ui_face3.str(), u"Malgun Gothic");
    EXPECT_EQ(seven.language_mono_face.str(), u"Malgun Gothic");
    EXPECT_EQ(seven.language_mono_is_generic, 0);

    // Malgun Gothic is installed here too and the language is still Korean, so the Windows version
    // alone keeps the shell faces.
    const gr1::font_faces vista = facesOn(everyFace, 0x409, 6, 0);
    EXPECT_EQ(vista.dialog_face.str(), u"MS Shell Dlg");
    EXPECT_EQ(vista.ui_face2.str(), u"MS Shell Dlg 2");
}

TEST_F(FontFaces, LanguageMonoFaceFollowsTheInterfaceLanguage) {
    struct Case {
        uint16_t language;
        const char16_t* face;
        uint8_t generic;
    };
    // The generic flag tells whether the language got a face of its own. It is 1 when the plain
    // mono face is used, be it because the language's face is missing or because it has none, as
    // with 0x01.
    const Case cases[] = {
        {0x11, u"MS UI Gothic", 0},
        {0x04, u"Microsoft YaHei UI", 0},
        {0x7C04, u"Consolas", 1},  // JhengHei is not installed: the mono face stands in
        {0x01, u"Consolas", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        gr1::set_ui_language(c.language);
        const gr1::font_faces faces = facesOn(everyFace);
        EXPECT_EQ(faces.language_mono_face.str(), c.face);
        EXPECT_EQ(faces.language_mono_is_generic, c.generic);
    }
}

TEST_F(FontFaces, KoreanFixedFacesStandInForEachOther) {
    const gr1::font_faces d2only = facesOn(everyFace + ",D2Coding");
    EXPECT_EQ(d2only.korean_mono_face.str(), u"D2Coding");
    EXPECT_EQ(d2only.korean_mono_face2.str(), u"D2Coding");
    EXPECT_EQ(d2only.has_d2coding, 1);
    // The flags report what is installed, not what stands in: both Korean faces are filled, yet
    // this one stays 0.
    EXPECT_EQ(d2only.has_dotumche, 0);

    const gr1::font_faces dotumOnly = facesOn(everyFace + ",DotumChe,Roboto Mono");
    EXPECT_EQ(dotumOnly.korean_mono_face.str(), u"DotumChe");
    EXPECT_EQ(dotumOnly.korean_mono_face2.str(), u"DotumChe");
    EXPECT_EQ(dotumOnly.has_roboto_mono, 1);
    // Faces are matched by their whole name, so "Roboto Mono" doesn't count as "Roboto".
    EXPECT_EQ(dotumOnly.has_roboto, 0);
}

TEST_F(FontFaces, ValidateGivesTheCanonicalNameOrClears) {
    // Called only to set up the machine with its fonts. The returned faces are not needed.
    facesOn(everyFace);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    gr1::tstring face(u"sEGOE ui");
    // Works in place: a known name is replaced by its installed spelling, an unknown one is
    // emptied.
    EXPECT_TRUE(gr1::font_faces::validate(face));
    EXPECT_EQ(face.str(), u"Segoe UI");
    gr1::tstring missing(u"Wingdings 9");
    EXPECT_FALSE(gr1::font_faces::validate(missing));
    EXPECT_TRUE(missing.empty());
    gr1::tstring empty;
    EXPECT_FALSE(gr1::font_faces::validate(empty));
    Gdiplus::GdiplusShutdown(token);
}

// The faces are checked in the process's GDI+ session, which the other helpers share: GDI+
// starts at most once, however often the faces are built, and keeps running afterwards.
TEST_F(FontFaces, GdiplusStartsOnceForTheProcess) {
    // An earlier test in the same process may have started the session already, so the test
    // compares startups before and after: one more if it wasn't running, none if it was.
    const bool wasRunning = gv2::gdiplus_session::instance().token() != 0;
    const unsigned before = wsi::gdiplus::startups();
    for (int i = 0; i < 3; ++i) {
        facesOn(everyFace);
        EXPECT_TRUE(gv2::gdiplus_session::instance().start());
    }
    EXPECT_EQ(wsi::gdiplus::startups() - before, wasRunning ? 0u : 1u);
    EXPECT_NE(gv2::gdiplus_session::instance().token(), 0u);
}

TEST_F(FontFaces, ListedFontFilesMakeThePrivateCollection) {
    // With no files listed there is no collection at all.
    EXPECT_EQ(facesOn(everyFace).private_fonts(), nullptr);

    build(wsi::testkit::MachineBuilder()
              .file(u"C:\\Fonts\\extra.ttf", "Extra Sans")
              .file(u"C:\\Fonts\\extra-mono.ttf", "Extra Mono\r\n"));
    auto& listed = gv2::font_resource_list::instance();
    listed.add(gr1::tstring(u"C:\\Fonts\\extra.ttf"), FR_PRIVATE);
    // A listed file that doesn't exist must not stop the one after it from being loaded.
    listed.add(gr1::tstring(u"C:\\Fonts\\missing.ttf"), FR_PRIVATE);
    listed.add(gr1::tstring(u"C:\\Fonts\\extra-mono.ttf"), FR_PRIVATE);
    // Constructed directly, because facesOn would build another machine without these files.
    const gr1::font_faces faces;
    ASSERT_NE(faces.private_fonts(), nullptr);
    struct Case {
        const char16_t* family;
        Gdiplus::Status status;
    };
    // Families are found regardless of case, and the line break after "Extra Mono" in the file is
    // not part of its name.
    const Case cases[] = {
        {u"extra sans", Gdiplus::Ok},
        {u"Extra Mono", Gdiplus::Ok},
        {u"Segoe UI", Gdiplus::FontFamilyNotFound},  // installed, not added
    };
    for (const Case& c : cases) {
        Gdiplus::GpFontFamily* family = nullptr;
        EXPECT_EQ(Gdiplus::GdipCreateFontFamilyFromName(c.family, faces.private_fonts(), &family), c.status);
        // The family is created only on success, so there is nothing to delete in the case that
        // isn't found.
        if (family != nullptr) Gdiplus::GdipDeleteFontFamily(family);
    }
}

TEST_F(FontFaces, LogFontSizes) {
    struct Case {
        int32_t size;
        int32_t unit;
        LONG height;
    };
    // Unit 0 takes points at 96 dpi: 9 gives 9 * 96 / 72 = 12, 10 gives 13.33 and becomes 13, 8
    // gives 10.67 and becomes 11. Unit 2 takes pixels as they are. A negative height asks GDI for
    // the character height, not the cell height.
    const Case cases[] = {{9, 0, -12}, {10, 0, -13}, {16, 2, -16}, {8, 0, -11}};
    for (const auto& c : cases) {
        // Packs both inputs into one number: size 16 with unit 2 shows as 162.
        SCOPED_TRACE(c.size * 10 + c.unit);
        gr1::log_font font;
        font.set_size(c.size, c.unit);
        EXPECT_EQ(font.lfHeight, c.height);
    }
    // The screen's resolution of this machine is 96 dpi as well.
    EXPECT_EQ(gr1::screen_dpi::instance()[1], 96);
    gr1::log_font screen;
    screen.set_size(9, 1);
    // Unit 1 uses the screen's resolution. Doubling, adding 1 and halving rounds in whole numbers:
    // at 96 dpi, 9 * 96 * 2 / 72 = 24, and 25 / 2 gives 12.
    EXPECT_EQ(screen.lfHeight, -(9 * gr1::screen_dpi::instance()[0] * 2 / 72 + 1) / 2);
}

TEST_F(FontFaces, LogFontDefaultsAndFaceLimit) {
    gr1::log_font font;
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_EQ(font.lfQuality, 5);
    font.set_face_and_size(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", 9, 0);
    // The field holds 32 characters including the terminator, so the name of 36 is cut to 31.
    EXPECT_EQ(std::u16string(font.lfFaceName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    EXPECT_EQ(font.lfHeight, -12);
}

}  // namespace
