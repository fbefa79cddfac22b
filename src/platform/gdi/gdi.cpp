// GDI objects and device contexts: fonts, brushes, pens, bitmaps with real pixel buffers,
// icons and cursors, drawing into those buffers, and text measured with the metrics model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "gdi_model.h"
#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/module_api.h"

namespace wsi::gdi {

// Keeps a process-wide table of handles to drawing objects and device contexts, and draws by
// writing 32-bit pixels into the bitmap selected into a memory DC. A drawing call first turns its
// handle into a Dc, adds the DC's origin to the coordinates and clips to the bitmap. A window DC
// has no bitmap, so its drawing is dropped. Text has no real glyphs: measuring, line layout and
// drawing share one model of character widths. The table's lock is not recursive, so code that
// holds it must not call insert, lookup, dcOf or anything that reaches them.
struct Dc {
    HWND window = nullptr;  // a window's DC draws nowhere
    bool memory = false;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    // Added to the coordinates at the moment of drawing. The current position below is stored
    // without it, so moving the origin also moves where the next line starts.
    POINT origin{0, 0};
    POINT current{0, 0};
    // SaveDC fills this by position, so the order of the members must match the list there.
    // Swapping two members of the same type, such as the colours, would still compile and silently
    // exchange them.
    struct Saved {
        HBITMAP bitmap;
        HFONT font;
        HBRUSH brush;
        HPEN pen;
        COLORREF textColor, bkColor;
        int bkMode;
        POINT origin;
    };
    std::vector<Saved> saved;
};

namespace {

// One lock guards both maps and the counter. Objects and DCs draw their handle values from the
// same counter, so a value names at most one of the two, which GetObjectType depends on. Released
// values are not handed out again.
struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    std::unordered_map<uintptr_t, std::unique_ptr<Dc>> dcs;
    uintptr_t next = 0x40000;
};

// Allocated once and not freed, so that handles still work while other static objects are being
// destroyed at exit.
Table& table() {
    static Table* t = new Table;
    return *t;
}

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long face
// name is cut but still ends in a zero.
LOGFONTW makeFont(const char16_t* face, LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::u16string f(face);
    std::copy_n(f.data(), std::min<size_t>(f.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return lf;
}

// Creates the whole set on the first request and then hands out the same handles. The first call
// goes through insert and takes the table lock, so the caller must not hold it. An index outside
// the array, or one with no object assigned, gives null.
HGDIOBJ stock(int index) {
    static std::once_flag once;
    static HGDIOBJ objects[20]{};
    std::call_once(once, [] {
        auto brush = [](COLORREF c, bool hollow) {
            auto o = std::make_shared<Object>();
            o->kind = Kind::Brush;
            o->color = c;
            o->hollow = hollow;
            // The stock mark makes DeleteObject report success but leave the object in the table,
            // since every user shares this handle.
            o->stock = true;
            return insert(o);
        };
        auto pen = [](COLORREF c, bool hollow) {
            auto o = std::make_shared<Object>();
            o->kind = Kind::Pen;
            o->color = c;
            o->hollow = hollow;
            o->stock = true;
            return insert(o);
        };
        auto font = [](const LOGFONTW& lf) {
            auto o = std::make_shared<Object>();
            o->kind = Kind::Font;
            o->font = lf;
            o->stock = true;
            return insert(o);
        };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), false);
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128), false);
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), false);
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
        objects[NULL_BRUSH] = brush(0, true);
        objects[WHITE_PEN] = pen(RGB(255, 255, 255), false);
        objects[BLACK_PEN] = pen(0, false);
        objects[NULL_PEN] = pen(0, true);
        objects[OEM_FIXED_FONT] = font(makeFont(u"Terminal", 12, FW_NORMAL));
        objects[ANSI_FIXED_FONT] = font(makeFont(u"Courier", 13, FW_NORMAL));
        objects[ANSI_VAR_FONT] = font(makeFont(u"MS Sans Serif", 13, FW_NORMAL));
        objects[SYSTEM_FONT] = font(systemFont());
        objects[DEVICE_DEFAULT_FONT] = font(systemFont());
        objects[DEFAULT_GUI_FONT] = font(defaultGuiFont());
    });
    return index >= 0 && index < 20 ? objects[index] : nullptr;
}

// Negative sizes become zero and give an empty buffer. The factors are widened before the
// multiplication, so that a large area is not computed in int.
std::shared_ptr<Pixels> makePixels(int width, int height, uint32_t fill) {
    auto p = std::make_shared<Pixels>();
    p->width = std::max(0, width);
    p->height = std::max(0, height);
    p->data.assign(static_cast<size_t>(p->width) * static_cast<size_t>(p->height), fill);
    return p;
}

// COLORREF keeps red in the low byte while pixels keep it in the third, so the two must not be
// mixed. RGB(255, 128, 0) is 0x0080FF as a COLORREF and 0xFF8000 as a pixel.
uint32_t toPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
COLORREF fromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Takes a rectangle in bitmap coordinates, with right and bottom exclusive, and clips it to the
// target. A null target is accepted, which lets callers paint on a window DC without a check. An
// inverted or fully outside rectangle paints nothing: with width 10, left 12 and right 20 clip to
// 12 and 10, and the larger of the two then serves as the end.
void fill(Pixels* target, RECT r, uint32_t value) {
    if (target == nullptr) return;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, target->width);
    r.bottom = std::min<LONG>(r.bottom, target->height);
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill(target->row(y) + r.left, target->row(y) + std::max(r.left, r.right), value);
}

