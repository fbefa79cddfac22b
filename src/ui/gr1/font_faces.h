// The typefaces of the user interface: one process-wide record of face names checked
// against the installed fonts, with faces of their own for some interface languages, the
// process's added font files in a GDI+ private collection, and logical-font descriptions sized
// in points or pixels.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstdint>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

// The interface language (a primary LANGID) that the face choice follows; 0x09 (English)
// until the skin loader stores the selected one.
uint16_t ui_language();
void set_ui_language(uint16_t language);

class font_faces {
public:
    // The process-wide record, built on first use.
    static const font_faces& instance();

    // Builds the record for the current interface language and the installed fonts, in the
    // process's GDI+ session, which it starts when needed and leaves running.
    font_faces();
    ~font_faces();
    font_faces(const font_faces&) = delete;
    font_faces& operator=(const font_faces&) = delete;

    // True when the face is installed; the name then becomes the family's canonical name.
    // Otherwise (also for an empty name) the name is cleared.
    static bool validate(tstring& face);

    tstring dialog_face{u"MS Shell Dlg"};
    tstring dialog_face2{u"MS Shell Dlg 2"};
    tstring korean_face{u"Malgun Gothic"};
    tstring mono_fallback_face{u"Courier New"};
    tstring mono_face{u"Consolas"};
    tstring segoe_face{u"Segoe UI"};
    tstring korean_mono_face{u"DotumChe"};
    tstring korean_mono_face2{u"D2Coding"};
    tstring roboto_face{u"Roboto"};
    tstring roboto_condensed_face{u"Roboto Condensed"};
    tstring roboto_mono_face{u"Roboto Mono"};
    tstring ui_face;
    tstring ui_face2;
    tstring ui_face3;
    tstring language_mono_face;
    uint8_t language_mono_is_generic = 0;
    uint8_t has_dotumche = 0;
    uint8_t has_d2coding = 0;
    uint8_t has_roboto = 0;
    uint8_t has_roboto_condensed = 0;
    uint8_t has_roboto_mono = 0;

    // The font files added to the process, as a GDI+ collection; null when none was listed.
    Gdiplus::GpFontCollection* private_fonts() const { return m_private_fonts; }

private:
    Gdiplus::GpFontCollection* m_private_fonts = nullptr;
};

// The screen's vertical resolution ([0], 96 without a screen device context) and the
// constant 96 ([1]), read once.
class screen_dpi {
public:
    static const screen_dpi& instance();
    screen_dpi();
    int32_t operator[](size_t index) const { return m_values[index]; }

private:
    int32_t m_values[2];
};

// A LOGFONTW with the defaults of the interface: 12 pixels, normal weight, ClearType.
class log_font : public LOGFONTW {
public:
    enum unit : int32_t { points_at_96_dpi = 0, points_at_screen_dpi = 1, pixels = 2 };

    log_font();
    // Takes at most 31 units of the face.
    LOGFONTW& set_face_and_size(const char16_t* face, int32_t size, int32_t sizeUnit);
    // Pixels give the height -size; points are converted at 96 dpi (unit 0) or at the
    // screen's resolution (any other unit).
    void set_size(int32_t size, int32_t sizeUnit);
};

}  // namespace Morv::gr1
