// Helpers of the window-model tests: a fresh machine with a fast clock, and dialog
// templates built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "windows.h"
#include "winuser.h"
#include "wsi/presenter.h"
#include "wsi/testkit.h"

namespace uitest {

// Each test gets its own machine, released in TearDown; at scale 0.01, 1000 ms of its clock pass
// in 10 ms of real time.
class Machine : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = wsi::testkit::MachineBuilder().clockScale(0.01).build();
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
    }
    void TearDown() override { machine_.reset(); }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
};

// A DLGTEMPLATE with items, as a resource holds it.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, short cx, short cy, std::u16string title, std::u16string face = u"MS Shell Dlg",
                    WORD points = 8) {
        // DS_SETFONT is forced because a point size and face name always follow; without the bit a
        // reader would take them for the start of the items.
        DLGTEMPLATE t{style | DS_SETFONT, 0, 0, 0, 0, cx, cy};
        put(&t, sizeof t);
        word(0);
        word(0);
        string(title);
        word(points);
        string(face);
    }
    // An item must start on a 4-byte boundary, so zero bytes first pad whatever length the
    // preceding strings left.
    TemplateBuilder& item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classOrdinal,
                          std::u16string title) {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
        DLGITEMTEMPLATE it{style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
        put(&it, sizeof it);
        word(0xFFFF);
        word(classOrdinal);
        string(title);
        word(0);
        ++count_;
        // The item count sits at offset 8, after two 4-byte style fields, and is patched here
        // because the header was written with zero.
        std::memcpy(bytes_.data() + 8, &count_, 2);
        return *this;
    }
    // The pointer leads into the vector: a later item() may move the bytes, and the builder must
    // outlive its use.
    LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }

private:
    void put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    void word(WORD w) { put(&w, 2); }
    void string(const std::u16string& s) {
        for (char16_t c : s) word(c);
        word(0);
    }
    std::vector<uint8_t> bytes_;
    WORD count_ = 0;
};

constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;

inline std::u16string textOf(HWND window) {
    WCHAR buffer[512]{};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

}  // namespace uitest