// Matches known names and anything containing "mono". Only ASCII letters are lowered before the
// comparison, so the result does not depend on a locale.
bool isMonospace(std::u16string_view face) {
    std::u16string f(face);
    for (auto& c : f)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return f == u"consolas" || f == u"courier new" || f == u"courier" || f == u"lucida console" ||
           f == u"terminal" || f == u"dotumche" || f == u"d2coding" || f.find(u"mono") != std::u16string::npos ||
           f == u"simplified arabic fixed";
}

// Character widths in thousandths of the em height.
int widthUnits(char16_t ch) {
    // Surrogate halves also fall in this range, so a character outside the basic plane counts as
    // two wide ones.
    if (ch >= 0x2E80) return 1000;  // CJK and other wide scripts
    // The exceptions must come before the letter ranges below: "i" has to give 250 here, not the
    // 520 of other small letters.
    switch (ch) {
        case u'i': case u'j': case u'l': case u'.': case u',': case u':': case u';': case u'\'':
        case u'!': case u'|': return 250;
        case u'f': case u't': case u'r': case u'I': case u' ': case u'(': case u')': case u'[':
        case u']': case u'-': case u'/': case u'\\': case u'"': return 330;
        case u'm': return 830;
        case u'w': return 720;
        case u'M': return 800;
        case u'W': return 900;
        case u'@': return 900;
        case u'%': return 800;
        default: break;
    }
    if (ch >= u'0' && ch <= u'9') return 550;
    if (ch >= u'a' && ch <= u'z') return 520;
    if (ch >= u'A' && ch <= u'Z') return 640;
    if (ch >= 0xC0 && ch < 0x2E80) return 580;  // accented Latin, Greek, Cyrillic, Arabic...
    return 450;
}

}  // namespace

// The table takes a share in the object and keeps it until DeleteObject. The returned handle is a
// table key, not an address, and must not be dereferenced.
HGDIOBJ insert(std::shared_ptr<Object> object) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HGDIOBJ>(value);
}

// Gives the caller a share of its own, so the object stays alive for the rest of the call even if
// its handle is deleted meanwhile.
std::shared_ptr<Object> lookup(HGDIOBJ handle) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

// A handle of another kind is treated like an unknown one, so callers need only one null check
// before using the fields of that kind.
std::shared_ptr<Object> lookup(HGDIOBJ handle, Kind kind) {
    auto o = lookup(handle);
    return o && o->kind == kind ? o : nullptr;
}

LOGFONTW systemFont() { return makeFont(u"System", 16, FW_BOLD); }
LOGFONTW defaultGuiFont() { return makeFont(u"MS Shell Dlg", -11, FW_NORMAL); }

// A font deleted while still selected, or a handle that is no font, falls back to the system font,
// so text calls have something to measure with.
LOGFONTW logFontOf(HFONT font) {
    auto o = lookup(font, Kind::Font);
    return o ? o->font : systemFont();
}

int emHeight(const LOGFONTW& font) {
    // A negative height is the em height; a positive one is the cell height.
    if (font.lfHeight < 0) return -font.lfHeight;
    if (font.lfHeight == 0) return 12;
    // The em is taken as 85 percent of the cell, rounded: a cell height of 16 gives (1360 + 50) /
    // 100 = 14.
    return std::max<LONG>(1, (font.lfHeight * 85 + 50) / 100);
}

// Scales the thousandths to pixels and rounds. For "a" in the 16-high bold system font the em is
// 14: 520 becomes 572 for the weight, and (572 * 14 + 500) / 1000 gives 8. Tabs have no width
// here, because their size depends on the position; layoutText and tabbedWidth work that out.
int charWidth(const LOGFONTW& font, char16_t ch) {
    const int em = emHeight(font);
    // In a monospace font a wide character has twice the units of a narrow one, so it takes about
    // two cells.
    int units = isMonospace(font.lfFaceName) ? (ch >= 0x2E80 ? 1100 : 550) : widthUnits(ch);
    if (font.lfWeight >= FW_SEMIBOLD) units = units * 11 / 10;
    if (ch == u'\t') units = 0;
    // At least one pixel for anything but a tab, so that tiny fonts still advance and the letter
    // average in baseUnits cannot become zero.
    return std::max(ch == u'\t' ? 0 : 1, (units * em + 500) / 1000);
}

// Adds widths that are already rounded per character. Widths of pieces therefore add up exactly to
// the width of the whole, and drawGlyphs ends where the measurement says.
int textWidth(const LOGFONTW& font, std::u16string_view text) {
    int width = 0;
    for (char16_t ch : text) width += charWidth(font, ch);
    return width;
}

// Derives everything from the height. For lfHeight -11 the em is 11, the height (1298 + 50) / 100
// = 13, the ascent 10, the descent 3 and the internal leading 2.
TEXTMETRICW textMetrics(const LOGFONTW& font) {
    TEXTMETRICW tm{};
    const int em = emHeight(font);
    tm.tmHeight = font.lfHeight > 0 ? font.lfHeight : (em * 118 + 50) / 100;
    tm.tmAscent = (tm.tmHeight * 80 + 50) / 100;
    // Taken as the remainder and not rounded separately, so that ascent and descent add up to the
    // height.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = tm.tmHeight - em;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = baseUnits(font).cx;
    tm.tmMaxCharWidth = charWidth(font, u'W');
    tm.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font.lfItalic;
    tm.tmUnderlined = font.lfUnderline;
    tm.tmStruckOut = font.lfStrikeOut;
    tm.tmPitchAndFamily = isMonospace(font.lfFaceName) ? 0x30 : 0x27;
    tm.tmCharSet = font.lfCharSet;
    return tm;
}

