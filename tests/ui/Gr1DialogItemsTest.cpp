// A dialog's items reached by id: state, text, geometry and fitting to the text.
#include <functional>
#include <string>

#include "Gr1WindowSupport.h"
#include "ui/gr1/dialog_items.h"
#include "ui/gr1/serial_registry.h"
#include "ui/gr1/window.h"

using namespace Morv;

namespace {

constexpr int kCheck = 10;
constexpr int kEdit = 11;
constexpr int kLabel = 12;
constexpr int kLeftCheck = 13;
// No child of the dialog has this id.
constexpr int kMissing = 99;

// A dialog at (100, 100) whose client area starts at its corner, with four items.
class DialogItems : public gr1test::WindowMachine {
protected:
    void SetUp() override {
        WindowMachine::SetUp();
        // 400 wide and 300 high, with no frame taken off for the client area; the expected
        // rectangles below rely on that.
        dialog_ = popup({100, 100, 500, 400});
        // Child rectangles are relative to the dialog's client area: this one is 50 by 20 at (5,
        // 6), which is (105, 106) on the screen.
        child(dialog_, u"Button", u"Remember me", BS_AUTOCHECKBOX, RECT{5, 6, 55, 26}, kCheck);
        child(dialog_, u"Edit", u"some text", ES_AUTOHSCROLL, RECT{10, 40, 210, 60}, kEdit);
        child(dialog_, u"Static", u"", SS_LEFT, RECT{10, 70, 110, 90}, kLabel);
        child(dialog_, u"Button", u"Left text", BS_AUTOCHECKBOX | BS_LEFTTEXT, RECT{200, 100, 300, 120}, kLeftCheck);
        // With false no serial is taken, so the fixture leaves the process-wide registry alone.
        items_.attach(dialog_, false);
    }
    void TearDown() override {
        items_.detach();
        WindowMachine::TearDown();
    }
    // RECT is a plain C struct without a comparison of its own.
    static bool sameRect(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    HWND dialog_ = nullptr;
    gr1::dialog_items items_;
};

TEST_F(DialogItems, MissingDialogOrItemGivesTheFailureValues) {
    gr1::dialog_items dead(deadWindow());
    gr1::dialog_items none(nullptr);
    struct Case {
        const char* name;
        // Returns true when the call gave its failure value, which is why the entries below negate
        // or compare with null, zero or empty.
        std::function<bool(const gr1::dialog_items&, int)> fails;
    };
    const RECT zero{0, 0, 0, 0};
    const Case cases[] = {
        {"has_item", [](const gr1::dialog_items& d, int id) { return !d.has_item(id); }},
        {"is_item_valid", [](const gr1::dialog_items& d, int id) { return !d.is_item_valid(id); }},
        {"item", [](const gr1::dialog_items& d, int id) { return d.item(id) == nullptr; }},
        {"enable_item", [](const gr1::dialog_items& d, int id) { return !d.enable_item(id, true); }},
        {"is_item_checked", [](const gr1::dialog_items& d, int id) { return !d.is_item_checked(id); }},
        {"is_item_visible", [](const gr1::dialog_items& d, int id) { return d.is_item_visible(id) == 0; }},
        {"item_text", [](const gr1::dialog_items& d, int id) { return d.item_text(id).empty(); }},
        {"set_item_text", [](const gr1::dialog_items& d, int id) { return !d.set_item_text(id, u"x"); }},
        {"focus_item", [](const gr1::dialog_items& d, int id) { return d.focus_item(id) == nullptr; }},
        {"send_item_message",
         [](const gr1::dialog_items& d, int id) { return d.send_item_message(id, BM_GETCHECK, 0, 0) == 0; }},
        {"item_window_rect",
         [zero](const gr1::dialog_items& d, int id) { return sameRect(d.item_window_rect(id), zero); }},
        {"item_rect", [zero](const gr1::dialog_items& d, int id) { return sameRect(d.item_rect(id), zero); }},
        {"item_size",
         [](const gr1::dialog_items& d, int id) {
             const SIZE s = d.item_size(id);
             return s.cx == 0 && s.cy == 0;
         }},
        {"move_item", [](const gr1::dialog_items& d, int id) { return !d.move_item(id, 1, 1, true); }},
        {"resize_item", [](const gr1::dialog_items& d, int id) { return !d.resize_item(id, 10, 10, true); }},
        {"fit_item_to_text",
         [](const gr1::dialog_items& d, int id) { return !d.fit_item_to_text(id, SIZE{4, 4}, 0); }},
    };
    for (const Case& c : cases) {
        // kCheck exists in the live dialog, so for these two objects only the dialog can be the
        // cause of the failure; the third check turns it round, with a live dialog and an unknown
        // id.
        EXPECT_TRUE(c.fails(dead, kCheck)) << c.name << " of a destroyed dialog";
        EXPECT_TRUE(c.fails(none, kCheck)) << c.name << " of no dialog";
        EXPECT_TRUE(c.fails(items_, kMissing)) << c.name << " of a missing item";
    }
    // Takes no item id and so does not fit the table.
    EXPECT_TRUE(sameRect(dead.client_rect(), zero));
}

TEST_F(DialogItems, SerialIsTakenOnlyWhenAskedAndReleasedOnDetach) {
    EXPECT_EQ(items_.serial(), 0u);
    gr1::serial_registry& registry = gr1::serial_registry::instance();
    uint64_t held = 0;
    {
        // The scope ends the object's life without a call to detach, leaving the release to the
        // destructor.
        gr1::dialog_items registered;
        registered.attach(dialog_, true);
        // Copied out because the object is gone when the registry is asked again.
        held = registered.serial();
        EXPECT_NE(held, 0u);
        EXPECT_TRUE(registry.contains(held));
        EXPECT_EQ(registered.window(), dialog_);
    }
    EXPECT_FALSE(registry.contains(held));  // the destructor detached
    gr1::dialog_items again;
    again.attach(dialog_, true);
    // An explicit detach clears both the serial and the window; the destructor then runs on an
    // object that holds neither.
    again.detach();
    EXPECT_EQ(again.serial(), 0u);
    EXPECT_EQ(again.window(), nullptr);
}

TEST_F(DialogItems, StateOfItems) {
    EXPECT_TRUE(items_.has_item(kCheck));
    EXPECT_TRUE(items_.is_item_valid(kEdit));
    EXPECT_EQ(items_.item(kEdit), GetDlgItem(dialog_, kEdit));
    // EnableWindow's answer: whether the item was disabled before.
    EXPECT_FALSE(items_.enable_item(kCheck, true));
    // False means here that the item was enabled before, not that the call failed. A missing item
    // gives false as well, so the result alone cannot tell the two apart.
    EXPECT_FALSE(items_.enable_item(kCheck, false));
    EXPECT_FALSE(IsWindowEnabled(items_.item(kCheck)));
    EXPECT_TRUE(items_.enable_item(kCheck, true));

    EXPECT_FALSE(items_.is_item_checked(kCheck));
    items_.check_item(kCheck, true);
    EXPECT_TRUE(items_.is_item_checked(kCheck));
    // Asks the control itself, so that the wrapper's two functions cannot merely agree with each
    // other.
    EXPECT_EQ(items_.send_item_message(kCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    items_.check_item(kCheck, false);
    EXPECT_FALSE(items_.is_item_checked(kCheck));

    EXPECT_EQ(items_.is_item_visible(kLabel), 1);
    ShowWindow(items_.item(kLabel), SW_HIDE);
    EXPECT_EQ(items_.is_item_visible(kLabel), 0);

    // Which window had the focus before is not fixed by the fixture, so this result goes
    // unchecked. The second call below has a known predecessor, the edit control, and must return
    // it.
    HWND before = items_.focus_item(kEdit);
    (void)before;
    EXPECT_EQ(GetFocus(), items_.item(kEdit));
    EXPECT_EQ(items_.focus_item(kCheck), items_.item(kEdit));
}

TEST_F(DialogItems, TextsOfItems) {
    EXPECT_EQ(items_.item_text(kEdit).str(), u"some text");
    EXPECT_TRUE(items_.item_text(kLabel).empty());
    EXPECT_TRUE(items_.set_item_text(kLabel, gr1::tstring(u"Label")));
    EXPECT_EQ(items_.item_text(kLabel).str(), u"Label");
    // The cast names the pointer overload, as the text can also be given as a tstring. A null
    // pointer clears the text: "Label" becomes empty and the call still reports success.
    EXPECT_TRUE(items_.set_item_text(kLabel, static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(items_.item_text(kLabel).empty());

    items_.limit_item_text(kEdit, 12);
    EXPECT_EQ(SendMessageW(items_.item(kEdit), EM_GETLIMITTEXT, 0, 0), 12);
    items_.select_item_text(kEdit, true);
    // Starts at a value the selection cannot have, so that a start of 0 must have been written by
    // the control. The end of 9 is the length of "some text".
    DWORD start = 99;
    DWORD end = 99;
    SendMessageW(items_.item(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 9u);
}

TEST_F(DialogItems, GeometryOfItems) {
    EXPECT_TRUE(sameRect(items_.client_rect(), RECT{0, 0, 400, 300}));
    // The dialog's corner (100, 100) is added to each edge: 5 becomes 105 and 26 becomes 126.
    // item_rect takes it off again.
    EXPECT_TRUE(sameRect(items_.item_window_rect(kCheck), RECT{105, 106, 155, 126}));
    EXPECT_TRUE(sameRect(items_.item_rect(kCheck), RECT{5, 6, 55, 26}));
    const SIZE size = items_.item_size(kCheck);
    EXPECT_EQ(size.cx, 50);
    EXPECT_EQ(size.cy, 20);

    // Moving keeps the 50 by 20 size, so the right edge is 20 + 50 = 70 and the bottom 30 + 20 =
    // 50. The last argument has no influence on the rectangle.
    EXPECT_TRUE(items_.move_item(kCheck, 20, 30, false));
    EXPECT_TRUE(sameRect(items_.item_rect(kCheck), RECT{20, 30, 70, 50}));
    EXPECT_TRUE(items_.move_item(kCheck, POINT{21, 31}, true));
    EXPECT_TRUE(sameRect(items_.item_rect(kCheck), RECT{21, 31, 71, 51}));
    // Resizing keeps the top left corner: 21 + 80 = 101 and 31 + 24 = 55.
    EXPECT_TRUE(items_.resize_item(kCheck, 80, 24, true));
    EXPECT_TRUE(sameRect(items_.item_rect(kCheck), RECT{21, 31, 101, 55}));
}

TEST_F(DialogItems, FittingToTheText) {
    const RECT before = items_.item_rect(kLabel);
    // With nothing to measure, the call reports false and leaves the item as it was, rather than
    // shrinking it to the margin.
    EXPECT_FALSE(items_.fit_item_to_text(kLabel, SIZE{4, 4}, DT_SINGLELINE));  // empty text
    EXPECT_TRUE(sameRect(items_.item_rect(kLabel), before));

    const SIZE margin{16, 4};
    // The size depends on the font, so the expectation is measured at run time with the item's own
    // style instead of being written as numbers. The margin is passed in, yet the result does not
    // contain it: the check below adds 16 and 4 once more.
    const SIZE text = gr1::measure_text(items_.item(kCheck), BS_AUTOCHECKBOX, u"Remember me", DT_SINGLELINE,
                                        POINT{margin.cx, margin.cy});
    // A width of 0 would reduce the checks below to the margin alone.
    ASSERT_GT(text.cx, 0);
    EXPECT_TRUE(items_.fit_item_to_text(kCheck, margin, DT_SINGLELINE));
    EXPECT_TRUE(sameRect(items_.item_rect(kCheck), RECT{5, 6, 5 + text.cx + 16, 6 + text.cy + 4}));

    // Text on the left of the box: the right edge stays where it was.
    const SIZE left = gr1::measure_text(items_.item(kLeftCheck), BS_AUTOCHECKBOX | BS_LEFTTEXT, u"Left text",
                                        DT_SINGLELINE, POINT{margin.cx, margin.cy});
    EXPECT_TRUE(items_.fit_item_to_text(kLeftCheck, margin, DT_SINGLELINE));
    const RECT placed = items_.item_rect(kLeftCheck);
    EXPECT_EQ(placed.right, 300);
    // The width is again text plus margin, but it is taken from the right edge: a text 50 wide
    // would put the left edge at 300 - 16 - 50 = 234. The top stays and the height follows the
    // same sum as before.
    EXPECT_EQ(placed.left, 300 - 16 - left.cx);
    EXPECT_EQ(placed.top, 100);
    EXPECT_EQ(placed.bottom, 100 + left.cy + 4);
}

}  // namespace
