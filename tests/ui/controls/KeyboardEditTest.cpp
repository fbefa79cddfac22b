// The keyboard field: its buttons by product identity and mode, the keyboard run through
// the keyboard library (present or absent), the show-password button.
#include <afxwin.h>

#include <string>

#include "ControlsMachine.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"
#include "ui/vumo/keyboard_edit.h"

using namespace Morv;

namespace {

// Drives the password field and its buttons on a made-up machine. useMachine lays out the program
// and, if asked, a fake keyboard library, and makes the parent window; tests then set the mode or
// product identity before creating the field, as its buttons are chosen from them. Clicks are sent
// as window messages and judged by the field's text, style and password character. The keyboard
// button waits 200 ms and needs pumping; the show-password button acts at once.
const char16_t* const programPath = u"C:\\Program Files\\MALVO\\Uninstall\\Uninstall.exe";
const char16_t* const libraryPath = u"C:\\Program Files\\MALVO\\Uninstall\\Q7ScreenKeyboardRx86.dll";

// Records the change notifications the field sends its parent.
class Parent : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == EN_CHANGE) ++changes;
        return CWnd::OnCommand(wParam, lParam);
    }
    int changes = 0;
};

class KeyboardEdit : public controlstest::ControlsMachine {
protected:
    void SetUp() override {
        // The product identity is a global that tests overwrite, so it is saved here and put back
        // in TearDown for the tests that follow.
        saved_ = Morv::productIdentity;
        useMachine(true);
    }
    void TearDown() override {
        if (IsWindow(parent_.m_hWnd)) parent_.DestroyWindow();
        Morv::productIdentity = saved_;
        ControlsMachine::TearDown();
    }
    void useMachine(bool withLibrary) {
        // A test may call this again to swap machines; the parent window made on the earlier one
        // goes before the new one is built.
        if (IsWindow(parent_.m_hWnd)) parent_.DestroyWindow();
        wsi::testkit::MachineBuilder builder;
        builder.program(programPath);
        if (withLibrary) {
            // The library needs two entries: the file on disk, whose content stays empty, and the
            // libraries entry that ties its name to the fake.
            builder.file(libraryPath, "");
            builder.set("libraries", "Q7ScreenKeyboardRx86.dll", FAKE_SCREEN_KEYBOARD);
        }
        build(builder);
        ASSERT_TRUE(parent_.CreateEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
    }
    std::u16string textOf(CWnd& window) {
        CString t;
        window.GetWindowText(t);
        return t.str();
    }
    Morv::ProductIdentity saved_;
    Parent parent_;
};

TEST_F(KeyboardEdit, KeyboardBitmapByProductIdentity) {
    struct Case {
        int32_t oem;
        uint32_t type;
        const char16_t* image;
    };
    // Neither number decides alone: code 5 gives a special image with type 7 but the plain one
    // with type 1, while 1016 gets a special image with type 1.
    const Case cases[] = {
        {43, 7, u"COMMON_BMP_BTN_KEYBOARD_AMBRO"}, {5, 7, u"COMMON_BMP_BTN_KEYBOARD_DULVI"},
        {5, 1, u"COMMON_BMP_BTN_KEYBOARD"},        {1016, 1, u"COMMON_BMP_BTN_KEYBOARD_DULVI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oem * 10 + c.type);
        Morv::productIdentity.oemCode = c.oem;
        Morv::productIdentity.productType = c.type;
        Morv::Common::EditKeyboard field;
        std::vector<vumo::button_desc> descriptions;
        int32_t alignment = 0;
        ASSERT_TRUE(field.create_buttons(descriptions, alignment));
        EXPECT_EQ(alignment, 1);
        ASSERT_EQ(descriptions.size(), 1u);
        EXPECT_EQ(descriptions[0].image.str(), c.image);
        // 25 is ILC_COLOR24, 24, plus ILC_MASK, 1.
        EXPECT_EQ(descriptions[0].image_flags, 25u);
        EXPECT_EQ(descriptions[0].click_delay, 200);
        EXPECT_TRUE(descriptions[0].single_click);
        EXPECT_EQ(descriptions[0].tip.str(), std::u16string(Morv::currentStringTable[2709]) + Morv::currentStringTable[7193]);
    }
}

TEST_F(KeyboardEdit, ShowPasswordButtonByMode) {
    Morv::Common::EditKeyboard field;
    field.keyboard_button = 0;
    std::vector<vumo::button_desc> descriptions;
    int32_t alignment = 0;
    // With the keyboard button off and no show-password mode chosen there is nothing to create,
    // which is reported as false.
    EXPECT_FALSE(field.create_buttons(descriptions, alignment));
    field.show_password_mode = 1;
    ASSERT_TRUE(field.create_buttons(descriptions, alignment));
    EXPECT_EQ(descriptions[0].key, 1);
    // Mode 1 shows the password while the button is held, so it needs press reports, and it starts
    // disabled; mode 2 is a check button, enabled from the start.
    EXPECT_TRUE(descriptions[0].notify_press);
    EXPECT_FALSE(descriptions[0].enabled);
    EXPECT_FALSE(descriptions[0].check);
    descriptions.clear();
    field.show_password_mode = 2;
    ASSERT_TRUE(field.create_buttons(descriptions, alignment));
    EXPECT_TRUE(descriptions[0].check);
    EXPECT_TRUE(descriptions[0].enabled);
}

TEST_F(KeyboardEdit, KeyboardRunPutsTheEnteredTextIntoTheField) {
    EXPECT_TRUE(Morv::Common::isScreenKeyboardAvailable());
    Morv::productIdentity.oemCode = 43;
    Morv::productIdentity.productType = 7;
    Morv::Common::EditKeyboard field;
    field.notify_parent = 1;
    ASSERT_TRUE(field.create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 210, 34}, &parent_, 60));
    field.SetWindowText(u"abc");
    // Taken after SetWindowText, which may itself notify, so only later changes are counted.
    const int changesBefore = parent_.changes;
    ASSERT_EQ(field.buttons.size(), 1u);
    field.buttons[0]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    field.buttons[0]->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(pumpUntil([&] { return textOf(field) != u"abc"; }));  // the click waits 200 ms
    const std::string language = std::to_string(Morv::LanguageSetting::index());
    // The answer begins with the text the field held, showing it was handed over, and carries the
    // product identity set above, 43 and 7, and the language index.
    EXPECT_EQ(textOf(field), u"abc|1|43,7," + std::u16string(language.begin(), language.end()));
    DWORD start = 0, end = 0;
    field.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The selection starts at the text's end, so the caret stands behind what was entered.
    EXPECT_EQ(start, textOf(field).size());
    EXPECT_TRUE(pumpUntil([&] { return parent_.changes > changesBefore + 1; }));  // the posted notification too