// Averages the 52 upper and lower case letters, rounding to nearest. The default GUI font, height
// -11, has a letter total of 330, so (330 + 26) / 52 gives 6, with a height of 13.
SIZE baseUnits(const LOGFONTW& font) {
    int total = 0;
    for (char16_t c = u'a'; c <= u'z'; ++c) total += charWidth(font, c);
    for (char16_t c = u'A'; c <= u'Z'; ++c) total += charWidth(font, c);
    const int em = emHeight(font);
    // The height formula is repeated from textMetrics and has to stay equal to it. Calling
    // textMetrics here would recurse without end, because it calls this function for the average
    // width.
    const LONG height = font.lfHeight > 0 ? font.lfHeight : (em * 118 + 50) / 100;
    return SIZE{(total + 26) / 52, height};
}

// Works in three steps: handle the prefix marks, split into paragraphs at line ends, then wrap
// each paragraph if asked. The result has at least one line, even for empty text, and maxWidth
// matters only when wrapping. DrawTextW uses it for measuring and drawing alike, so both see the
// same lines.
std::vector<Line> layoutText(const LOGFONTW& font, std::u16string_view input, int maxWidth, UINT format) {
    // Prefix characters: "&x" shows x underlined, "&&" shows "&".
    std::u16string text;
    // Done before any measuring, so that the marks add no width. "Save && E&xit" becomes "Save &
    // Exit"; a single mark at the very end is dropped too.
    if ((format & DT_NOPREFIX) == 0) {
        for (size_t i = 0; i < input.size(); ++i) {
            if (input[i] == u'&') {
                if (i + 1 < input.size() && input[i + 1] == u'&') {
                    text += u'&';
                    ++i;
                }
                continue;
            }
            text += input[i];
        }
    } else {
        text.assign(input);
    }
    // Cannot be zero, as the average letter is at least one pixel wide; the division below depends
    // on that.
    const int tabWidth = 8 * baseUnits(font).cx;
    auto widthOf = [&](std::u16string_view s) {
        int w = 0;
        for (char16_t ch : s) {
            // A tab moves to the next multiple of the tab width, and by a full step when already
            // on one. With a tab width of 48, positions 47 and 48 lead to 48 and 96. Without
            // DT_EXPANDTABS a tab adds nothing.
            if (ch == u'\t' && (format & DT_EXPANDTABS) != 0) w = (w / tabWidth + 1) * tabWidth;
            else w += charWidth(font, ch);
        }
        return w;
    };
    std::vector<Line> lines;
    std::vector<std::u16string> paragraphs;
    if ((format & DT_SINGLELINE) != 0) {
        paragraphs.push_back(text);
    } else {
        std::u16string current;
        // CR LF, a lone CR and a lone LF each end one paragraph. The last paragraph is added even
        // when empty, so text that ends in a line break gets an empty final line.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r') {
                if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                paragraphs.push_back(current);
                current.clear();
            } else if (text[i] == u'\n') {
                paragraphs.push_back(current);
                current.clear();
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(current);
    }
    const bool wrap = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
    for (const auto& paragraph : paragraphs) {
        if (!wrap) {
            lines.push_back({paragraph, widthOf(paragraph)});
            continue;
        }
        // Breaks at blanks; a word wider than the line stays whole on a line of its own.
        size_t start = 0;
        while (start <= paragraph.size()) {
            // best is the end of the longest run of words accepted so far, and lineEnd is where
            // the search for the next blank begins.
            size_t lineEnd = start, best = std::u16string::npos;
            while (lineEnd < paragraph.size()) {
                size_t wordEnd = paragraph.find(u' ', lineEnd);
                if (wordEnd == std::u16string::npos) wordEnd = paragraph.size();
                // Measures from the start of the line every time, as tab widths depend on
                // position. The first word is accepted at any width because best is still unset.
                // In "aa bb cc" with room for one word, the break after "aa" is kept, "aa bb" is
                // too wide, and the line becomes "aa".
                if (widthOf(std::u16string_view(paragraph).substr(start, wordEnd - start)) > maxWidth &&
                    best != std::u16string::npos)
                    break;
                best = wordEnd;
                lineEnd = wordEnd + 1;
                if (wordEnd == paragraph.size()) break;
            }
            // Reached only for an empty paragraph, where the inner loop does not run; it yields
            // one empty line.
            if (best == std::u16string::npos) best = paragraph.size();
            std::u16string line = paragraph.substr(start, best - start);
            while (!line.empty() && line.back() == u' ') line.pop_back();
            lines.push_back({line, widthOf(line)});
            if (best >= paragraph.size()) break;
            // best points at a blank, and skipping the blanks is what moves start forward and
            // keeps them off the next line. If only blanks remain, the paragraph ends without
            // another line.
            start = best;
            while (start < paragraph.size() && paragraph[start] == u' ') ++start;
            if (start >= paragraph.size()) break;
        }
    }
    return lines;
}

// The table keeps ownership and the lock covers only the search. The pointer is good until the DC
// is released, so a DC must not be released while another call is using it.
Dc* dcOf(HDC dc) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.dcs.find(reinterpret_cast<uintptr_t>(dc));
    return it == t.dcs.end() ? nullptr : it->second.get();
}

// Null for an unknown DC, a window DC, or a memory DC whose bitmap was deleted. The pointer is
// borrowed from the object in the table, so the bitmap must outlive its use.
Pixels* targetOf(HDC dc) {
    Dc* d = dcOf(dc);
    if (d == nullptr || d->bitmap == nullptr) return nullptr;
    auto o = lookup(d->bitmap, Kind::Bitmap);
    return o ? o->pixels.get() : nullptr;
}

