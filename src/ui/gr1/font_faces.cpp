/*
 * Works out which typefaces the interface can use and describes fonts for GDI. The font record
 * checks its wanted names through GDI+, which empties the missing ones, and then fills the gaps
 * from other names; an empty string is therefore the signal that drives the later steps. It reads
 * the interface language once, while it is built, so the language has to be stored before the
 * record's first use. Font descriptions take the screen resolution from a second record that is
 * also read once.
 */
#include "ui/gr1/font_faces.h"

#include <gdiplus.h>

#include <atomic>
#include <cstring>

#include "Q7Foundation/Q7Singleton.h"
#include "ui/gr1/os_version.h"
#include "ui/gv2/repaint.h"

namespace Morv::gr1 {

namespace {

std::atomic<uint16_t> interfaceLanguage{0x09};

constexpr uint16_t langKorean = 0x12;

font_faces& createFontFaces() {
    static font_faces record;
    return record;
}

constinit Morv::Q7LazySingleton<font_faces> fontFacesSingleton(&createFontFaces);

screen_dpi& createScreenDpi() {
    static screen_dpi record;
    return record;
}

constinit Morv::Q7LazySingleton<screen_dpi> screenDpiSingleton(&createScreenDpi);

// The fixed-pitch face an interface language prefers, and whether it is the generic choice.
const char16_t* languageMonoFace(uint16_t language, uint8_t& generic) {
    generic = 0;
    switch (language) {
    case 0x12: return u"Malgun Gothic";
    case 0x04: return u"Microsoft YaHei UI";
    case 0x11: return u"MS UI Gothic";
    case 0x7C04: return u"Microsoft JhengHei UI";
    case 0x01:
    case 0x29: generic = 1; return u"Simplified Arabic Fixed";
    default: generic = 1; return u"Consolas";
    }
}

}  // namespace

uint16_t ui_language() { return interfaceLanguage.load(std::memory_order_acquire); }

// A later change does not reach a font_faces record that has already been built.
void set_ui_language(uint16_t language) { interfaceLanguage.store(language, std::memory_order_release); }

const font_faces& font_faces::instance() {
    static Morv::Q7SingletonCache<font_faces> cache;
    return cache(fontFacesSingleton);
}

bool font_faces::validate(tstring& face) {
    if (face.empty()) return false;
    Gdiplus::GpFontFamily* family = nullptr;
    // The null collection means the installed fonts, so files in the private collection are not
    // searched. The status is not needed: family stays null when the lookup fails.
    Gdiplus::GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family);
    if (family == nullptr) {
        face = tstring();
        return false;
    }
    // Room for 64 units, twice what a face name in a LOGFONTW can take.
    WCHAR name[LF_FACESIZE * 2] = {};
    const bool named = Gdiplus::GdipGetFamilyName(family, name, 0) == Gdiplus::Ok;
    Gdiplus::GdipDeleteFontFamily(family);
    face = named ? tstring(name) : tstring();
    return named;
}

font_faces::font_faces() {
    const uint16_t language = ui_language();
    language_mono_face = tstring(languageMonoFace(language, language_mono_is_generic));

    // GDI+ starts once for the process and stops at its exit.
    if (gv2::gdiplus_session::instance().start()) {
        const auto& listed = gv2::font_resource_list::instance().entries();
        if (!listed.empty() && Gdiplus::GdipNewPrivateFontCollection(&m_private_fonts) == Gdiplus::Ok) {
            // A file that cannot be added is passed over, and the others still go in.
            for (const auto& font : listed) Gdiplus::GdipPrivateAddFontFile(m_private_fonts, font.path.c_str());
        }
    }

    // These checks must come before the choices below, which test for empty names and use the
    // flags.
    validate(dialog_face);
    validate(dialog_face2);
    validate(korean_face);
    validate(mono_fallback_face);
    validate(mono_face);
    validate(segoe_face);
    validate(language_mono_face);
    has_dotumche = validate(korean_mono_face) ? 1 : 0;
    has_d2coding = validate(korean_mono_face2) ? 1 : 0;
    has_roboto = validate(roboto_face) ? 1 : 0;
    has_roboto_condensed = validate(roboto_condensed_face) ? 1 : 0;
    has_roboto_mono = validate(roboto_mono_face) ? 1 : 0;

    const bool koreanInterface = language == langKorean && os_version().is_at_least(6, 1);
    // The mask keeps the primary language and drops the regional part: 0x0412 & 0x3FF is 0x12.
    const bool koreanUser = (GetUserDefaultUILanguage() & 0x3FF) == langKorean;
    if (koreanUser || koreanInterface) {
        ui_face = korean_face;
        ui_face2 = korean_face;
    }
    // Also catches the Korean case when korean_face was not found and the copy above is empty.
    if (ui_face.empty()) ui_face = dialog_face;
    if (ui_face2.empty()) ui_face2 = dialog_face2;
    if (mono_face.empty()) mono_face = mono_fallback_face;
    // dialog_face is overwritten here, so this has to follow the step that may take ui_face from
    // it.
    if (koreanInterface) {
        dialog_face = ui_face;
        dialog_face2 = ui_face2;
        ui_face3 = ui_face;
    } else {
        ui_face3 = dialog_face;
    }
    if (language_mono_face.empty()) {
        language_mono_face = mono_face;
        language_mono_is_generic = 1;
    }
    // Each Korean fixed-pitch name stands in for the other when one is missing; with neither
    // installed both stay empty. The flags still tell which face was really found.
    if (has_d2coding != 0 && has_dotumche == 0) korean_mono_face = korean_mono_face2;
    if (has_d2coding == 0) korean_mono_face2 = korean_mono_face;
}

font_faces::~font_faces() {
    if (m_private_fonts != nullptr) Gdiplus::GdipDeletePrivateFontCollection(&m_private_fonts);
}

const screen_dpi& screen_dpi::instance() {
    static Morv::Q7SingletonCache<screen_dpi> cache;
    return cache(screenDpiSingleton);
}

screen_dpi::screen_dpi() : m_values{96, 96} {
    if (HDC screen = GetDC(nullptr)) {
        m_values[0] = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
}

log_font::log_font() : LOGFONTW{} {
    // A negative height asks GDI for the height of the characters, not of the whole cell.
    lfHeight = -12;
    lfWeight = FW_NORMAL;
    lfCharSet = DEFAULT_CHARSET;
    lfQuality = CLEARTYPE_QUALITY;
}

LOGFONTW& log_font::set_face_and_size(const char16_t* face, int32_t size, int32_t sizeUnit) {
    // Clearing the whole array leaves a terminator behind a name cut at 31 units. A null face
    // gives an empty name.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    for (size_t i = 0; face != nullptr && face[i] != 0 && i < LF_FACESIZE - 1; ++i) lfFaceName[i] = face[i];
    set_size(size, sizeUnit);
    return *this;
}

void log_font::set_size(int32_t size, int32_t sizeUnit) {
    if (sizeUnit == pixels) {
        lfHeight = -size;
        return;
    }
    const int32_t dpi = sizeUnit == points_at_96_dpi ? screen_dpi::instance()[1] : screen_dpi::instance()[0];
    // Adding 0.5 before the cast rounds to the nearest pixel: 8 points at 96 dpi are 10.67, which
    // becomes 11 and a height of -11.
    lfHeight = -static_cast<LONG>(static_cast<float>(size) * static_cast<float>(dpi) / 72.0f + 0.5f);
}

}  // namespace Morv::gr1
