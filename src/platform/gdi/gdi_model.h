// GDI objects of the stand-in and the deterministic font-metrics model. Internal.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winuser.h"

namespace wsi::gdi {

// A 32-bit top-down pixel buffer (0x00RRGGBB per pixel).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
    uint32_t* row(int y) { return data.data() + static_cast<size_t>(y) * width; }
};

enum class Kind { Font, Brush, Pen, Bitmap, Icon, Dc };

struct Object {
    Kind kind;
    bool stock = false;
    LOGFONTW font{};               // Font
    COLORREF color = 0;            // Brush, Pen
    bool hollow = false;           // Brush, Pen
    std::shared_ptr<Pixels> pixels;  // Bitmap, Icon (colour image)
    std::shared_ptr<Pixels> mask;    // Icon: 0 where opaque
    int resourceId = 0;            // Icon: the id it was loaded from (system or module)
    bool shared = false;           // Icon: LR_SHARED, never destroyed
    bool cursor = false;
};

// Handles: every GDI object, icons and cursors included.
HGDIOBJ insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> lookup(HGDIOBJ handle);
std::shared_ptr<Object> lookup(HGDIOBJ handle, Kind kind);

// The font a handle stands for; the system font for anything else.
LOGFONTW logFontOf(HFONT font);
LOGFONTW systemFont();
LOGFONTW defaultGuiFont();

// The metrics model. Widths are fixed per character class, scaled by the font's em height,
// so every machine measures the same text alike.
int emHeight(const LOGFONTW& font);
int charWidth(const LOGFONTW& font, char16_t ch);
int textWidth(const LOGFONTW& font, std::u16string_view text);
TEXTMETRICW textMetrics(const LOGFONTW& font);
// The average width of "a".."z" "A".."Z" (rounded) and the line height: a dialog's base units.
SIZE baseUnits(const LOGFONTW& font);

// Measures or lays out text as DrawTextW does; the lines are returned for drawing.
struct Line {
    std::u16string text;
    int width = 0;
};
std::vector<Line> layoutText(const LOGFONTW& font, std::u16string_view text, int maxWidth,
                             UINT format);

// The device context a handle stands for (null when it is none).
struct Dc;
Dc* dcOf(HDC dc);
// The pixel buffer a DC draws into, or null (window DCs draw nowhere).
Pixels* targetOf(HDC dc);

// Window DCs (they draw nowhere; only memory DCs have pixels).
HDC createWindowDc(HWND window);
bool releaseDc(HDC dc);
HWND windowOfDc(HDC dc);

// Tells whether a face is among the machine's installed fonts and gives its canonical name.
bool installedFace(std::u16string_view face, std::u16string* canonical);
std::vector<std::u16string> installedFaces();

// Icons: a standard system icon (ids 32512..32518) at a size.
HICON systemIcon(int id, int size);
int iconIdOf(HICON icon);

// The bytes of a module's resource; found tells whether it exists.
std::vector<uint8_t> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, bool* found);
// Decoders: a device-independent bitmap (with or without its file header) and PNG.
std::shared_ptr<Pixels> decodeDib(const uint8_t* data, size_t size, bool fileHeader);
std::shared_ptr<Pixels> decodePng(const uint8_t* data, size_t size, std::vector<uint8_t>* alpha);
bool encodePng(const Pixels& pixels, const std::string& file);

}  // namespace wsi::gdi