// Reads a comma-separated list from the machine settings, with a built-in list when that is empty.
// Blanks around names are cut and empty entries skipped, so "Arial, ,Tahoma" gives two faces. The
// list is read and split anew on each call.
std::vector<std::u16string> installedFaces() {
    std::string list = wsi::machine().get("fonts", "installed");
    if (list.empty())
        list = "Arial,Calibri,Cambria,Consolas,Courier New,Georgia,Lucida Console,Malgun Gothic,"
               "Microsoft JhengHei UI,Microsoft Sans Serif,Microsoft YaHei UI,MS Gothic,MS Shell Dlg,"
               "MS Shell Dlg 2,MS UI Gothic,Segoe UI,Tahoma,Times New Roman,Verdana";
    std::vector<std::u16string> faces;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string face = list.substr(start, end - start);
        while (!face.empty() && face.front() == ' ') face.erase(face.begin());
        while (!face.empty() && face.back() == ' ') face.pop_back();
        if (!face.empty()) faces.push_back(wsi::toUtf16(face));
        start = end + 1;
    }
    return faces;
}

// Compares without regard to ASCII case and reports the spelling of the list through canonical,
// which is left untouched when nothing matches.
bool installedFace(std::u16string_view face, std::u16string* canonical) {
    auto lowerOf = [](std::u16string_view s) {
        std::u16string out(s);
        for (auto& c : out)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return out;
    };
    for (const auto& f : installedFaces()) {
        if (lowerOf(f) == lowerOf(face)) {
            if (canonical != nullptr) *canonical = f;
            return true;
        }
    }
    return false;
}

HICON systemIcon(int id, int size) {
    static std::mutex lock;
    static std::map<std::pair<int, int>, HICON> icons;
    std::lock_guard<std::mutex> guard(lock);
    // Indexing creates a null slot on first use, which then receives the handle. Later requests
    // for the same id and size get the same icon, so callers share it. This lock is held while
    // insert takes the table lock, so the two must not be taken in the opposite order.
    auto& slot = icons[{id, size}];
    if (slot == nullptr) {
        auto o = std::make_shared<Object>();
        o->kind = Kind::Icon;
        o->resourceId = id;
        o->shared = true;
        o->pixels = makePixels(size, size, 0xFFFFFF);
        o->mask = makePixels(size, size, 0);
        slot = static_cast<HICON>(insert(o));
    }
    return slot;
}

int iconIdOf(HICON icon) {
    auto o = lookup(icon, Kind::Icon);
    return o ? o->resourceId : 0;
}

}  // namespace wsi::gdi

using namespace wsi::gdi;

namespace {

// Fetches the stock objects before locking: GetStockObject may insert them on first use, and that
// would block forever on the lock taken below. The bitmap and window stay as the caller set them.
HDC newDc(std::unique_ptr<Dc> dc) {
    dc->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.dcs.emplace(value, std::move(dc));
    return reinterpret_cast<HDC>(value);
}

LOGFONTW dcFont(HDC dc) {
    Dc* d = dcOf(dc);
    return d != nullptr ? logFontOf(d->font) : systemFont();
}

}  // namespace

namespace wsi::gdi {
// Leaves memory false and the bitmap null. SelectObject then refuses bitmaps for this DC, so it
// has no pixels to draw on for its whole life.
HDC createWindowDc(HWND window) {
    auto dc = std::make_unique<Dc>();
    dc->window = window;
    return newDc(std::move(dc));
}
// Removes only the DC. The objects selected into it belong to whoever created them and stay in the
// table. A second release of the same handle gives false.
bool releaseDc(HDC dc) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.dcs.erase(reinterpret_cast<uintptr_t>(dc)) > 0;
}
HWND windowOfDc(HDC dc) {
    Dc* d = dcOf(dc);
    return d != nullptr ? d->window : nullptr;
}
}  // namespace wsi::gdi

HGDIOBJ GetStockObject(int object) { return stock(object); }

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) return nullptr;
    auto o = std::make_shared<Object>();
    o->kind = Kind::Font;
    o->font = *font;
    // The caller's name may fill the whole array without a zero, and later code reads it as a
    // zero-terminated string.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(insert(o));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face != nullptr) {
        std::u16string f(face);
        std::copy_n(f.data(), std::min<size_t>(f.size(), LF_FACESIZE - 1), lf.lfFaceName);
    }
    return CreateFontIndirectW(&lf);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Brush;
    o->color = color;
    return static_cast<HBRUSH>(insert(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr) return nullptr;
    auto o = std::make_shared<Object>();
    o->kind = Kind::Brush;
    o->color = brush->lbColor;
    o->hollow = brush->lbStyle == BS_NULL;
    return static_cast<HBRUSH>(insert(o));
}

HPEN CreatePen(int style, int, COLORREF color) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Pen;
    o->color = color;
    o->hollow = style == PS_NULL;
    return static_cast<HPEN>(insert(o));
}

// The supplied bits are copied only at 32 bits per pixel, and must then hold width * height * 4
// bytes without row padding; otherwise the bitmap starts black. A zero size is allowed and gives
// an empty bitmap, a negative one gives null.
HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0) return nullptr;
    auto o = std::make_shared<Object>();
    o->kind = Kind::Bitmap;
    o->pixels = makePixels(width, height, 0);
    if (bits != nullptr && bitsPerPixel == 32)
        std::memcpy(o->pixels->data.data(), bits, o->pixels->data.size() * 4);
    return static_cast<HBITMAP>(insert(o));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateBitmap(width, height, 1, 32, nullptr); }

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (info == nullptr || info->bmiHeader.biBitCount != 32) return nullptr;
    HBITMAP b = CreateBitmap(info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight), 1, 32, nullptr);
    // Hands out the address of the bitmap's own buffer, so what the caller writes is seen by
    // drawing calls at once. It stays valid until the bitmap is deleted, and the buffer must not
    // be resized before then.
    if (bits != nullptr) *bits = lookup(b, Kind::Bitmap)->pixels->data.data();
    return b;
}

HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_unique<Dc>();
    dc->memory = true;
    // One 1x1 bitmap is created on first use and shared as the initial selection of every memory
    // DC. It is what the first SelectObject of a bitmap returns, for the caller to put back later.
    static HBITMAP empty = CreateBitmap(1, 1, 1, 32, nullptr);
    dc->bitmap = empty;
    return newDc(std::move(dc));
}

BOOL DeleteDC(HDC dc) { return releaseDc(dc) ? TRUE : FALSE; }

BOOL DeleteObject(HGDIOBJ object) {
    auto o = lookup(object);
    // Deleting a stock object succeeds without effect, and an unknown handle fails. A DC that
    // still has the deleted object selected keeps the dead handle; later lookups of it then find
    // nothing.
    if (!o || o->stock) return o ? TRUE : FALSE;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.objects.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

// The object's kind decides which slot it goes into. The previous handle is returned so that the
// caller can restore it, and null means that nothing was changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Dc* d = dcOf(dc);
    auto o = lookup(object);
    if (d == nullptr || !o) return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
        case Kind::Font: old = d->font; d->font = static_cast<HFONT>(object); break;
        case Kind::Brush: old = d->brush; d->brush = static_cast<HBRUSH>(object); break;
        case Kind::Pen: old = d->pen; d->pen = static_cast<HPEN>(object); break;
        case Kind::Bitmap:
            if (!d->memory) return nullptr;
            old = d->bitmap;
            d->bitmap = static_cast<HBITMAP>(object);
            break;
        default: return nullptr;
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return nullptr;
    switch (type) {
        case OBJ_FONT: return d->font;
        case OBJ_BRUSH: return d->brush;
        case OBJ_PEN: return d->pen;
        case OBJ_BITMAP: return d->bitmap;
        default: return nullptr;
    }
}

// A null buffer asks for the size needed. Otherwise at most size bytes are copied and that count
// is returned, so a short buffer receives the beginning of the structure.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    auto o = lookup(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Font:
            if (buffer == nullptr) return sizeof(LOGFONTW);
            std::memcpy(buffer, &o->font, std::min<size_t>(size, sizeof(LOGFONTW)));
            return std::min<int>(size, sizeof(LOGFONTW));
        case Kind::Bitmap: {
            if (buffer == nullptr) return sizeof(BITMAP);
            // The last member points at the live pixels, not at a copy. Rows are width * 4 bytes
            // apart with no padding.
            BITMAP bm{0, o->pixels->width, o->pixels->height, o->pixels->width * 4, 1, 32, o->pixels->data.data()};
            std::memcpy(buffer, &bm, std::min<size_t>(size, sizeof(BITMAP)));
            return std::min<int>(size, sizeof(BITMAP));
        }
        case Kind::Brush: {
            if (buffer == nullptr) return sizeof(LOGBRUSH);
            LOGBRUSH lb{static_cast<UINT>(o->hollow ? BS_NULL : BS_SOLID), o->color, 0};
            std::memcpy(buffer, &lb, std::min<size_t>(size, sizeof(LOGBRUSH)));
            return std::min<int>(size, sizeof(LOGBRUSH));
        }
        default: return 0;
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    if (Dc* d = dcOf(static_cast<HDC>(object))) return d->memory ? OBJ_MEMDC : OBJ_DC;
    auto o = lookup(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Font: return OBJ_FONT;
        case Kind::Brush: return OBJ_BRUSH;
        case Kind::Pen: return OBJ_PEN;
        case Kind::Bitmap: return OBJ_BITMAP;
        default: return 0;
    }
}

int GetDeviceCaps(HDC dc, int index) {
    if (dcOf(dc) == nullptr) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: {
            // A missing or non-positive setting falls back to 96, so callers that scale by this
            // value do not get zero.
            const int64_t dpi = wsi::machine().getInt("screen", "dpi");
            return dpi > 0 ? static_cast<int>(dpi) : 96;
        }
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case HORZRES: return static_cast<int>(wsi::machine().getInt("screen", "width"));
        case VERTRES: return static_cast<int>(wsi::machine().getInt("screen", "height"));
        default: return 0;
    }
}

int SaveDC(HDC dc) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return 0;
    d->saved.push_back({d->bitmap, d->font, d->brush, d->pen, d->textColor, d->bkColor, d->bkMode, d->origin});
    // The new depth serves as the identifier: the first save returns 1, and RestoreDC takes that
    // number back.
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    Dc* d = dcOf(dc);
    if (d == nullptr || d->saved.empty()) return FALSE;
    // A negative number counts back from the newest save, a positive one is a depth. With three
    // saves, -1 gives index 2 and 1 gives index 0. Zero, or going back too far, wraps to a huge
    // unsigned value and is refused by the next check.
    size_t index = saved < 0 ? d->saved.size() + saved : static_cast<size_t>(saved) - 1;
    if (index >= d->saved.size()) return FALSE;
    // Copied first, because the resize destroys this entry along with all newer ones. Restoring an
    // early save therefore makes the later ones unusable.
    auto s = d->saved[index];
    d->saved.resize(index);
    d->bitmap = s.bitmap;
    d->font = s.font;
    d->brush = s.brush;
    d->pen = s.pen;
    d->textColor = s.textColor;
    d->bkColor = s.bkColor;
    d->bkMode = s.bkMode;
    d->origin = s.origin;
    return TRUE;
}