    field.SetWindowText(u"long");
    Morv::Common::EditKeyboard::runScreenKeyboard(field.m_hWnd, false, false);
    EXPECT_EQ(textOf(field), std::u16string(516, u'x'));  // all 516 units, none beyond
}

TEST_F(KeyboardEdit, WithoutTheLibraryTheFieldStaysAsItIs) {
    useMachine(false);
    Morv::Common::EditKeyboard field;
    ASSERT_TRUE(field.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 60));
    field.SetWindowText(u"abc");
    Morv::Common::EditKeyboard::runScreenKeyboard(field.m_hWnd, true, false);
    EXPECT_EQ(textOf(field), u"abc");
    // A null window must be tolerated; the check is simply that the call returns.
    Morv::Common::EditKeyboard::runScreenKeyboard(nullptr, true, false);
}

TEST_F(KeyboardEdit, PressAndHoldShowsThePassword) {
    Morv::Common::EditKeyboard field;
    field.keyboard_button = 0;
    field.show_password_mode = 1;
    ASSERT_TRUE(field.create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 210, 34}, &parent_, 60));
    field.SetPasswordChar(0x25CF);
    auto button = field.find_button(1);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->IsWindowEnabled());
    field.SetWindowText(u"secret");
    EXPECT_TRUE(button->IsWindowEnabled());  // the field holds text now
    // This colour follows the field's state, not the button's: 0xF0F0F0 while the field is enabled
    // and 0x595959 once it is disabled.
    EXPECT_EQ(button->disabled_back_color, 0xF0F0F0u);
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(field.GetStyle() & ES_PASSWORD, 0u);
    // An edit control hides its text by the password character, so the style alone is not enough:
    // both change on the press and both come back on the release.
    EXPECT_EQ(field.GetPasswordChar(), 0);
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(field.GetStyle() & ES_PASSWORD, static_cast<DWORD>(ES_PASSWORD));
    EXPECT_EQ(field.GetPasswordChar(), 0x25CF);
    field.EnableWindow(FALSE);
    EXPECT_EQ(button->disabled_back_color, 0x595959u);
    field.EnableWindow(TRUE);
    field.SetWindowText(u"");
    EXPECT_FALSE(button->IsWindowEnabled());
}

TEST_F(KeyboardEdit, CheckButtonTogglesThePassword) {
    Morv::Common::EditKeyboard field;
    field.keyboard_button = 0;
    field.show_password_mode = 2;
    ASSERT_TRUE(field.create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 210, 34}, &parent_, 60));
    auto button = field.find_button(1);
    ASSERT_TRUE(button);
    auto click = [&] {
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    };
    click();
    EXPECT_EQ(field.GetStyle() & ES_PASSWORD, 0u);
    click();
    EXPECT_EQ(field.GetStyle() & ES_PASSWORD, static_cast<DWORD>(ES_PASSWORD));
    // This test sets no character itself, yet 0x25CF is there once the text is hidden again.
    EXPECT_EQ(field.GetPasswordChar(), 0x25CF);
}

}  // namespace
