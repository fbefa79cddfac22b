/*
 * Adds up to two buttons to the edit field: one opens an on-screen keyboard from a separately
 * loaded library, the other reveals a password. create_buttons describes them, and the base class
 * creates them and returns their clicks and presses by key. Revealing swaps the password style and
 * mask character, while text changes and enabling keep the reveal button's state in step. The
 * keyboard runs in a nested message loop, after which its text replaces the field's; a file-wide
 * flag keeps a second one from starting meanwhile.
 */
#include "ui/vumo/keyboard_edit.h"

#include <algorithm>
#include <string>

#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"
#include "ui/gr1/environ.h"
#include "ui/gr1/win32.h"
#include "ui/gr1/window.h"

namespace Morv::Common {

namespace {

// Both keys must be 0 or more, or the base class would drop their clicks, and must differ, as
// buttons are stored by key.
constexpr int32_t keyboardKey = 0;
constexpr int32_t showPasswordKey = 1;
// The buffer is four units longer than the limit told to the library.
constexpr size_t keyboardBufferUnits = 516;
constexpr int keyboardTextLimit = 512;
constexpr char16_t passwordBullet = 0x25CF;
constexpr DWORD noImeContext = 0x20;

// Only one keyboard runs at a time.
bool keyboardRunning = false;

// These types must match the library's exports exactly, since the addresses are cast to them with
// no check.
typedef void (*KeyboardInit)(int32_t oemCode, int32_t productType, int32_t languageIndex);
typedef CWnd* (*KeyboardBegin)(HWND field, const char16_t* text, int32_t length, BOOL passwordEntry);
typedef void (*KeyboardEnd)(CWnd* keyboard, char16_t* buffer, int32_t length);

const char16_t* keyboardImage(int32_t oemCode, uint32_t productType) {
    switch (oemCode) {
    case 43: return u"COMMON_BMP_BTN_KEYBOARD_AMBRO";
    case 41:
    case 42:
    case 47:
    case 52:
    case 54:
    case 1012:
    case 1013:
    case 1016:
    case 1022: return u"COMMON_BMP_BTN_KEYBOARD_DULVI";
    default: return productType == productTypeClient ? u"COMMON_BMP_BTN_KEYBOARD_DULVI" : u"COMMON_BMP_BTN_KEYBOARD";
    }
}

// A missing table or entry yields an empty string, so tips can be joined without a null test.
std::u16string text(uint32_t id) {
    const char16_t* t = currentStringTable != nullptr ? currentStringTable[id] : nullptr;
    return t != nullptr ? std::u16string(t) : std::u16string();
}

}  // namespace

bool isScreenKeyboardAvailable() {
    // Checked once and remembered, so a library added or removed while the program runs goes
    // unnoticed. Only the file's presence is tested, not whether it loads.
    static const bool available = [] {
        const std::u16string path = UiEnvironment::instance().programFolder.str() + screenKeyboardLibrary;
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }();
    return available;
}

BEGIN_MESSAGE_MAP(EditKeyboard, vumo::edit_button)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnTextChanged)
{WM_ENABLE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {
     // This entry is found before the base class's own for the same message.
     return static_cast<EditKeyboard*>(t)->OnEnableMessage(w, l);
 }},
END_MESSAGE_MAP()

bool EditKeyboard::create_buttons(std::vector<button_desc>& descriptions, int32_t& alignment) {
    alignment = 1;
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // The keyboard comes first and so sits rightmost, with the reveal button to its left. Neither
    // sets a size, which leaves the base class to measure the strips.
    if (keyboard_button != 0) {
        button_desc keyboard;
        keyboard.key = keyboardKey;
        keyboard.image = gr1::tstring(keyboardImage(productIdentity.oemCode, productIdentity.productType));
        keyboard.tip = gr1::tstring(text(2709) + text(7193));
        keyboard.image_flags = 25;
        keyboard.cursor = hand;
        keyboard.single_click = true;
        keyboard.click_delay = 200;
        descriptions.push_back(keyboard);
    }
    if (show_password_mode != showPasswordNone) {
        button_desc reveal;
        reveal.key = showPasswordKey;
        reveal.image = gr1::tstring(u"COMMON_BMP_BTN_SHOW_PASSWORD");
        reveal.tip = gr1::tstring(text(6939));
        reveal.image_flags = 0;
        reveal.cursor = hand;
        if (show_password_mode == showPasswordCheck) {
            reveal.check = true;
        } else {
            // In hold mode the text shows only while the button is down, so presses matter and not
            // clicks. It starts disabled until the field has text.
            reveal.notify_press = true;
            reveal.enabled = false;
        }
        descriptions.push_back(reveal);
    }
    return !descriptions.empty();
}