namespace {

// Sets one attribute of a DC and answers its old value (or the failure value).
template <typename T>
T exchange(HDC dc, T Dc::*field, T value, T failure) {
    // The member pointer picks the field, so the setters below share this body. Each passes its
    // own failure value: 0 for the mode, CLR_INVALID for colours.
    Dc* d = dcOf(dc);
    if (d == nullptr) return failure;
    T old = d->*field;
    d->*field = value;
    return old;
}

template <typename T>
T read(HDC dc, T Dc::*field, T failure) {
    Dc* d = dcOf(dc);
    return d != nullptr ? d->*field : failure;
}

}  // namespace

int SetBkMode(HDC dc, int mode) { return exchange(dc, &Dc::bkMode, mode, 0); }
int GetBkMode(HDC dc) { return read(dc, &Dc::bkMode, 0); }
// The cast gives the failure value the same type as the colour; the template deduces one type from
// both arguments.
COLORREF SetBkColor(HDC dc, COLORREF color) { return exchange(dc, &Dc::bkColor, color, static_cast<COLORREF>(CLR_INVALID)); }
COLORREF GetBkColor(HDC dc) { return read(dc, &Dc::bkColor, static_cast<COLORREF>(CLR_INVALID)); }
COLORREF SetTextColor(HDC dc, COLORREF color) { return exchange(dc, &Dc::textColor, color, static_cast<COLORREF>(CLR_INVALID)); }
COLORREF GetTextColor(HDC dc) { return read(dc, &Dc::textColor, static_cast<COLORREF>(CLR_INVALID)); }

