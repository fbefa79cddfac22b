// The framework's GDI wrappers.
#include <map>
#include <mutex>

#include "afxwin.h"

namespace {

// Temporary wrapper objects for handles the caller does not own; one per handle, kept for
// the life of the process as the handles themselves are reused.
template <typename T, typename H>
T* temporaryFor(H handle) {
    if (handle == nullptr) return nullptr;
    static std::mutex lock;
    // Each pair of wrapper and handle type has its own lock and map, so one handle asked for as
    // CFont and as CGdiObject has two wrappers. The map is never deleted, so the pointers handed
    // out stay valid while static objects are destroyed at exit.
    static auto* wrappers = new std::map<H, T*>;
    std::lock_guard<std::mutex> guard(lock);
    // Looking the handle up adds an empty slot when it is new; the reference lets the new wrapper
    // be stored without a second search.
    T*& slot = (*wrappers)[handle];
    if (slot == nullptr) {
        slot = new T;
        slot->Attach(handle);
    }
    return slot;
}

}  // namespace

BOOL CGdiObject::DeleteObject() {
    // The handle is detached before it is deleted, so the wrapper is empty afterwards whatever GDI
    // answers.
    if (m_hObject == nullptr) return FALSE;
    return ::DeleteObject(Detach());
}

// The cast makes fonts and brushes share the key type HGDIOBJ with the objects that selectWrapped
// looks up, so both ways reach the same wrapper.
CFont* CFont::FromHandle(HFONT font) { return temporaryFor<CFont>(static_cast<HGDIOBJ>(font)); }

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }

BOOL CFont::CreatePointFont(int pointSize10, LPCWSTR face, CDC* dc) {
    HDC screen = dc != nullptr ? dc->m_hDC : ::GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // The size is in tenths of a point and an inch has 72 points, hence 720: 90 at 96 dots per
    // inch gives 12. The negative sign asks for the height of the characters rather than of the
    // cell.
    lf.lfHeight = -MulDiv(pointSize10, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    // Only the screen context borrowed above is given back; one passed in stays with the caller.
    if (dc == nullptr) ::ReleaseDC(nullptr, screen);
    if (face != nullptr) {
        std::u16string f(face);
        // Cut to 31 units, so that the last element of the zeroed array remains the terminator.
        f.resize(std::min<size_t>(f.size(), LF_FACESIZE - 1));
        std::copy(f.begin(), f.end(), lf.lfFaceName);
    }
    return CreateFontIndirect(&lf);
}

CBrush* CBrush::FromHandle(HBRUSH brush) { return temporaryFor<CBrush>(static_cast<HGDIOBJ>(brush)); }

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEW(id)); }
BOOL CBitmap::LoadBitmap(LPCWSTR name) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), name)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc != nullptr ? dc->m_hDC : nullptr, width, height));
}

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC dc) { return temporaryFor<CDC>(dc); }

namespace {

// Answers the object selected before, for the caller to select again later. It comes in a shared
// wrapper from temporaryFor, not the caller's own object, and must not be deleted. Null when
// nothing was replaced.
template <typename T>
T* selectWrapped(HDC dc, T* object) {
    HGDIOBJ old = ::SelectObject(dc, object != nullptr ? object->m_hObject : nullptr);
    return old != nullptr ? temporaryFor<T>(old) : nullptr;
}

}  // namespace

CFont* CDC::SelectObject(CFont* font) { return selectWrapped(m_hDC, font); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return selectWrapped(m_hDC, bitmap); }
CBrush* CDC::SelectObject(CBrush* brush) { return selectWrapped(m_hDC, brush); }
CPen* CDC::SelectObject(CPen* pen) { return selectWrapped(m_hDC, pen); }

// The former object may be of any kind, so it comes back as a plain CGdiObject.
CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(index));
    return old != nullptr ? temporaryFor<CGdiObject>(old) : nullptr;
}

CSize CDC::GetTextExtent(LPCWSTR text, int length) const {
    SIZE s{};
    ::GetTextExtentPoint32W(m_hDC, text, length, &s);
    // The size stays 0 by 0 when the measuring call fails.
    return CSize(s);
}

CSize CDC::GetTabbedTextExtent(LPCWSTR text, int length, int tabCount, const INT* tabStops) const {
    const DWORD r = ::GetTabbedTextExtentW(m_hDC, text, length, tabCount, tabStops);
    // The result packs the width in the low word and the height in the high word.
    return CSize(LOWORD(r), HIWORD(r));
}

CSize CDC::TabbedTextOut(int x, int y, LPCWSTR text, int length, int tabCount, const INT* tabStops, int origin) {
    const LONG r = ::TabbedTextOutW(m_hDC, x, y, text, length, tabCount, tabStops, origin);
    return CSize(LOWORD(r), HIWORD(r));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    // Opaque text output without any text fills the rectangle with the background colour, so no
    // brush is needed. The former colour is put back because it belongs to the context.
    const COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left lines stop one pixel short, leaving the top right and bottom left corners
    // to the second colour.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // The size of -1 reaches back from the outer edge: with x 10 and cx 20 the rectangle runs from
    // 30 to 29, which is the last column inside.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

// The window must not be null, and its handle is kept because EndPaint needs the same one.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
    // EndPaint releases the context, so the wrapper lets go of the handle first.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// Without a window this is the context of the whole screen; the destructor releases it with the
// same null handle.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window != nullptr ? window->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