void EditKeyboard::on_button_click(int32_t key) {
    if (key == keyboardKey) {
        // Returns only once the keyboard has closed. The password member keeps its value while the
        // text is revealed, so the keyboard still treats the field as a password.
        runScreenKeyboard(m_hWnd, notify_parent != 0, password != 0 || password_entry != 0);
        return;
    }
    if (key == showPasswordKey && show_password_mode == showPasswordCheck) {
        std::shared_ptr<vumo::button_bitmap> button = find_button(showPasswordKey);
        if (!button) return;
        if (button->SendMessage(BM_GETCHECK) == BST_CHECKED)
            show_text();
        else
            hide_text();
    }
}

void EditKeyboard::on_button_press(HWND, int32_t key, bool pressed) {
    if (key != showPasswordKey) return;
    if (pressed)
        show_text();
    else
        hide_text();
}

void EditKeyboard::show_text() {
    // The style bit alone does not change what an existing edit draws; the mask character of 0 is
    // what makes the text readable.
    ModifyStyle(ES_PASSWORD, 0);
    SetPasswordChar(0);
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    ImmAssociateContextEx(m_hWnd, nullptr, noImeContext);
}

void EditKeyboard::hide_text() {
    ModifyStyle(0, ES_PASSWORD);
    SetPasswordChar(passwordBullet);
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    // Pressing the button may have taken the focus, so typing goes on in the field.
    SetFocus();
}

void EditKeyboard::update_show_password_button() {
    if (show_password_mode != showPasswordHold) return;
    std::shared_ptr<vumo::button_bitmap> button = find_button(showPasswordKey);
    if (!button) return;
    // WM_ENABLE arrives after the window's state has changed, so this already sees the new one. In
    // a disabled field only the fill is set here; the base handler disables the button.
    if (IsWindowEnabled()) {
        button->disabled_back_color = enabled_disabled_back;
        button->EnableWindow(GetWindowTextLength() > 0);
    } else {
        button->disabled_back_color = disabled_disabled_back;
    }
}

BOOL EditKeyboard::OnTextChanged() {
    update_show_password_button();
    return FALSE;  // the parent hears of the change as well
}

LRESULT EditKeyboard::OnEnableMessage(WPARAM wParam, LPARAM lParam) {
    update_show_password_button();
    // Needed for the keyboard button to follow the field, because the derived map entry hides the
    // base one.
    return vumo::edit_button::OnEnableMessage(wParam, lParam);
}

void EditKeyboard::runScreenKeyboard(HWND field, bool notifyParent, bool passwordEntry) {
    if (!gr1::is_valid_window(field) || keyboardRunning) return;
    // The loop below dispatches messages for the whole thread, so another click can arrive while
    // the keyboard is open; the flag turns it away.
    keyboardRunning = true;
    {
        gr1::win32::module_loader loader(screenKeyboardLibrary, true);
        auto init = reinterpret_cast<KeyboardInit>(loader.get_proc("q7_screen_keyboard_init"));
        auto begin = reinterpret_cast<KeyboardBegin>(loader.get_proc("q7_screen_keyboard_begin"));
        auto end = reinterpret_cast<KeyboardEnd>(loader.get_proc("q7_screen_keyboard_end"));
        // The init export is optional, the other two are not. Without them nothing happens and the
        // field keeps its text.
        if (loader.module() != nullptr && begin != nullptr && end != nullptr) {
            ::SetFocus(field);
            const gr1::tstring current = gr1::window_text(field);
            std::u16string buffer(keyboardBufferUnits, u'\0');
            if (init != nullptr)
                init(productIdentity.oemCode, static_cast<int32_t>(productIdentity.productType),
                     static_cast<int32_t>(LanguageSetting::index()));
            CWnd* keyboard = begin(field, current.c_str(), keyboardTextLimit, passwordEntry ? TRUE : FALSE);
            if (keyboard != nullptr) {
                const HWND keyboardWindow = keyboard->m_hWnd;
                MSG msg;
                int got = 0;
                // The window is tested before each wait, so the loop does not block for another
                // message once the keyboard is gone. An error of -1 from GetMessageW ends it as
                // well.
                while (IsWindow(keyboardWindow) && (got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
                // A quit request that ended the wait belongs to the loop outside.
                if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
                // Must run before the unload, as its code lives in the library; afterwards the
                // text is in our own buffer.
                end(keyboard, buffer.data(), keyboardTextLimit);
                loader.unload();
                // A library that fills all 516 units writes no 0: the text then ends there.
                buffer.erase(std::find(buffer.begin(), buffer.end(), u'\0'), buffer.end());
                ::SetFocus(field);
                ::SetWindowTextW(field, buffer.c_str());
                ::SendMessageW(field, EM_SETSEL, buffer.size(), -1);
                ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
                // A multi-line edit sends no EN_CHANGE for text set by SetWindowTextW, so the
                // notice is made by hand. Being posted, it is handled after this function has
                // moved on.
                if (notifyParent) {
                    const HWND parent = ::GetParent(field);
                    if (gr1::is_valid_window(parent))
                        ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(field), EN_CHANGE),
                                       reinterpret_cast<LPARAM>(field));
                }
            }
        }
    }
    keyboardRunning = false;
}

}  // namespace Morv::Common
