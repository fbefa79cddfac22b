// System facts and the administrator check, from the machine's settings.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "shlobj.h"
#include "windows.h"
#include "wsi/testkit.h"

using wsi::testkit::MachineBuilder;

namespace {

// GetProcAddress hands back an untyped pointer, so the call through it is only right while this
// type matches the parameter and result of RtlGetVersion.
typedef NTSTATUS (*RtlGetVersionFunction)(PRTL_OSVERSIONINFOW);

// Builds the SID of the built-in Administrators group, S-1-5-32-544, and asks whether it is
// enabled in the caller's token. Being listed in the group is not enough: a token that is not
// elevated gives false.
bool isUserAdministrator() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // The 2 says how many of the eight sub-authorities count, here 32 and 544; the zeros only fill
    // the parameter list. On failure nothing was allocated, so the early return leaves nothing to
    // free.
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // A null token means the one the calling thread is running under. The result tells whether the
    // check worked, and the answer itself arrives in member.
    const bool ok = CheckTokenMembership(nullptr, administrators, &member) != FALSE;
    // A SID from AllocateAndInitializeSid has to go back through FreeSid. Doing it before the
    // return covers both a failed and a successful check.
    FreeSid(administrators);
    // A check that could not be made counts as not being an administrator.
    return ok && member;
}

}  // namespace

TEST(SystemFacts, VersionThroughNtdllAndGetVersionEx) {
    auto machine = MachineBuilder().windowsVersion(6, 1, 7601).set("windows", "csdVersion", "Service Pack 1").build();
    // The module is asked for in capitals here and in small letters further down; both spellings
    // must find it.
    HMODULE ntdll = GetModuleHandleW(u"NTDLL.DLL");
    ASSERT_NE(ntdll, nullptr);
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(ntdll, "RtlGetVersion"));
    ASSERT_NE(rtlGetVersion, nullptr);
    // The extended structure begins with the fields of the plain one, so it can be passed through
    // the plain pointer type. The size set next tells the callee that the service pack and product
    // type fields are there to fill.
    RTL_OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(rtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOW>(&info)), STATUS_SUCCESS);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 7601u);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 1");
    OSVERSIONINFOW plain{};
    EXPECT_FALSE(GetVersionExW(&plain));  // the size must be filled in
    plain.dwOSVersionInfoSize = sizeof plain;
    EXPECT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    // Starting from 0 shows that the value compared below was written by the call.
    DWORD product = 0;
    EXPECT_TRUE(GetProductInfo(6, 1, 0, 0, &product));
    EXPECT_EQ(product, 0x30u);
}

// GetVersionExW caps what it tells a program that does not declare compatibility: 10.0.19045 and
// 6.3.9600 both turn into 6.2.9200, while 6.1.7601 lies below the cap and passes through.
// RtlGetVersion reports the real version in each row.
TEST(SystemFacts, UndeclaredProgramSeesWindows8FromGetVersionEx) {
    struct Case {
        DWORD major, minor, build;
        bool declared;
        DWORD seenMajor, seenMinor, seenBuild;
    } cases[] = {
        {10, 0, 19045, true, 10, 0, 19045},
        {10, 0, 19045, false, 6, 2, 9200},
        {6, 3, 9600, false, 6, 2, 9200},
        {6, 1, 7601, false, 6, 1, 7601},  // older systems are reported as they are
    };
    for (const Case& c : cases) {
        // Each row gets its own machine, which lives until the end of the loop body, so both
        // version calls below see the same settings.
        auto machine = MachineBuilder().windowsVersion(c.major, c.minor, c.build).compatibilityDeclared(c.declared).build();
        OSVERSIONINFOEXW seen{};
        seen.dwOSVersionInfoSize = sizeof seen;
        ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&seen)));
        // The streamed text names the row when a comparison fails, as the values alone would not
        // tell which one it was.
        EXPECT_EQ(seen.dwMajorVersion, c.seenMajor) << c.major << "." << c.minor << " declared " << c.declared;
        EXPECT_EQ(seen.dwMinorVersion, c.seenMinor) << c.major << "." << c.minor << " declared " << c.declared;
        EXPECT_EQ(seen.dwBuildNumber, c.seenBuild) << c.major << "." << c.minor << " declared " << c.declared;
        RTL_OSVERSIONINFOEXW truth{};
        truth.dwOSVersionInfoSize = sizeof truth;
        ASSERT_EQ(RtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOW>(&truth)), STATUS_SUCCESS);
        EXPECT_EQ(truth.dwMajorVersion, c.major);
        EXPECT_EQ(truth.dwBuildNumber, c.build);
    }
}

