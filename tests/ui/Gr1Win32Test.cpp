/*
 * Checks small wrappers around Windows services: module loading, error texts, environment
 * variables, a reversible byte transform, version names and the administrator test. Where the
 * answer depends on the system, a test first builds a machine with chosen properties and then asks
 * the helper while that machine is in scope. The version and administrator tests do so once per
 * table row, so every row gets a machine of its own.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "ui/gr1/os_version.h"
#include "ui/gr1/win32.h"
#include "wsi/testkit.h"

using namespace Morv;

using wsi::testkit::MachineBuilder;

TEST(ModuleLoader, AttachesOrLoadsAndFreesOnlyWhatItLoaded) {
    auto machine = MachineBuilder().build();
    // This reference keeps the module loaded through both blocks, so the first loader finds it
    // present. FreeLibrary below gives it back.
    HMODULE kept = LoadLibraryW(u"dbghelp.dll");
    ASSERT_NE(kept, nullptr);
    {
        gr1::win32::module_loader attached(u"dbghelp.dll", false);
        EXPECT_EQ(attached.ownership(), gr1::win32::module_loader::Attached);
        // unload() succeeds but leaves an attached module alone, as the unchanged handle on the
        // next line shows.
        EXPECT_TRUE(attached.unload());
        EXPECT_EQ(GetModuleHandleW(u"dbghelp.dll"), kept);
    }
    {
        // With true the loader takes a reference of its own even though the module is already
        // there.
        gr1::win32::module_loader forced(u"dbghelp.dll", true);
        EXPECT_EQ(forced.ownership(), gr1::win32::module_loader::Loaded);
        EXPECT_NE(forced.get_proc("MiniDumpWriteDump"), nullptr);
        // No "DllGetVersion": any minimum above 0.0 refuses.
        EXPECT_EQ(forced.get_proc("MiniDumpWriteDump", 0x00010000), nullptr);
    }
    FreeLibrary(kept);

    gr1::win32::module_loader missing(u"no-such-module.dll", false);
    EXPECT_EQ(missing.module(), nullptr);
    // Neither Attached nor Loaded. The object stays usable after a failed load: lookups give null
    // and unload() still reports success.
    EXPECT_EQ(missing.ownership(), 0u);
    EXPECT_EQ(missing.get_proc("anything"), nullptr);
    EXPECT_TRUE(missing.unload());
}

TEST(SystemMessages, EnglishTextOfFileNotFound) {
    auto machine = MachineBuilder().build();
    const Morv::Q7String text = gr1::systemErrorMessage(ERROR_FILE_NOT_FOUND, true);
    // The text keeps the line break that the system puts at its end, so callers must expect it.
    EXPECT_EQ(text.str(), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(gr1::systemErrorMessage(ERROR_FILE_NOT_FOUND, false).str(), text.str());
}

// A variable that is empty, one that was never set and a null name all give an empty string, so a
// caller cannot tell them apart.
TEST(EnvironmentVariables, UnsetAndEmptyAreEmpty) {
    SetEnvironmentVariableW(u"MALVO_TEST_VALUE", u"value");
    EXPECT_EQ(gr1::getEnvironmentVariable(u"MALVO_TEST_VALUE").str(), u"value");
    SetEnvironmentVariableW(u"MALVO_TEST_VALUE", u"");
    EXPECT_TRUE(gr1::getEnvironmentVariable(u"MALVO_TEST_VALUE").isEmpty());
    EXPECT_TRUE(gr1::getEnvironmentVariable(u"MALVO_TEST_NEVER_SET").isEmpty());
    EXPECT_TRUE(gr1::getEnvironmentVariable(nullptr).isEmpty());
}

TEST(Unscramble, TwiceGivesBackTheOriginalWithATerminator) {
    uint8_t bytes[100];
    // The cast wraps at 256: for i = 40 the value 280 is stored as 24. The last of the 100 bytes
    // stays unset, because the call writes it.
    for (int i = 0; i < 99; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    // The function also writes a zero at the index given by the count, so the buffer needs room
    // for one element more than it transforms.
    gr1::unscrambleBytes(bytes, 99, 0x5A, 0x33);
    EXPECT_NE(bytes[1], 7);
    gr1::unscrambleBytes(bytes, 99, 0x5A, 0x33);
    for (int i = 0; i < 99; ++i) EXPECT_EQ(bytes[i], static_cast<uint8_t>(i * 7));
    EXPECT_EQ(bytes[99], 0);
    // The "x" is overwritten by the terminator. Without that, the string built from the array
    // below would have no end.
    char16_t units[4] = {u'a', u'b', u'c', u'x'};
    gr1::unscrambleWideChars(units, 3, 0x1234, 0x00FF);
    gr1::unscrambleWideChars(units, 3, 0x1234, 0x00FF);
    EXPECT_EQ(std::u16string(units), u"abc");
}

// For version 10 the build number separates the names, such as 19045 from 22631 and 14393 from
// 17763. In the table, edition and bitness appear only in the 6.0 rows, where product "1" reads
// Ultimate and "8" Datacenter. A service pack goes between the name and the build.
TEST(OsVersion, DisplayNames) {
    struct Case {
        DWORD major, minor, build, productType;
        const char* architecture;
        const char* csd;
        const char* productInfo;
        std::u16string expected;
    } cases[] = {
        {10, 0, 19045, 1, "x64", "", "0x30", u"Microsoft Windows 10 (build 19045)"},
        {10, 0, 22631, 3, "x64", "", "0x30", u"Microsoft Windows 11 (build 22631)"},
        {10, 0, 17763, 3, "x64", "", "0x30", u"Microsoft Windows Server 2019 (build 17763)"},
        {10, 0, 14393, 3, "x64", "", "0x30", u"Microsoft Windows Server 2016 (build 14393)"},
        {6, 1, 7601, 1, "x64", "Service Pack 1", "0x30", u"Microsoft Windows 7 Service Pack 1 (build 7601)"},
        {6, 0, 6000, 1, "x64", "", "1", u"Microsoft Windows Vista Ultimate Edition, 64-bit (build 6000)"},
        {6, 0, 6001, 3, "x86", "", "8", u"Microsoft Windows Server 2008 Datacenter Edition, 32-bit (build 6001)"},
        {5, 1, 2600, 1, "x86", "", "0", u"Microsoft Windows XP Professional (build 2600)"},
    };
    for (const Case& c : cases) {
        auto machine = MachineBuilder()
                           .windowsVersion(c.major, c.minor, c.build, c.productType)
                           .set("system", "architecture", c.architecture)
                           .set("windows", "csdVersion", c.csd)
                           .set("windows", "productInfo", c.productInfo)
                           .build();
        // The constructor does the detection, so the machine has to exist before this line.
        const gr1::os_version version;
        EXPECT_EQ(version.name.str(), c.expected);
    }
}

TEST(OsVersion, ComparisonsAndWow64) {
    {
        auto machine = MachineBuilder().windowsVersion(10, 0, 19045).architecture(true, 32).build();
        const gr1::os_version v;
        // The major number decides first: 10.0 is at least 6.2 although its minor number is
        // smaller. In the next block 6.1 falls short on the minor number alone.
        EXPECT_TRUE(v.is_at_least(6, 2));
        EXPECT_TRUE(v.is_vista_or_later());
        // WOW64 means a 32-bit process on a 64-bit system; the same 32-bit process on a 32-bit
        // system below gives false.
        EXPECT_TRUE(v.is_wow64);
    }
    {
        auto machine = MachineBuilder().windowsVersion(6, 1, 7601).architecture(false, 32).build();
        const gr1::os_version v;
        EXPECT_FALSE(v.is_at_least(6, 2));
        EXPECT_FALSE(v.is_wow64);
    }
    {
        auto machine = MachineBuilder().windowsVersion(5, 1, 2600).build();
        EXPECT_FALSE(gr1::os_version().is_vista_or_later());
    }
}

// A program without a compatibility declaration gets 6.2 build 9200 from GetVersionExW on
// Windows 10; only RtlGetVersion tells the truth, and GetVersionExW is the fallback.
TEST(OsVersion, TrueVersionFromNtdllElseWhatGetVersionExSays) {
    struct Case {
        bool rtlGetVersion;
        DWORD major, minor, build;
        std::u16string name;
    } cases[] = {
        {true, 10, 0, 19045, u"Microsoft Windows 10 (build 19045)"},
        {false, 6, 2, 9200, u"Microsoft Windows 8 (build 9200)"},
    };
    for (const Case& c : cases) {
        MachineBuilder builder;
        builder.windowsVersion(10, 0, 19045).compatibilityDeclared(false);
        // Taking the export away forces the fallback, so the same 19045 machine is reported as 6.2
        // build 9200 and named Windows 8.
        if (!c.rtlGetVersion) builder.missingExport("ntdll.dll", "RtlGetVersion");
        auto machine = builder.build();
        const gr1::os_version version;
        EXPECT_EQ(version.info.dwMajorVersion, c.major);
        EXPECT_EQ(version.info.dwMinorVersion, c.minor);
        EXPECT_EQ(version.info.dwBuildNumber, c.build);
        EXPECT_EQ(version.name.str(), c.name);
    }
}

// Both conditions must hold: an administrator who is not elevated does not count, nor does an
// elevated user who is not one.
TEST(Administrator, FollowsTheUserAndTheElevation) {
    struct Case {
        bool administrator, elevated, expected;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        auto machine = MachineBuilder().administrator(c.administrator, c.elevated).build();
        EXPECT_EQ(isUserAdministrator(), c.expected);
    }
}
