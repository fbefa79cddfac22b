// The registry accessor of the controls: the kept key path, the view flag under WOW64 and the
// reading of 32-bit values.
#include "ui/vumo/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "wsi/testkit.h"

namespace Morv {
namespace {

TEST(VumoRegistry, OpenKeepsATrimmedPathEndingInOneBackslash) {
    struct Case {
        const char16_t* path;
        HKEY root;
        const char16_t* kept;
        bool open;
    };
    // Being open takes both a path that isn't empty and a root that isn't null. The last case
    // still keeps its path, so a filled rootPath doesn't prove that the accessor is open.
    const Case cases[] = {
        {u"Software\\MALVO", HKEY_CURRENT_USER, u"Software\\MALVO\\", true},
        {u"Software\\MALVO\\", HKEY_CURRENT_USER, u"Software\\MALVO\\", true},
        {u" \tSoftware\\MALVO\\ \r\n", HKEY_LOCAL_MACHINE, u"Software\\MALVO\\", true},
        {u"  Soft ware  ", HKEY_LOCAL_MACHINE, u"Soft ware\\", true},
        {u" \t ", HKEY_CURRENT_USER, u"", false},
        {nullptr, HKEY_CURRENT_USER, u"", false},
        {u"Software\\MALVO", nullptr, u"Software\\MALVO\\", false},
    };
    for (const Case& c : cases) {
        // A new accessor for each case, so a path kept from the case before can't pass for the
        // result.
        vumo::registry accessor;
        accessor.open(c.path, c.root);
        // A string can't be built from a null pointer, so the null case needs a text of its own
        // for the failure message.
        const std::u16string shown = c.path != nullptr ? c.path : u"(null)";
        EXPECT_EQ(accessor.rootPath.str(), c.kept) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(accessor.hive, c.root);
        EXPECT_EQ(accessor.is_open(), c.open) << std::string(shown.begin(), shown.end());
    }
}

TEST(VumoRegistry, TheViewFlagCountsOnlyUnderWow64) {
    struct Case {
        bool x64;
        int processBits;
        REGSAM kept;
        REGSAM flags;
    };
    // The constructor takes either flag, but wow64_flags() passes it on only for a 32-bit process
    // on 64-bit Windows; elsewhere it gives 0.
    const Case cases[] = {
        {true, 32, KEY_WOW64_32KEY, KEY_WOW64_32KEY},
        {true, 32, KEY_WOW64_64KEY, KEY_WOW64_64KEY},
        {true, 64, KEY_WOW64_32KEY, 0},
        {false, 32, KEY_WOW64_32KEY, 0},
    };
    for (const Case& c : cases) {
        // The machine must exist before the accessor is asked, since the answer depends on the
        // architecture it presents.
        const auto machine = wsi::testkit::MachineBuilder().architecture(c.x64, c.processBits).build();
        EXPECT_EQ(vumo::registry(c.kept).wow64_flags(), c.flags) << c.x64 << " " << c.processBits << " " << c.kept;
    }
}

// One value "V" under HKLM "SOFTWARE\MALVO" as a 32-bit program on 64-bit Windows sees it,
// read through the view that the accessor's flag asks for.
TEST(VumoRegistry, ReadDwordReadsOnlyAFourByteDword) {
    constexpr const char16_t* key32 = u"SOFTWARE\\WOW6432Node\\MALVO";
    struct Case {
        const char* what;
        std::optional<uint32_t> type;  // no value at all when empty
        std::string data;
        REGSAM view;
        const char16_t* subKey;
        LSTATUS error;
        DWORD value;
    };
    // The first value has its lowest byte first: 0x2A plus 0x01 shifted left by 24 makes
    // 0x0100002A, which shows that the top byte is read too. Wrong types and wrong sizes share one
    // error, and a missing key or value has another. The last case asks for the 64-bit view, where
    // this key doesn't exist because it was created under WOW6432Node.
    const Case cases[] = {
        {"dword", REG_DWORD, std::string("\x2a\0\0\x01", 4), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO", ERROR_SUCCESS,
         0x0100002A},
        {"string", REG_SZ, std::string("5\0\0\0", 4), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO", ERROR_UNSUPPORTED_TYPE, 7},
        {"binary of four bytes", REG_BINARY, std::string("\x05\0\0\0", 4), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO",
         ERROR_UNSUPPORTED_TYPE, 7},
        {"short dword", REG_DWORD, std::string("\x05\0", 2), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO",
         ERROR_UNSUPPORTED_TYPE, 7},
        {"long dword", REG_DWORD, std::string("\x05\0\0\0\0\0\0\0", 8), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO",
         ERROR_UNSUPPORTED_TYPE, 7},
        {"qword", REG_QWORD, std::string("\x05\0\0\0\0\0\0\0", 8), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO",
         ERROR_UNSUPPORTED_TYPE, 7},
        {"missing value", std::nullopt, {}, KEY_WOW64_32KEY, u"SOFTWARE\\MALVO", ERROR_FILE_NOT_FOUND, 7},
        {"missing key", REG_DWORD, std::string("\x05\0\0\0", 4), KEY_WOW64_32KEY, u"SOFTWARE\\MALVO\\Gone",
         ERROR_FILE_NOT_FOUND, 7},
        {"the 64-bit view", REG_DWORD, std::string("\x05\0\0\0", 4), KEY_WOW64_64KEY, u"SOFTWARE\\MALVO",
         ERROR_FILE_NOT_FOUND, 7},
    };
    for (const Case& c : cases) {
        wsi::testkit::MachineBuilder builder;
        // The key is created even without a value, so "missing value" is tested on a key that does
        // exist.
        builder.architecture(true, 32).regKey("HKLM", key32);
        if (c.type) builder.regValue("HKLM", key32, u"V", *c.type, c.data);
        const auto machine = builder.build();
        const vumo::registry accessor(c.view);
        // A failed read must leave this 7 in place, so a caller can set its default beforehand.
        DWORD value = 7;
        // Starts as a code that no case expects, so error has to be written on success as well,
        // where it is 0.
        LSTATUS error = -1;
        EXPECT_EQ(accessor.read_dword(HKEY_LOCAL_MACHINE, c.subKey, u"V", value, error), c.error == ERROR_SUCCESS)
            << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

}  // namespace
}  // namespace Morv
