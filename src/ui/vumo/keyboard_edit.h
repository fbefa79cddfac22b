// An edit field for touch and kiosk use: a keyboard button opens the suite's on-screen
// keyboard for the field, and an optional button shows the password. The keyboard lives in
// its own library, loaded only for one keyboard run.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/vumo/edit_button.h"

namespace Morv::Common {

// The keyboard library's file, beside the program.
constexpr const char16_t* screenKeyboardLibrary = u"Q7ScreenKeyboardRx86.dll";

// Whether the keyboard library's file is in the program's folder; looked at once.
bool isScreenKeyboardAvailable();

class EditKeyboard : public vumo::edit_button {
public:
    enum ShowPasswordMode : uint8_t { showPasswordNone = 0, showPasswordHold = 1, showPasswordCheck = 2 };

    EditKeyboard() = default;

    bool create_buttons(std::vector<button_desc>& descriptions, int32_t& alignment) override;
    void on_button_click(int32_t key) override;
    void on_button_press(HWND button, int32_t key, bool pressed) override;

    // Runs one keyboard for the field and puts the entered text into it. Nothing happens
    // without a field, while another keyboard runs, or without the library.
    static void runScreenKeyboard(HWND field, bool notifyParent, bool passwordEntry);

    uint8_t keyboard_button = 1;
    uint8_t show_password_mode = showPasswordNone;
    uint8_t notify_parent = 0;
    uint8_t password_entry = 0;
    // The fill the show-password button shows while disabled, by the field's state.
    COLORREF enabled_disabled_back = 0xF0F0F0;
    COLORREF disabled_disabled_back = 0x595959;

protected:
    DECLARE_MESSAGE_MAP()
    BOOL OnTextChanged();
    LRESULT OnEnableMessage(WPARAM wParam, LPARAM lParam);

private:
    void show_text();
    void hide_text();
    void update_show_password_button();
};

}  // namespace Morv::Common