TEST(SystemFacts, MissingExportsAreNotFound) {
    // The module name is written in mixed case on purpose of the lookup below, which uses small
    // letters: the setting has to match regardless of case.
    auto machine = MachineBuilder().missingExport("NtDll", "RtlGetVersion").build();
    HMODULE ntdll = GetModuleHandleW(u"ntdll.dll");
    ASSERT_NE(ntdll, nullptr);
    // Clearing the error first makes sure that the code read afterwards was set by the failed
    // lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(ntdll, "RtlGetVersion"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
    EXPECT_NE(GetProcAddress(kernel32, "IsWow64Process"), nullptr);  // other exports stay
    // The first machine must be gone before the next one is built; the lookup after that shows
    // that the removed export does not carry over.
    machine.reset();
    auto plain = MachineBuilder().build();
    EXPECT_NE(GetProcAddress(GetModuleHandleW(u"ntdll.dll"), "RtlGetVersion"), nullptr);
}

// Tells the machine's processor from the one the process sees. A 32-bit process on 64-bit Windows
// gets AMD64 from GetNativeSystemInfo but INTEL from GetSystemInfo, and is the one row where
// IsWow64Process answers TRUE.
TEST(SystemFacts, ArchitectureAndWow64) {
    struct Case {
        bool x64;
        int bits;
        WORD native;
        WORD process;
        BOOL wow64;
    } cases[] = {
        {true, 32, PROCESSOR_ARCHITECTURE_AMD64, PROCESSOR_ARCHITECTURE_INTEL, TRUE},
        {true, 64, PROCESSOR_ARCHITECTURE_AMD64, PROCESSOR_ARCHITECTURE_AMD64, FALSE},
        {false, 32, PROCESSOR_ARCHITECTURE_INTEL, PROCESSOR_ARCHITECTURE_INTEL, FALSE},
    };
    for (const auto& c : cases) {
        auto machine = MachineBuilder().architecture(c.x64, c.bits).build();
        SYSTEM_INFO native;
        GetNativeSystemInfo(&native);
        SYSTEM_INFO process;
        GetSystemInfo(&process);
        // 2 is neither TRUE nor FALSE, so the comparison below can only pass if the call wrote its
        // answer.
        BOOL wow64 = 2;
        EXPECT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
        EXPECT_EQ(native.wProcessorArchitecture, c.native);
        EXPECT_EQ(process.wProcessorArchitecture, c.process);
        EXPECT_EQ(wow64, c.wow64);
    }
}