// Returns the colour as given once it is stored. A point outside the bitmap, or a DC without
// pixels, gives CLR_INVALID and changes nothing.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Dc* d = dcOf(dc);
    Pixels* p = targetOf(dc);
    if (d == nullptr) return CLR_INVALID;
    x += d->origin.x;
    y += d->origin.y;
    if (p == nullptr || x < 0 || y < 0 || x >= p->width || y >= p->height) return CLR_INVALID;
    p->row(y)[x] = toPixel(color);
    return color;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Dc* d = dcOf(dc);
    Pixels* p = targetOf(dc);
    if (d == nullptr) return CLR_INVALID;
    x += d->origin.x;
    y += d->origin.y;
    if (p == nullptr || x < 0 || y < 0 || x >= p->width || y >= p->height) return CLR_INVALID;
    return fromPixel(p->row(y)[x]);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop) {
    Dc* dd = dcOf(dest);
    if (dd == nullptr) return FALSE;
    Pixels* target = targetOf(dest);
    if (target == nullptr) return TRUE;  // window DCs draw nowhere
    x += dd->origin.x;
    y += dd->origin.y;
    // Handled before the source is looked up, since these two operations need none and callers may
    // pass a null source.
    if (rop == BLACKNESS || rop == WHITENESS) {
        fill(target, RECT{x, y, x + width, y + height}, rop == BLACKNESS ? 0 : 0xFFFFFF);
        return TRUE;
    }
    Pixels* src = targetOf(source);
    Dc* sd = dcOf(source);
    if (src == nullptr || sd == nullptr || width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return FALSE;
    sx += sd->origin.x;
    sy += sd->origin.y;
    for (int j = 0; j < height; ++j) {
        // Picks the nearest earlier source row, without blending. Stretching 2 rows to 4 reads
        // rows 0, 0, 1, 1. Columns work the same way.
        const int ty = y + j, syy = sy + j * sh / height;
        // Parts outside either bitmap are skipped one by one and leave the target unchanged; the
        // call still succeeds.
        if (ty < 0 || ty >= target->height || syy < 0 || syy >= src->height) continue;
        for (int i = 0; i < width; ++i) {
            const int tx = x + i, sxx = sx + i * sw / width;
            if (tx < 0 || tx >= target->width || sxx < 0 || sxx >= src->width) continue;
            uint32_t s = src->row(syy)[sxx], &t = target->row(ty)[tx];
            // SRCAND with a mask keeps the target where the mask is white and blackens it where
            // the mask is 0. A following SRCPAINT then adds the picture into the black area. Any
            // other operation copies.
            if (rop == SRCAND) t &= s;
            else if (rop == SRCPAINT) t |= s;
            else t = s;
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return FALSE;
    auto brush = lookup(d->brush, Kind::Brush);
    uint32_t value = rop == BLACKNESS ? 0 : rop == WHITENESS ? 0xFFFFFF : (brush ? toPixel(brush->color) : 0);
    // A hollow brush paints nothing yet counts as success. BLACKNESS and WHITENESS do not use the
    // brush, so they paint even with a hollow one selected.
    if (rop == PATCOPY && brush && brush->hollow) return TRUE;
    fill(targetOf(dc), RECT{x + d->origin.x, y + d->origin.y, x + d->origin.x + width, y + d->origin.y + height}, value);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return FALSE;
    auto brush = lookup(d->brush, Kind::Brush);
    auto pen = lookup(d->pen, Kind::Pen);
    Pixels* p = targetOf(dc);
    RECT r{left + d->origin.x, top + d->origin.y, right + d->origin.x, bottom + d->origin.y};
    // The inside goes first and the border is drawn over it. Right and bottom are exclusive: for
    // 0, 0, 10, 5 the border lies on columns 0 and 9 and on rows 0 and 4.
    if (brush && !brush->hollow) fill(p, r, toPixel(brush->color));
    if (pen && !pen->hollow) {
        const uint32_t v = toPixel(pen->color);
        fill(p, RECT{r.left, r.top, r.right, r.top + 1}, v);
        fill(p, RECT{r.left, r.bottom - 1, r.right, r.bottom}, v);
        fill(p, RECT{r.left, r.top, r.left + 1, r.bottom}, v);
        fill(p, RECT{r.right - 1, r.top, r.right, r.bottom}, v);
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return FALSE;
    if (previous != nullptr) *previous = d->current;
    d->current = POINT{x, y};
    return TRUE;
}

// Steps along the line with an integer error term (Bresenham) and leaves out the end point, so
// joined lines do not draw the shared point twice. From 0,0 to 3,1 it sets 0,0, then 1,0, then
// 2,1.
BOOL LineTo(HDC dc, int x, int y) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return FALSE;
    auto pen = lookup(d->pen, Kind::Pen);
    Pixels* p = targetOf(dc);
    if (p != nullptr && pen && !pen->hollow) {
        int x0 = d->current.x, y0 = d->current.y;
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0), sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        while (x0 != x || y0 != y) {
            const int px = x0 + d->origin.x, py = y0 + d->origin.y;
            // Each point is clipped by itself, so a line that starts outside the bitmap still
            // shows the part that crosses it.
            if (px >= 0 && py >= 0 && px < p->width && py < p->height) p->row(py)[px] = toPixel(pen->color);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Updated even when nothing was drawn, for instance with a hollow pen or a window DC, so that
    // a chain of lines stays in step.
    d->current = POINT{x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return FALSE;
    if (previous != nullptr) *previous = d->origin;
    // Replaces the old offset instead of adding to it. The previous value is handed out so that
    // the caller can put it back.
    d->origin = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
    Dc* d = dcOf(dc);
    if (d == nullptr || origin == nullptr) return FALSE;
    *origin = d->origin;
    return TRUE;
}

int IntersectClipRect(HDC dc, int, int, int, int) { return dcOf(dc) != nullptr ? 2 : 0; }

// ---- Text ----

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
    if (dcOf(dc) == nullptr || metrics == nullptr) return FALSE;
    *metrics = textMetrics(dcFont(dc));
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size) {
    if (dcOf(dc) == nullptr || size == nullptr || (text == nullptr && length > 0) || length < 0) return FALSE;
    const LOGFONTW font = dcFont(dc);
    size->cx = textWidth(font, std::u16string_view(text, static_cast<size_t>(length)));
    size->cy = textMetrics(font).tmHeight;
    return TRUE;
}

// dx receives running totals, one for each character, so it needs room for length entries. The
// loop goes on after the limit is passed, because size describes the whole text.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, INT* fit, INT* dx, LPSIZE size) {
    if (dcOf(dc) == nullptr || size == nullptr || length < 0) return FALSE;
    const LOGFONTW font = dcFont(dc);
    int total = 0, count = 0;
    for (int i = 0; i < length; ++i) {
        total += charWidth(font, text[i]);
        if (dx != nullptr) dx[i] = total;
        // Widths are not negative, so the total does not fall and count is the longest prefix that
        // fits. Three characters of 5 pixels with a limit of 12 give 2. A negative limit means
        // none.
        if (maxExtent < 0 || total <= maxExtent) count = i + 1;
    }
    if (fit != nullptr) *fit = count;
    size->cx = total;
    size->cy = textMetrics(font).tmHeight;
    return TRUE;
}

namespace {

// Glyphs are drawn as solid boxes in the text colour: enough to see layouts in a picture.
void drawGlyphs(HDC dc, int x, int y, std::u16string_view text) {
    Dc* d = dcOf(dc);
    Pixels* p = targetOf(dc);
    if (d == nullptr || p == nullptr) return;
    const LOGFONTW font = logFontOf(d->font);
    const TEXTMETRICW tm = textMetrics(font);
    int cx = x + d->origin.x;
    const int top = y + d->origin.y;
    // The background covers the full text width and line height, and has to come before the boxes
    // or it would erase them.
    if (d->bkMode == OPAQUE) fill(p, RECT{cx, top, cx + textWidth(font, text), top + tm.tmHeight}, toPixel(d->bkColor));
    for (char16_t ch : text) {
        // The box leaves a pixel free on either side, so a width of 6 gives one 4 pixels wide. The
        // lower bound of 2 on its right edge keeps it at least one pixel wide for very narrow
        // characters. Blanks and tabs draw no box.
        const int w = charWidth(font, ch);
        if (ch != u' ' && ch != u'\t')
            fill(p, RECT{cx + 1, top + tm.tmInternalLeading + 1, cx + std::max(2, w - 1), top + tm.tmAscent},
                 toPixel(d->textColor));
        cx += w;
    }
}

}  // namespace

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
    if (dcOf(dc) == nullptr || (text == nullptr && length > 0)) return FALSE;
    drawGlyphs(dc, x, y, std::u16string_view(text, static_cast<size_t>(std::max(0, length))));
    return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT*) {
    Dc* d = dcOf(dc);
    if (d == nullptr) return FALSE;
    if ((options & ETO_OPAQUE) != 0 && rect != nullptr) {
        RECT r = *rect;
        // The rectangle needs the origin added here, since fill works in bitmap coordinates.
        // drawGlyphs adds the origin itself, so x and y are passed on unchanged.
        OffsetRect(&r, d->origin.x, d->origin.y);
        fill(targetOf(dc), r, toPixel(d->bkColor));
    }
    if (text != nullptr && length > 0) drawGlyphs(dc, x, y, std::u16string_view(text, length));
    return TRUE;
}

int GetTextFaceW(HDC dc, int size, LPWSTR face) {
    if (dcOf(dc) == nullptr) return 0;
    const LOGFONTW font = dcFont(dc);
    std::u16string f(font.lfFaceName);
    // With no buffer the result counts the terminating zero, so it can be used as the size to
    // allocate. The result of a copy does not count it: "System" into 5 characters stores "Syst"
    // and returns 4.
    if (face == nullptr) return static_cast<int>(f.size()) + 1;
    const int n = std::min<int>(static_cast<int>(f.size()), size - 1);
    if (n < 0) return 0;
    std::copy_n(f.data(), n, face);
    face[n] = 0;
    return n;
}

UINT SetTextAlign(HDC, UINT) { return 0; }

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    if (dcOf(dc) == nullptr || rect == nullptr || text == nullptr) return 0;
    std::u16string_view view = length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
    const LOGFONTW font = dcFont(dc);
    const TEXTMETRICW tm = textMetrics(font);
    const int maxWidth = rect->right - rect->left;
    auto lines = layoutText(font, view, maxWidth, format);
    int width = 0;
    for (const auto& l : lines) width = std::max(width, l.width);
    const int height = static_cast<int>(lines.size()) * tm.tmHeight;
    // Measuring only: the right and bottom edges move to fit the text, the left and top stay, and
    // nothing is drawn. The alignment flags have no effect here.
    if ((format & DT_CALCRECT) != 0) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Vertical placement applies to single-line text only. A 16-pixel line centred in a height of
    // 30 starts 7 pixels down.
    if ((format & DT_SINGLELINE) != 0) {
        if ((format & DT_VCENTER) != 0) y = rect->top + (rect->bottom - rect->top - tm.tmHeight) / 2;
        else if ((format & DT_BOTTOM) != 0) y = rect->bottom - tm.tmHeight;
    }
    for (const auto& l : lines) {
        int x = rect->left;
        // Each line is placed by its own width. One wider than the rectangle gets a negative
        // offset and sticks out on both sides.
        if ((format & DT_CENTER) != 0) x = rect->left + (maxWidth - l.width) / 2;
        else if ((format & DT_RIGHT) != 0) x = rect->right - l.width;
        drawGlyphs(dc, x, y, l.text);
        y += tm.tmHeight;
    }
    return height;
}

namespace {

// Returns the width from the start of the text. Tab stops are measured from a different point,
// which lies origin pixels before that start, so the origin is added before comparing and taken
// off again afterwards.
int tabbedWidth(const LOGFONTW& font, std::u16string_view text, int tabCount, const INT* tabStops, int origin) {
    const int defaultTab = 8 * baseUnits(font).cx;
    int x = 0;
    for (char16_t ch : text) {
        if (ch != u'\t') {
            x += charWidth(font, ch);
            continue;
        }
        if (tabCount <= 0 || tabStops == nullptr) {
            x = (x / defaultTab + 1) * defaultTab;
        } else if (tabCount == 1) {
            // A single stop is a repeating step, kept at 1 or more so that the division works.
            // With step 40, x 50 and origin 10, the position 60 moves to 80, which is 70 from the
            // text start.
            const int step = std::max(1, tabStops[0]);
            x = ((x + origin) / step + 1) * step - origin;
        } else {
            int next = -1;
            // Takes the first listed stop beyond the position, so the stops must be in ascending
            // order. After the last one a tab adds no width.
            for (int i = 0; i < tabCount; ++i)
                if (tabStops[i] > x + origin) {
                    next = tabStops[i] - origin;
                    break;
                }
            x = next >= 0 ? next : x;
        }
    }
    return x;
}

}  // namespace

DWORD GetTabbedTextExtentW(HDC dc, LPCWSTR text, int length, int tabCount, const INT* tabStops) {
    if (dcOf(dc) == nullptr || text == nullptr || length < 0) return 0;
    const LOGFONTW font = dcFont(dc);
    const int width = tabbedWidth(font, std::u16string_view(text, static_cast<size_t>(length)), tabCount, tabStops, 0);
    // Width goes in the low word and height in the high word, each cut to 16 bits.
    return MAKELONG(width, textMetrics(font).tmHeight);
}

LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int length, int tabCount, const INT* tabStops, int tabOrigin) {
    if (dcOf(dc) == nullptr || text == nullptr || length < 0) return 0;
    std::u16string_view view(text, static_cast<size_t>(length));
    const LOGFONTW font = dcFont(dc);
    size_t start = 0;
    int cx = x;
    while (start <= view.size()) {
        size_t tab = view.find(u'\t', start);
        auto piece = view.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start);
        drawGlyphs(dc, cx, y, piece);
        if (tab == std::u16string_view::npos) break;
        // Measures from the beginning of the text through this tab, not just the last piece,
        // because where a tab leads depends on all that stands before it.
        cx = x + tabbedWidth(font, view.substr(0, tab + 1), tabCount, tabStops, x - tabOrigin);
        start = tab + 1;
    }
    const int width = tabbedWidth(font, view, tabCount, tabStops, x - tabOrigin);
    return MAKELONG(width, textMetrics(font).tmHeight);
}

int EnumFontFamiliesExW(HDC, LPLOGFONTW filter, FONTENUMPROCW proc, LPARAM lParam, DWORD) {
    // The answer when no callback is made, as for a face that is not installed. After that the
    // result is whatever the last callback returned.
    int last = 1;
    for (const auto& face : installedFaces()) {
        if (filter != nullptr && filter->lfFaceName[0] != 0 && !installedFace(filter->lfFaceName, nullptr)) return 1;
        if (filter != nullptr && filter->lfFaceName[0] != 0) {
            std::u16string canonical;
            installedFace(filter->lfFaceName, &canonical);
            // Comparing with the list's own spelling lets a request in any ASCII case match. An
            // absent filter, or one with an empty name, reports all faces.
            if (canonical != face) continue;
        }
        LOGFONTW lf = makeFont(face.c_str(), -12, FW_NORMAL);
        TEXTMETRICW tm = textMetrics(lf);
        last = proc(&lf, &tm, 4, lParam);
        // Zero from the callback stops the enumeration and becomes the result.
        if (last == 0) break;
    }
    return last;
}
