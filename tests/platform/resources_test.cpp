// The program's resources, embedded by the resource compiler step from resources/test.rc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "windows.h"

namespace {

// Copies a resource out by its recorded size, so zero bytes inside it survive. A missing resource
// gives an empty string, the same as an empty one would, which is why the tests for absence call
// FindResourceW themselves.
std::string bytesOf(LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = LockResource(loaded);
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

// Builds the expected bytes field by field; the calls chain because they return the same object.
// Numbers are appended as they lie in memory, so a match with the resource formats relies on a
// little-endian host.
class Bytes {
public:
    Bytes& word(uint16_t v) { return raw(&v, 2); }
    Bytes& dword(uint32_t v) { return raw(&v, 4); }
    // The terminating zero is counted in: "OK" takes (2 + 1) * 2 = 6 bytes, and an empty text
    // still takes 2.
    Bytes& text(const std::u16string& t) { return raw(t.c_str(), (t.size() + 1) * 2); }
    Bytes& byte(uint8_t v) { return raw(&v, 1); }
    Bytes& align() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        return *this;
    }
    std::string bytes;

private:
    Bytes& raw(const void* p, size_t n) {
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
};

}  // namespace

TEST(Resources, FilesAreEmbeddedUnderTheirTypesAndNames) {
    // The length is given because the data holds a zero byte, where a plain literal would end.
    EXPECT_EQ(bytesOf(MAKEINTRESOURCEW(301), RT_RCDATA), std::string("\x89PNG-not-really\x00\x01", 17));
    EXPECT_EQ(bytesOf(u"serverManagerMorv_ini", u"TEXTFILE"), "[Window]\nCaption=24\n");
    EXPECT_EQ(bytesOf(u"#301", RT_RCDATA).size(), 17u);
    // A bitmap is kept without its file header.
    const std::string bitmap = bytesOf(u"COMMON_BMP_BTN_OK", RT_BITMAP);
    ASSERT_EQ(bitmap.size(), 48u);
    EXPECT_EQ(static_cast<unsigned char>(bitmap[0]), 40);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(999), RT_RCDATA), nullptr);
    // The type exists and only the name is missing; the next lookup fails on the type itself, with
    // its own error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(99)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(Resources, AnIconBecomesAGroupAndItsImages) {
    const std::string group = bytesOf(MAKEINTRESOURCEW(130), RT_GROUP_ICON);
    ASSERT_EQ(group.size(), 6u + 14u);
    Bytes expected;
    expected.word(0).word(1).word(1);
    // One image: 1 by 1, 32 bits, 48 bytes long. The last word is the id under which RT_ICON holds
    // the image.
    expected.byte(1).byte(1).byte(0).byte(0).word(1).word(32).dword(48).word(1);
    EXPECT_EQ(group, expected.bytes);
    EXPECT_EQ(bytesOf(MAKEINTRESOURCEW(1), RT_ICON).size(), 48u);
}

TEST(Resources, DialogScriptsBecomeExtendedTemplates) {
    Bytes t;
    t.word(1).word(0xFFFF).dword(0).dword(0).dword(0x80C800C0).word(4).word(0).word(0).word(200).word(60);
    t.word(0).word(0).text(u"Removing").word(8).word(400).byte(0).byte(1).text(u"MS Shell Dlg 2");
    // Controls start on a 4-byte boundary, counted from the start of the template.
    t.align().dword(0).dword(0).dword(0x50020000).word(7).word(7).word(186).word(8).dword(0xFFFFFFFF);
    t.word(0xFFFF).word(0x82).text(u"Please wait").word(0);
    t.align().dword(0).dword(0).dword(0x50800000).word(7).word(20).word(186).word(14).dword(1001);
    t.text(u"msctls_progress32").text(u"").word(0);
    t.align().dword(0).dword(0).dword(0x50000001).word(143).word(40).word(50).word(14).dword(1);
    t.word(0xFFFF).word(0x80).text(u"OK").word(0);
    t.align().dword(0).dword(0).dword(0x50000003).word(7).word(40).word(0).word(0).dword(0xFFFFFFFF);
    // 0xFFFF announces a number in place of a text: class 0x82, then icon 130 as the title.
    t.word(0xFFFF).word(0x82).word(0xFFFF).word(130).word(0);
    EXPECT_EQ(bytesOf(MAKEINTRESOURCEW(132), RT_DIALOG), t.bytes);
}
