/*
 * Builds Windows dialogs at run time from controls added one by one, and moves values between
 * those controls and the caller's variables. The add calls store items and grow the dialog's
 * bounds; DoModal then sizes and fills a template in memory and runs or creates the dialog from
 * it. During window creation OnCreate turns the items not marked subclassed into child windows, so
 * they exist when MFC's first data exchange walks the items. Controls, caption and options have to
 * be set before DoModal. The dialog owns its items, but not the data they point to.
 */
#include "ui/gr1/dialog_template.h"

#include <afxcmn.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ui/StringTable.h"
#include "ui/gr1/font_faces.h"

namespace Morv {

namespace {

// The position is the type code: entry i has code firstType + i, so "SysDateTimePick32" at index
// 15 is 143, which is typeDateTime. Inserting or moving a name shifts the codes behind it away
// from the constants below.
const char16_t* const classNames[] = {
    u"BUTTON",          u"EDIT",          u"STATIC",            u"LISTBOX",        u"SCROLLBAR",
    u"COMBOBOX",        u"msctls_updown32", u"msctls_progress32", u"msctls_trackbar32", u"msctls_hotkey32",
    u"SysListView32",   u"SysTreeView32", u"SysTabControl32",   u"SysAnimate32",   u"RICHEDIT",
    u"SysDateTimePick32", u"SysMonthCal32", u"SysIPAddress32",  u"ComboBoxEx32",
};
constexpr uint32_t firstType = 128;
constexpr uint32_t typeButton = 128, typeEdit = 129, typeStatic = 130, typeScrollBar = 132, typeTrackBar = 136,
                   typeDateTime = 143, typeMonthCal = 144, typeLast = 146;

const char16_t* const dialogFace = u"MS Shell Dlg 2";

// Shared by the dialogs of the process and not wound back, so automatic ids differ between dialogs
// too. Being atomic, it cannot give two threads the same id.
std::atomic<uint32_t> nextAutomaticId{1024};

void showFailureBox(const char16_t* message) {
    // Entry 18 of the string table is the title. Without it the title is empty rather than null,
    // because MessageBoxW shows its own "Error" for a null title.
    const char16_t* title = currentStringTable != nullptr ? currentStringTable[18] : nullptr;
    MessageBoxW(nullptr, message, title != nullptr ? title : u"", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

// Counts the terminating zero: "OK" takes (2 + 1) * 2 = 6 bytes.
size_t unitBytes(const CString& text) { return (static_cast<size_t>(text.GetLength()) + 1) * sizeof(char16_t); }

// Rounds up to a multiple of 4: 29 gives 32, and 32 stays 32.
size_t alignTo4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

template <typename T>
size_t put(uint8_t* base, size_t position, T value) {
    // A byte copy, so position needs no alignment for T. Nothing checks the bounds: the buffer
    // must already be large enough, which DoModal's size calculation sees to.
    std::memcpy(base + position, &value, sizeof value);
    return position + sizeof value;
}

size_t putText(uint8_t* base, size_t position, const char16_t* text, size_t bytes) {
    std::memcpy(base + position, text, bytes);
    return position + bytes;
}

// The whole value is compared because button styles share bits: BS_DEFPUSHBUTTON (1) has a bit in
// common with BS_AUTORADIOBUTTON (9) but is no radio button.
bool isAutoRadio(DWORD style) { return (style & BS_AUTORADIOBUTTON) == BS_AUTORADIOBUTTON; }
bool isAutoCheck(DWORD style) { return (style & BS_AUTOCHECKBOX) == BS_AUTOCHECKBOX; }

}  // namespace

// Must not be null: the failure paths call it without a check.
void (*dynDialogFailureAlert)(const char16_t* message) = &showFailureBox;

// ---- Items ----

uint32_t CDynDialogItemEx::typeOfClassName(const char16_t* className) {
    if (className == nullptr) return 0;
    // Case counts: "Button" does not match "BUTTON" and gives 0, and create then makes no window
    // for an ordinary control.
    const std::u16string_view name(className);
    for (uint32_t i = 0; i < std::size(classNames); ++i)
        if (name == classNames[i]) return firstType + i;
    return 0;
}

const char16_t* CDynDialogItemEx::classNameOfType(uint32_t type) {
    return type >= firstType && type <= typeLast ? classNames[type - firstType] : u"";
}

// create and setFont ask this before they cast data to a CWnd, and DoDataExchange makes the same
// split in its own switch. The two must stay in step, or an int or a string would be used as a
// window object.
bool CDynDialogItemEx::dataIsWindow() const {
    switch (type) {
    case typeEdit:
    case typeStatic:
    case typeScrollBar:
    case typeTrackBar:
    case typeDateTime:
    case typeMonthCal: return false;
    case typeButton: return !isAutoRadio(style) && !isAutoCheck(style);
    default: return true;
    }
}

bool CDynDialogItemEx::create(CWnd* parent) {
    if (type == 0) return true;
    // The caller's window object becomes the control when there is one. Otherwise the item, a CWnd
    // itself, takes the window.
    if (dataIsWindow() && data != nullptr)
        return static_cast<CWnd*>(data)->CreateEx(exStyle, className, caption, style, rect.left, rect.top,
                                                  rect.right - rect.left, rect.bottom - rect.top, (parent != nullptr ? parent->m_hWnd : nullptr),
                                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))) != FALSE;
    return CreateEx(exStyle, className, caption, style, rect, parent, id) != FALSE;
}

void CDynDialogItemEx::setFont(CFont* font) {
    // The same choice as in create, so the message reaches the window made there. WM_SETFONT does
    // not hand over the font, which has to outlive the control.
    CWnd* window = dataIsWindow() && data != nullptr ? static_cast<CWnd*>(data) : this;
    ::SendMessageW(window->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>((font != nullptr ? font->m_hObject : nullptr)), TRUE);
}

// Field order and widths follow DLGITEMTEMPLATE and its trailing arrays. With the caption "OK"
// this writes 22 bytes up to the type, 6 of caption and 2 for the empty creation data: 30, within
// the 32 that DoModal reserves.
size_t CDynDialogItemEx::writeTemplate(uint8_t* base, size_t position) const {
    position = alignTo4(position);
    position = put<uint32_t>(base, position, style);
    position = put<uint32_t>(base, position, exStyle);
    position = put<int16_t>(base, position, static_cast<int16_t>(rect.left));
    position = put<int16_t>(base, position, static_cast<int16_t>(rect.top));
    position = put<int16_t>(base, position, static_cast<int16_t>(rect.right - rect.left));
    position = put<int16_t>(base, position, static_cast<int16_t>(rect.bottom - rect.top));
    position = put<uint16_t>(base, position, static_cast<uint16_t>(id));
    // 0xFFFF announces that a class code follows instead of a class name.
    position = put<uint16_t>(base, position, 0xFFFF);
    position = put<uint16_t>(base, position, static_cast<uint16_t>(type));
    // The caption goes in as UTF-16 as it stands, so every script survives.
    position = putText(base, position, caption.GetString(), unitBytes(caption));
    return put<uint16_t>(base, position, 0);
}

void CDynDialogItemEx::DoDataExchange(CDataExchange* dx) {
    // Without a variable there is nothing to exchange, and a code outside the table does not tell
    // what data points to.
    if (data == nullptr || type < firstType || type > typeLast) return;
    const int control = static_cast<int>(id);
    switch (type) {
    case typeButton:
        if (isAutoRadio(style))
            DDX_Radio(dx, control, *static_cast<int*>(data));
        else if (isAutoCheck(style))
            DDX_Check(dx, control, *static_cast<int*>(data));
        else
            DDX_Control(dx, control, *static_cast<CWnd*>(data));
        return;
    case typeEdit:
    case typeStatic: DDX_Text(dx, control, *static_cast<CString*>(data)); return;
    case typeScrollBar: DDX_Scroll(dx, control, *static_cast<int*>(data)); return;
    case typeTrackBar: DDX_Slider(dx, control, *static_cast<int*>(data)); return;
    case typeDateTime:
        // A picker that shows the time of day exchanges a CTime, one that shows the date a
        // COleDateTime.
        if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            DDX_DateTimeCtrl(dx, control, *static_cast<CTime*>(data));
        else
            DDX_DateTimeCtrl(dx, control, *static_cast<COleDateTime*>(data));
        return;
    case typeMonthCal: DDX_MonthCalCtrl(dx, control, *static_cast<COleDateTime*>(data)); return;
    // A window object that create has used already has its handle, and DDX_Control then does not
    // subclass it a second time.
    default: DDX_Control(dx, control, *static_cast<CWnd*>(data)); return;
    }
}

// ---- The dialog ----

BEGIN_MESSAGE_MAP(CDynDialogEx, CDialog)
ON_WM_CREATE()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDynDialogEx::CDynDialogEx(CWnd* parentWindow) : CDialog(), parent(parentWindow) { m_pParentWnd = parentWindow; }

CDynDialogEx::~CDynDialogEx() {
    // The items go before the font, which their windows may still be using. Deleting an item
    // leaves its data alone, as that belongs to the caller.
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
    items.clear();
    if (ownsFont) delete font;
}

uint32_t CDynDialogEx::addItem(const char16_t* className, uint32_t type, const char16_t* text, DWORD style,
                               DWORD exStyle, const RECT& rect, void* data, uint32_t id, bool subclassed) {
    // The callers work out their default rectangle before this, so the new row applies to the next
    // control.
    row += 12;
    setDlgRectangle(rect);
    if (id == 0) id = nextAutomaticId.fetch_add(1);
    auto* item = new CDynDialogItemEx;
    item->className = className;
    item->type = type;
    item->id = id;
    item->style = style;
    item->exStyle = exStyle;
    item->rect = rect;
    item->caption = text;
    item->data = data;
    item->subclassed = subclassed;
    items.push_back(item);
    // Counts the subclassed items alone, because the template header must give the number of item
    // templates that follow it.
    if (subclassed) ++itemCount;
    return id;
}

uint32_t CDynDialogEx::addDlgControl(const char16_t* className, const char16_t* text, DWORD style, DWORD exStyle,
                                     const RECT* rect, void* data, uint32_t id) {
    const RECT place = rect != nullptr ? *rect : RECT{10, row, 270, row + 12};
    return addItem(className, CDynDialogItemEx::typeOfClassName(className), text, style, exStyle, place, data, id,
                   false);
}

uint32_t CDynDialogEx::addDlgControlByType(uint32_t type, const char16_t* text, DWORD style, DWORD exStyle,
                                           const RECT* rect, void* data, uint32_t id) {
    const RECT place = rect != nullptr ? *rect : RECT{10, row, 120, row + 12};
    return addItem(CDynDialogItemEx::classNameOfType(type), type, text, style, exStyle, place, data, id, false);
}

uint32_t CDynDialogEx::addSubclassedDlgControl(const char16_t* className, const char16_t* text, DWORD style,
                                               DWORD exStyle, const RECT* rect, uint32_t id) {
    const RECT place = rect != nullptr ? *rect : RECT{10, row, 270, row + 12};
    // No data pointer goes in, so DoDataExchange passes over the control.
    return addItem(className, CDynDialogItemEx::typeOfClassName(className), text, style, exStyle, place, nullptr, id,
                   true);
}

void CDynDialogEx::setDlgRectangle(const RECT& rect) {
    // The far edges below depend on the old origin, so x and y may change only after they are
    // known. Growth adds a margin of 5: from empty bounds, {10, 10, 270, 22} gives x 0, y 0, cx
    // 275 and cy 27. A rectangle already inside changes nothing.
    const int32_t newX = std::min<int32_t>(x, rect.left);
    const int32_t newY = std::min<int32_t>(y, rect.top);
    const int32_t right = x + cx < rect.right ? rect.right + 5 : x + cx;
    const int32_t bottom = y + cy < rect.bottom ? rect.bottom + 5 : y + cy;
    x = static_cast<int16_t>(newX);
    y = static_cast<int16_t>(newY);
    cx = static_cast<int16_t>(right - newX);
    cy = static_cast<int16_t>(bottom - newY);
}

INT_PTR CDynDialogEx::DoModal() {
    // The buttons widen the bounds, so they must be added before x, y, cx and cy go into the
    // template. After one control at the default place row is 22; the buttons then run from 28 to
    // 42 and cy becomes 47.
    if (addOkCancel) {
        row += 6;
        const RECT ok{10, row, 60, row + 14};
        // Taken before the first add call moves row on, which keeps both buttons on one line.
        const RECT cancel{65, row, 115, row + 14};
        addDlgControlByType(typeButton, u"OK", 0x50010000, 0, &ok, nullptr, IDOK);
        addDlgControlByType(typeButton, u"Annuleren", 0x50010000, 0, &cancel, nullptr, IDCANCEL);
    }

    // Zero means that the size follows a font: the dialog's own, else the parent's, else the main
    // window's. When none gives a handle the height of -11 stands, and at 96 dpi (11 * 72 + 48) /
    // 96 makes 8 points.
    if (pointSize == 0) {
        HFONT handle = font != nullptr ? static_cast<HFONT>((font != nullptr ? font->m_hObject : nullptr)) : nullptr;
        if (handle == nullptr && parent != nullptr && ::IsWindow(parent->m_hWnd))
            handle = reinterpret_cast<HFONT>(::SendMessageW(parent->m_hWnd, WM_GETFONT, 0, 0));
        if (handle == nullptr && AfxGetMainWnd() != nullptr && ::IsWindow(AfxGetMainWnd()->m_hWnd))
            handle = reinterpret_cast<HFONT>(::SendMessageW(AfxGetMainWnd()->m_hWnd, WM_GETFONT, 0, 0));
        LOGFONTW description{};
        description.lfHeight = -11;
        if (handle != nullptr) ::GetObjectW(handle, sizeof description, &description);
        // Points from the height at the screen's resolution, rounded.
        const int32_t dpi = gr1::screen_dpi::instance()[0] > 0 ? gr1::screen_dpi::instance()[0] : 96;
        const int32_t height = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight;
        pointSize = static_cast<uint16_t>((height * 72 + dpi / 2) / dpi);
    }

    const size_t faceBytes = (std::char_traits<char16_t>::length(dialogFace) + 1) * sizeof(char16_t);
    // 24 is the fixed part of the header: 22 bytes up to the window class field and 2 for the
    // point size.
    size_t size = faceBytes + unitBytes(caption) + 24;
    if (itemCount != 0) {
        size = alignTo4(size);
        uint32_t position = 0;
        for (const CDynDialogItemEx* item : items) {
            if (!item->subclassed) continue;
            ++position;
            // 26 is an upper bound, two more than writeTemplate puts around the caption. Items
            // other than the last are rounded up because the next one starts on a 4-byte boundary.
            const size_t itemSize = 26 + unitBytes(item->caption);
            size += position == itemCount ? itemSize : alignTo4(itemSize);
        }
    }

    // LHND memory is zeroed, so the gaps skipped for alignment hold zeros, and movable, so it
    // needs the lock below to get an address.
    HLOCAL memory = LocalAlloc(LHND, size);
    if (memory == nullptr) {
        dynDialogFailureAlert(u"CDynDialogEx::DoModal() : LocalAllock Failed");
        return -1;
    }
    auto* base = static_cast<uint8_t*>(LocalLock(memory));
    if (base == nullptr) {
        LocalFree(memory);
        dynDialogFailureAlert(u"CDynDialogEx::DoModal() : LocalLock Failed");
        return -1;
    }

    size_t position = 0;
    // The order is that of DLGTEMPLATE. The two zeros after the bounds mean no menu and the
    // standard dialog class; caption, point size and face follow.
    position = put<uint32_t>(base, position, templateStyle);
    position = put<uint32_t>(base, position, templateExStyle);
    position = put<uint16_t>(base, position, itemCount);
    position = put<int16_t>(base, position, x);
    position = put<int16_t>(base, position, y);
    position = put<int16_t>(base, position, cx);
    position = put<int16_t>(base, position, cy);
    position = put<uint16_t>(base, position, 0);
    position = put<uint16_t>(base, position, 0);
    position = putText(base, position, caption.GetString(), unitBytes(caption));
    position = put<uint16_t>(base, position, pointSize);
    position = putText(base, position, dialogFace, faceBytes);
    if (itemCount != 0)
        for (const CDynDialogItemEx* item : items)
            if (item->subclassed) position = item->writeTemplate(base, position);

    // With a template name set, CDialog::DoModal would load a resource instead of using this
    // memory.
    m_lpszTemplateName = nullptr;
    const auto* dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEW>(base);
    INT_PTR result;
    // CreateIndirect is done with the template when it returns. The modal route keeps a pointer to
    // it while the dialog runs, so the memory is freed after the loop and the pointer is cleared
    // first.
    if (modeless) {
        result = CreateIndirect(dialogTemplate, parent);
    } else {
        InitModalIndirect(dialogTemplate, parent);
        result = CDialog::DoModal();
        m_lpDialogTemplate = nullptr;
    }
    LocalUnlock(memory);
    LocalFree(memory);
    return result;
}

int CDynDialogEx::OnCreate(LPCREATESTRUCTW) {
    // An answer of -1 to WM_CREATE stops the creation of the window, so no controls are made then.
    if (Default() == -1) return -1;
    if (font == nullptr) {
        font = new CFont;
        gr1::log_font description;
        description.set_face_and_size(dialogFace, 11, gr1::log_font::pixels);
        font->CreateFontIndirect(&description);
        ownsFont = true;
    }
    for (CDynDialogItemEx* item : items) {
        // Windows makes these itself from the template.
        if (item->subclassed) continue;
        if (!item->create(this)) {
            // One failed control is reported and left out; the dialog still opens with the others.
            dynDialogFailureAlert(u"Failed to create DlgItem.");
            continue;
        }
        // create answers true for type 0 without making a window, so there is nothing to send the
        // font to.
        if (item->type != 0) item->setFont(font);
    }
    return 0;
}

BOOL CDynDialogEx::OnHelpInfo(void*) {
    // As a command, the help request takes the route through OnCommand and so reaches the parent
    // as well.
    SendMessage(WM_COMMAND, ID_HELP);
    return TRUE;
}

void CDynDialogEx::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // Runs from the last added item to the first, in both directions of exchange.
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->DoDataExchange(dx);
}

BOOL CDynDialogEx::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // OK and Cancel end here and are not passed to the parent. Other nonzero ids go to the parent
    // first and then to the base class; the parent's answer is not used.
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    if (id != 0 && parent != nullptr && ::IsWindow(parent->m_hWnd))
        ::SendMessageW(parent->m_hWnd, WM_COMMAND, wParam, lParam);
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDynDialogEx::OnInitDialog() {
    CDialog::OnInitDialog();
    // FALSE keeps Windows from setting the focus to a control of its choice.
    return FALSE;
}

// CDialog::OnOK reads the controls back and ends the modal loop. A modeless window is destroyed
// instead, without that read.
void CDynDialogEx::OnOK() {
    if (modeless)
        DestroyWindow();
    else
        CDialog::OnOK();
}

// EndDialog, which the base class calls, would merely hide a modeless window.
void CDynDialogEx::OnCancel() {
    if (modeless)
        DestroyWindow();
    else
        CDialog::OnCancel();
}

}  // namespace Morv
