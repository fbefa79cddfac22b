/*
 * Shows a modal alert with an icon, a message, optional detail text and one to three buttons, plus
 * a check box, an edit field or a countdown on request. showAlert forwards to run, which builds
 * the dialog as a local object, adds the optional parts and then enters DoModal, so everything
 * must be configured before that call. Controls are added with empty rectangles; OnInitDialog
 * calls layout, which measures the texts and then sizes the window and places the items. The check
 * box and edit records belong to the caller, are held by pointer and are written back while the
 * dialog runs and closes. The result is a zero-based button index unless the alert is cancelled,
 * closed by its timer or refused by its hook. Static initialisation also installs an alert as the
 * dialog builder's failure report.
 */
#include "ui/AlertDlg.h"

#include <algorithm>
#include <atomic>

#include "ui/StringTable.h"
#include "ui/gr1/font_faces.h"
#include "ui/gr1/icon_cache.h"
#include "ui/vumo/keyboard_edit.h"

namespace Morv {

namespace {

// Non-client messages the window model does not name.
constexpr UINT messageNcLButtonDown = 0x00A1;
constexpr WPARAM hitCaption = 2;

// Placeholder rectangle for new controls; the real places depend on measured text and are set in
// layout.
constexpr RECT noPlace = {0, 0, 0, 0};
constexpr int margin = 10;
constexpr int buttonHeight = 24;
constexpr int minButtonWidth = 80;
constexpr int minMessageWidth = 300;
// Text wraps at this width unless the row of buttons is wider, in which case the row sets the
// limit.
constexpr int minWrapWidth = 638;
// Left edge of both texts: the margin, the icon and another margin, 10 + 32 + 10 = 52.
constexpr int textLeft = 52;
constexpr int iconSize = 32;
constexpr int editHeight = 21;
// Child, visible, tab stop, automatic horizontal scroll; client edge, no parent notify.
constexpr DWORD editStyle = 0x50010080;
constexpr DWORD editExStyle = 0x204;

void createFont(CFont& font, int32_t points, int32_t weight, uint8_t quality) {
    gr1::log_font description;
    description.set_face_and_size(gr1::font_faces::instance().dialog_face2.c_str(), points,
                                  gr1::log_font::points_at_screen_dpi);
    description.lfWeight = weight;
    description.lfQuality = quality;
    font.CreateFontIndirect(&description);
}

bool hasLineBreak(const Q7String& text) {
    return text.str().find_first_of(u"\r\n") != std::u16string::npos;
}

std::atomic<bool> failureAlertShown{false};

// The dialog builder's failures, shown as an alert. An alert whose own template fails does not
// report that failure again, which would only fail once more.
void showDialogBuilderFailure(const char16_t* message) {
    // exchange sets the flag and returns its old value in one step, so a failure raised while this
    // alert is open returns here instead of recursing. The flag is cleared once the alert closes,
    // so a later failure is shown again.
    if (failureAlertShown.exchange(true)) return;
    const char16_t* title = currentStringTable[18];
    const char16_t* ok = currentStringTable[283];
    showAlert(nullptr, title != nullptr ? title : u"", message, Q7String(), alertIconError, ok != nullptr ? ok : u"",
              Q7String(), Q7String(), 1, 0, nullptr, nullptr, true, nullptr, false, nullptr);
    failureAlertShown.store(false);
}

// The comma expression stores the handler as a side effect of initialising this constant, before
// any alert is constructed by code that runs after static initialisation.
const bool failureAlertInstalled = (dynDialogFailureAlert = &showDialogBuilderFailure, true);

}  // namespace

AlertHook::~AlertHook() = default;

BEGIN_MESSAGE_MAP(AlertDlg, CDynDialogEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SYSCOMMAND()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(AlertDlg::dragMessage, OnDrag)
ON_BN_CLICKED(AlertDlg::idButton1, OnButton1)
ON_BN_CLICKED(AlertDlg::idButton2, OnButton2)
ON_BN_CLICKED(AlertDlg::idButton3, OnButton3)
ON_BN_CLICKED(AlertDlg::idCheckBox, OnCheckBox)
END_MESSAGE_MAP()

AlertDlg::AlertDlg(HWND parent, const Q7String& title, const Q7String& message, const Q7String& detail,
                   int32_t iconKind, const Q7String& button1, const Q7String& button2, const Q7String& button3,
                   int32_t defaultButton, uint32_t autoCloseMs)
    : CDynDialogEx(parent != nullptr ? CWnd::FromHandle(parent) : nullptr),
      m_parent(parent),
      m_title(title),
      m_message(message),
      m_detail(detail),
      m_buttons{button1, button2, button3},
      m_iconKind(iconKind),
      m_defaultButton(defaultButton),
      m_autoCloseMs(autoCloseMs) {
    (void)failureAlertInstalled;
    templateStyle |= DS_SETFOREGROUND;
    addOkCancel = false;
    caption = title.c_str();

    // layout measures each text with the same font it gives to the matching control; changing a
    // font in only one place would clip or misplace the text.
    createFont(m_dialogFont, 8, FW_NORMAL, CLEARTYPE_QUALITY);
    createFont(m_messageFont, 9, 600, CLEARTYPE_NATURAL_QUALITY);
    createFont(m_detailFont, 8, FW_NORMAL, CLEARTYPE_NATURAL_QUALITY);
    createFont(m_buttonFont, 8, FW_NORMAL, CLEARTYPE_QUALITY);
    font = &m_dialogFont;

    addDlgControl(u"STATIC", message.c_str(), 0x50000080, 0, &noPlace, nullptr, idMessage);
    addDlgControl(u"STATIC", detail.c_str(), 0x50000080, 0, &noPlace, nullptr, idDetail);
    addDlgControl(u"STATIC", u"", 0x50000003, 0, &noPlace, nullptr, idIcon);
    // The first button is added even when its text is empty, which hasButton mirrors; the other
    // two exist only if they have text.
    addDlgControl(u"BUTTON", button1.c_str(), 0x50010000, 0, &noPlace, nullptr, idButton1);
    if (!button2.isEmpty()) addDlgControl(u"BUTTON", button2.c_str(), 0x50010000, 0, &noPlace, nullptr, idButton2);
    if (!button3.isEmpty()) addDlgControl(u"BUTTON", button3.c_str(), 0x50010000, 0, &noPlace, nullptr, idButton3);
}

AlertDlg::~AlertDlg() = default;

// Returns the DoModal result, or 2 without showing anything when the hook's before refuses. That 2
// equals the result of the third button, so a caller with both a hook and three buttons cannot
// tell them apart. The hook's after runs only if the dialog was shown, and while the dialog object
// still exists.
int AlertDlg::run(AlertHook* hook, HWND parent, const Q7String& title, const Q7String& message,
                  const Q7String& detail, int32_t iconKind, const Q7String& button1, const Q7String& button2,
                  const Q7String& button3, int32_t defaultButton, uint32_t autoCloseMs, AlertCheckBox* checkBox,
                  bool topmost, const AlertCountdown* countdown, bool cancelDisabled, AlertEdit* edit) {
    AlertDlg dialog(parent, title, message, detail, iconKind, button1, button2, button3, defaultButton, autoCloseMs);
    dialog.setTopmost(topmost);
    dialog.setCancelDisabled(cancelDisabled);
    if (countdown != nullptr) dialog.setCountdown(countdown->buttonIndex, countdown->seconds, countdown->closeDisabled);
    if (checkBox != nullptr) dialog.addCheckBox(checkBox);
    if (edit != nullptr) dialog.addEdit(edit);
    if (hook == nullptr) return static_cast<int>(dialog.DoModal());
    if (!hook->before(dialog)) return 2;
    const int result = static_cast<int>(dialog.DoModal());
    hook->after(dialog);
    return result;
}

int showAlert(AlertHook* hook, const Q7String& title, const Q7String& message, const Q7String& detail,
              int32_t iconKind, const Q7String& button1, const Q7String& button2, const Q7String& button3,
              int32_t defaultButton, uint32_t autoCloseMs, HWND parent, AlertCheckBox* checkBox, bool topmost,
              const AlertCountdown* countdown, bool cancelDisabled, AlertEdit* edit) {
    return AlertDlg::run(hook, parent, title, message, detail, iconKind, button1, button2, button3, defaultButton,
                         autoCloseMs, checkBox, topmost, countdown, cancelDisabled, edit);
}

// An index outside 0 to 2 falls back to the first button. The plain button text is kept so that
// OnTimer can append the count to it and restore it at the end.
void AlertDlg::setCountdown(int32_t buttonIndex, uint32_t seconds, bool closeDisabled) {
    const int32_t index = buttonIndex >= 0 && buttonIndex <= 2 ? buttonIndex : 0;
    m_countdownButton = idButton1 + index;
    m_countdownText = m_buttons[index];
    m_countdownSeconds = seconds;
    m_countdownCloseDisabled = closeDisabled;
}

// Keeps the caller's record, which must outlive the dialog: layout reads its initial state and
// OnCheckBox writes each click back to it.
void AlertDlg::addCheckBox(AlertCheckBox* record) {
    m_checkBox = record;
    addDlgControl(u"BUTTON", record->text.c_str(), 0x50030003, 0, &noPlace, nullptr, idCheckBox);
}

void AlertDlg::addEdit(AlertEdit* record) {
    m_edit = record;
    // The request for a keyboard field is downgraded in the caller's record when no screen
    // keyboard is available; the plain edit control below is then used, and OnCreate sees the same
    // answer.
    if (record->keyboard) record->keyboard = Common::isScreenKeyboardAvailable();
    // The keyboard field is made in OnCreate.
    if (record->keyboard) return;
    addDlgControl(u"EDIT", record->text.c_str(), record->style | editStyle, record->exStyle | editExStyle, &noPlace,
                  nullptr, idEdit);
}

int32_t AlertDlg::iconIdForKind(int32_t iconKind) {
    switch (iconKind) {
        case alertIconQuestion: return 32514;
        case alertIconWarning: return 32515;
        case alertIconError: return 32513;
        case alertIconShield: return 32518;
        case alertIconApplication: return 32512;
        case alertIconWindowsLogo: return 32517;
        default: return 32516;
    }
}

SIZE AlertDlg::measureAlertText(CDC* dc, const Q7String& text, int32_t minWidth, int32_t maxWidth) {
    if (text.isEmpty()) return SIZE{0, 0};
    RECT line = {0, 0, 0, 0};
    dc->DrawText(text.c_str(), static_cast<int>(text.length()), &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int32_t w = line.right - line.left;
    const int32_t h = line.bottom - line.top;
    if (!hasLineBreak(text)) {
        if (w + 20 < minWidth) return SIZE{minWidth, h};
        if (w + 20 < maxWidth) return SIZE{w + 20, h};
    }
    RECT wrapped = {0, 0, maxWidth, 0};
    dc->DrawText(text.c_str(), static_cast<int>(text.length()), &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return SIZE{wrapped.right - wrapped.left + 20, wrapped.bottom - wrapped.top};
}

// Accepts only the three button ids, since the difference indexes m_buttons; the ids must stay
// consecutive and in the order of that array.
bool AlertDlg::hasButton(int id) const { return id == idButton1 || !m_buttons[id - idButton1].isEmpty(); }

// Returning -1 makes the window creation fail. The keyboard field is created here because it needs
// the dialog's window as parent, and it gets the same id as the plain edit control so that the
// later item calls work for either.
int AlertDlg::OnCreate(LPCREATESTRUCTW create) {
    m_items.attach(m_hWnd, false);
    if (CDynDialogEx::OnCreate(create) == -1) return -1;
    if (m_edit != nullptr && m_edit->keyboard) {
        auto field = std::make_shared<Common::EditKeyboard>();
        if (field->create(m_edit->style | editStyle, noPlace, this, idEdit)) {
            field->ModifyStyleEx(0, m_edit->exStyle | editExStyle);
            field->SetWindowText(m_edit->text.c_str());
            field->SetFont(&m_dialogFont);
            // The member keeps the field object alive after this function returns, for as long as
            // its window is in use.
            m_keyboardEdit = field;
        }
    }
    return 0;
}

BOOL AlertDlg::OnInitDialog() {
    CDynDialogEx::OnInitDialog();

    gr1::icon_cache_guard::instance();
    HICON icon = gr1::icon_cache::instance().find(iconIdForKind(m_iconKind), iconSize);
    m_items.send_item_message(idIcon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    m_items.move_item(idIcon, margin, margin, false);
    m_items.resize_item(idIcon, iconSize, iconSize, false);

    // Must come before CenterWindow, which needs the final window size.
    layout();

    // The default button takes the focus.
    int defaultId = 0;
    if (m_defaultButton == 0) defaultId = idButton1;
    else if (m_defaultButton == 1 && hasButton(idButton2)) defaultId = idButton2;
    else if (m_defaultButton == 2 && hasButton(idButton3)) defaultId = idButton3;
    // No default is set when the index is out of range or names a button that was not added.
    if (defaultId != 0) {
        m_items.send_item_message(defaultId, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        m_items.focus_item(defaultId);
        SetDefID(static_cast<UINT>(defaultId));
    }

    if (m_topmost) SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (m_parent != nullptr && ::IsWindow(m_parent)) CenterWindow(CWnd::FromHandle(m_parent));

    // Zero means the alert stays open until it is answered.
    if (m_autoCloseMs != 0) SetTimer(autoCloseTimer, m_autoCloseMs);
    if (m_countdownButton != -1 && m_countdownSeconds > 0) {
        m_items.enable_item(m_countdownButton, false);
        SetTimer(countdownTimer, 1000);
    }
    // m_systemMenuRemoved does more than record the style: while it is set, PreTranslateMessage
    // swallows Enter and Esc and OnSysCommand ignores the close command.
    if (m_countdownCloseDisabled) {
        ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED);
        m_systemMenuRemoved = true;
    }

    // Comes after the default button so that the edit field ends up with the focus, while the
    // button set by SetDefID still answers Enter.
    if (m_edit != nullptr) {
        if (m_edit->textLimit != 0) m_items.limit_item_text(idEdit, m_edit->textLimit);
        m_items.select_item_text(idEdit, false);
        m_items.focus_item(idEdit);
    }

    m_shownAt = Q7Time();
    // FALSE tells the dialog manager that the focus has already been set; TRUE would let it move
    // the focus to its own choice.
    return FALSE;
}

// Works in order: button widths, text sizes, window size, then positions. The widths come first
// because a wide button row raises the wrapping limit of the texts.
void AlertDlg::layout() {
    CClientDC dc(this);
    const int32_t countdownIndex = m_countdownButton - idButton1;

    // Buttons, each at least 80 wide; the countdown button with room for its count.
    CFont* previous = dc.SelectObject(&m_buttonFont);
    int32_t widths[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!hasButton(idButton1 + i)) continue;
        m_items.send_item_message(idButton1 + i, WM_SETFONT, reinterpret_cast<WPARAM>(m_buttonFont.m_hObject), TRUE);
        Q7String text = m_buttons[i];
        // Measures with the full number of seconds, the largest count OnTimer will show, so the
        // text fits on every tick.
        if (i == countdownIndex) text.appendFormat(u" (%d)", static_cast<int32_t>(m_countdownSeconds));
        widths[i] = measureAlertText(&dc, text, minButtonWidth, 10000).cx;
        // Wider buttons get further padding: a text 50 wide gives 80, while one 70 wide measures
        // 90 and becomes 110.
        if (widths[i] > minButtonWidth) widths[i] += 20;
    }
    const int32_t buttonsWidth = widths[0] + widths[1] + widths[2] + 60;
    const int32_t wrap = std::max(buttonsWidth, minWrapWidth);

    dc.SelectObject(&m_messageFont);
    const SIZE messageSize = measureAlertText(&dc, m_message, minMessageWidth, wrap);
    m_items.send_item_message(idMessage, WM_SETFONT, reinterpret_cast<WPARAM>(m_messageFont.m_hObject), TRUE);
    m_items.send_item_message(idDetail, WM_SETFONT, reinterpret_cast<WPARAM>(m_detailFont.m_hObject), TRUE);
    dc.SelectObject(&m_detailFont);
    const SIZE detailSize = measureAlertText(&dc, m_detail, minMessageWidth, wrap);
    const int32_t mw = messageSize.cx, mh = messageSize.cy, dw = detailSize.cx, dh = detailSize.cy;

    const int32_t gap = m_detail.isEmpty() ? 0 : 10;
    // A short message is centred on the icon.
    const int32_t messageTop = mh >= iconSize ? 10 : 26 - mh / 2;
    // For a short message the extra term pushes the detail below the icon. A height of 16 puts the
    // message at 18 and the detail at 18 + 16 + 10 + 8 = 52, which is 10 below the icon's bottom
    // edge; a height of 40 gives 10 and 60.
    const int32_t detailTop = messageTop + mh + 10 + (mh < iconSize ? 16 - mh / 2 : 0);
    if (m_detail.isEmpty()) ::ShowWindow(m_items.item(idDetail), SW_HIDE);

    // 62 is the text's left edge plus the right margin, so a message 420 wide needs a client width
    // of 482.
    int32_t width = std::max(std::max(mw, dw) + 62, buttonsWidth);
    if (m_checkBox != nullptr) {
        dc.SelectObject(&m_dialogFont);
        width = std::max(width, measureAlertText(&dc, m_checkBox->text, 0, 10000).cx + 20);
    }
    // Puts the original font back before the device context is released, so none of the dialog's
    // fonts stays selected in it.
    dc.SelectObject(previous);

    // Must agree with the positions computed from y below. With a 16 high message and nothing
    // optional, the height is 32 + 64 + 3 = 99 and the buttons span 62 to 86. The edit field adds
    // 31 to both height and y.
    int32_t height = dh + gap + std::max(mh, iconSize) + 64;
    if (m_edit != nullptr) {
        m_items.resize_item(idEdit, width - 20, editHeight, false);
        height += editHeight + 10;
    }
    if (m_checkBox != nullptr) {
        m_items.fit_item_to_text(idCheckBox, SIZE{20, 2}, DT_SINGLELINE | DT_NOPREFIX);
        height += m_items.item_size(idCheckBox).cy + 22;
    } else {
        height += 3;
    }
    RECT window = {}, client = {};
    GetWindowRect(&window);
    GetClientRect(&client);
    // The sizes so far are for the client area, so the frame, the difference between window and
    // client rectangles, is added.
    SetWindowPos(nullptr, 0, 0, width + (window.right - window.left) - (client.right - client.left),
                 height + (window.bottom - window.top) - (client.bottom - client.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    int32_t y = gap + detailTop + dh + 10;
    if (m_edit != nullptr) {
        m_items.move_item(idEdit, margin, y, false);
        y += editHeight + 10;
    }
    // Places buttons from the right: the second outermost, the first to its left, the third alone
    // at the left margin. With a width of 482 and buttons 80 wide, the second starts at 392 and
    // the first at 302; without a second button the first takes 392.
    int32_t right = width - margin;
    if (hasButton(idButton2)) {
        m_items.move_item(idButton2, right - widths[1], y, false);
        m_items.resize_item(idButton2, widths[1], buttonHeight, false);
        right -= widths[1] + margin;
    }
    m_items.move_item(idButton1, right - widths[0], y, false);
    m_items.resize_item(idButton1, widths[0], buttonHeight, false);
    if (hasButton(idButton3)) {
        m_items.move_item(idButton3, margin, y, false);
        m_items.resize_item(idButton3, widths[2], buttonHeight, false);
    }

    m_items.move_item(idMessage, textLeft, messageTop, false);
    m_items.resize_item(idMessage, mw, mh, false);
    m_items.move_item(idDetail, textLeft, detailTop, false);
    m_items.resize_item(idDetail, dw, dh, false);

    if (m_checkBox != nullptr) {
        m_items.move_item(idCheckBox, margin, y + buttonHeight + 22, false);
        m_items.check_item(idCheckBox, m_checkBox->checked);
    }
}

// The count runs upwards. With 3 seconds the button shows (1), (2) and (3) on the first three
// ticks; the fourth restores its text, enables it and gives back the system menu, which also lets
// Enter, Esc and close through again.
void AlertDlg::OnTimer(UINT_PTR id) {
    if (id == autoCloseTimer) {
        // Windows timers repeat, so it is stopped before the dialog ends.
        KillTimer(autoCloseTimer);
        EndDialog(alertAutoClosed);
        return;
    }
    if (id == countdownTimer) {
        ++m_countdownElapsed;
        if (m_countdownElapsed <= m_countdownSeconds) {
            Q7String text = m_countdownText;
            text.appendFormat(u" (%d)", static_cast<int32_t>(m_countdownElapsed));
            m_items.set_item_text(m_countdownButton, text.c_str());
            return;
        }
        m_items.set_item_text(m_countdownButton, m_countdownText.c_str());
        m_items.enable_item(m_countdownButton, true);
        KillTimer(countdownTimer);
        if (m_systemMenuRemoved) {
            ModifyStyle(0, WS_SYSMENU, SWP_FRAMECHANGED);
            m_systemMenuRemoved = false;
        }
        return;
    }
    Default();
}

// Disabling cancel is separate from the countdown and lasts for the dialog's whole life.
void AlertDlg::OnCancel() {
    if (m_cancelDisabled) return;
    EndDialog(m_cancelResult);
}

// Tests the removed system menu, not the timer, so a countdown that does not disable closing
// leaves both keys working.
BOOL AlertDlg::PreTranslateMessage(MSG* msg) {
    // While a countdown holds the dialog open, Enter and Esc do nothing.
    if (m_systemMenuRemoved && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDynDialogEx::PreTranslateMessage(msg);
}

void AlertDlg::OnSysCommand(UINT command, LPARAM) {
    // The system uses the low four bits of the command itself, so they are masked off: 0xF063
    // still compares equal to SC_CLOSE, 0xF060.
    if (m_systemMenuRemoved && (command & 0xFFF0) == SC_CLOSE) return;
    Default();
}

BOOL AlertDlg::OnEraseBkgnd(CDC* dc) {
    const BOOL erased = static_cast<BOOL>(Default());
    if (m_checkBox != nullptr) {
        const RECT client = m_items.client_rect();
        const RECT box = m_items.item_rect(idCheckBox);
        dc->FillSolidRect(margin, box.top - margin - 2, client.right - 2 * margin, 2, separatorColour);
    }
    return erased;
}

// Lets the user drag the window by its client area. The message is posted, not sent, so the
// default handling of this click finishes before OnDrag starts the move.
void AlertDlg::OnLButtonDown(UINT, CPoint point) {
    PostMessage(dragMessage, 0, MAKELPARAM(point.x, point.y));
    Default();
}

LRESULT AlertDlg::OnDrag(WPARAM, LPARAM lParam) {
    // Presents the click as one on the title bar, which makes the default window procedure start
    // its move loop.
    SendMessage(messageNcLButtonDown, hitCaption, lParam);
    return 0;
}

void AlertDlg::OnDestroy() {
    // A parent receives WM_DESTROY before its children are destroyed, so the field can still be
    // read here. The text is stored however the dialog was closed, including by cancel.
    if (m_edit != nullptr) m_edit->result = Q7String(m_items.item_text(idEdit).c_str());
    Default();
    // The handle dies with the window; the object may be shown again.
    m_items.detach();
}

void AlertDlg::OnButton1() { EndDialog(0); }
void AlertDlg::OnButton2() { EndDialog(1); }
void AlertDlg::OnButton3() { EndDialog(2); }

void AlertDlg::OnCheckBox() {
    if (m_checkBox != nullptr) m_checkBox->checked = m_items.is_item_checked(idCheckBox);
}

}  // namespace Morv