// The folders of programs as a process of each bitness sees them on its machine: variables
// that a kind of process does not have stay as written.
TEST(SystemFacts, ProgramFoldersFollowTheProcessAndTheMachine) {
    // All six variables stand in one string, split by bars, so a single expansion checks them
    // together and an unknown one shows up in its own place.
    const std::u16string text =
        u"%ProgramFiles%|%ProgramFiles(x86)%|%ProgramW6432%|%CommonProgramFiles%|%CommonProgramFiles(x86)%|"
        u"%CommonProgramW6432%";
    const std::u16string native = u"C:\\Program Files";
    const std::u16string x86 = u"C:\\Program Files (x86)";
    const std::u16string common = u"\\Common Files";
    struct Case {
        const char* name;
        bool x64;
        int bits;
        // For a 32-bit process on 64-bit Windows, ProgramFiles leads to the x86 folder and
        // ProgramW6432 to the native one. On 32-bit Windows only the two plain names are replaced.
        std::u16string expanded;
        // CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86
        std::u16string folders[4];
    } cases[] = {
        {"32-bit process on 64-bit Windows", true, 32,
         x86 + u"|" + x86 + u"|" + native + u"|" + x86 + common + u"|" + x86 + common + u"|" + native + common,
         {x86, x86, x86 + common, x86 + common}},
        {"64-bit process", true, 64,
         native + u"|" + x86 + u"|" + native + u"|" + native + common + u"|" + x86 + common + u"|" + native + common,
         {native, x86, native + common, x86 + common}},
        {"32-bit Windows", false, 32,
         native + u"|%ProgramFiles(x86)%|%ProgramW6432%|" + native + common +
             u"|%CommonProgramFiles(x86)%|%CommonProgramW6432%",
         {native, native, native + common, native + common}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto machine = MachineBuilder().architecture(c.x64, c.bits).build();
        WCHAR buffer[512] = {};
        // The buffer size counts characters, not bytes, and a result of 0 means failure.
        ASSERT_GT(ExpandEnvironmentStringsW(text.c_str(), buffer, 512), 0u);
        EXPECT_EQ(std::u16string(buffer), c.expanded);
        // The order has to match that of the folders array, since one index runs through both.
        const int csidls[] = {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
                              CSIDL_PROGRAM_FILES_COMMONX86};
        for (int i = 0; i < 4; ++i) {
            PIDLIST_ABSOLUTE list = nullptr;
            ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, csidls[i], &list), S_OK);
            WCHAR path[MAX_PATH] = {};
            EXPECT_TRUE(SHGetPathFromIDListW(list, path));
            // The caller owns the item list and frees it once the path has been read from it.
            CoTaskMemFree(list);
            EXPECT_EQ(std::u16string(path), c.folders[i]) << "folder " << i;
        }
    }
}

// Membership without elevation gives false, just like no membership at all; only the first row,
// with both, gives true.
TEST(SystemFacts, AdministratorOnlyWhileElevated) {
    struct Case {
        bool administrator;
        bool elevated;
        bool expected;
    } cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        auto machine = MachineBuilder().administrator(c.administrator, c.elevated).build();
        EXPECT_EQ(isUserAdministrator(), c.expected) << c.administrator << c.elevated;
    }
    BOOL member = TRUE;
    // A null SID makes the call itself fail, which is not the same as a successful call that
    // answers "not a member".
    EXPECT_FALSE(CheckTokenMembership(nullptr, nullptr, &member));
}

TEST(SystemFacts, LanguagesLocaleAndMetrics) {
    auto machine = MachineBuilder().set("locale", "uiLanguage", "0x0412").set("locale", "measure", "0")
                       .set("screen", "width", "1280").set("windows", "serverR2", "1").build();
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0412);
    EXPECT_EQ(GetThreadUILanguage(), 0x0412);
    // An explicit choice for the thread takes the place of the user's language, 0x0412, that was
    // reported before it.
    SetThreadUILanguage(0x0409);
    EXPECT_EQ(GetThreadUILanguage(), 0x0409);
    // Passing 0 gives up the explicit choice, so 0x0409 does not stay on the thread for tests that
    // run later.
    SetThreadUILanguage(0);
    WCHAR measure[4];
    // The returned length includes the terminating null: one digit and the null make 2.
    EXPECT_EQ(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IMEASURE, measure, 4), 2);
    EXPECT_EQ(std::u16string(measure), u"0");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 1);
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(SystemFacts, AnUnknownLocaleNeverStopsTheProgram) {
    // The child takes over the environment when it starts, so both variables must be set before it
    // is created. They are removed at the end to keep them away from later tests.
    setenv("LANG", "xx_YY.UTF-8", 1);
    setenv("LC_ALL", "xx_YY.UTF-8", 1);
    ChildProcess child({WSI_TEST_HELPER, "locale"});
    EXPECT_EQ(child.readLine(), "ok");
    EXPECT_EQ(child.wait(), 0);
    unsetenv("LC_ALL");
    unsetenv("LANG");
}
