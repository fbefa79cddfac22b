// System facts from machine.ini: version and edition, architecture, metrics, languages,
// locale and code pages, the user's rights.
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/sysinfo_api.h"

namespace {

// Answers Windows system-information calls from the machine configuration rather than from the
// host. The public functions read settings through m() and setting(), then shape them with shared
// helpers: fillVersion, fillSystemInfo, giveText, localeInfo and giveName. Those helpers hold the
// buffer-size rules, which differ between calls. Apart from the thread's UI language, no state is
// kept here. The last part builds SIDs with a hidden mark in front, which FreeSid and
// CheckTokenMembership look for, and decides administrator membership from the configured
// elevation.
const wsi::Machine& m() { return wsi::machine(); }
DWORD setting(const char* section, const char* key) { return static_cast<DWORD>(m().getInt(section, key)); }

// Callers run validVersionSize first. The size field is left untouched, because it decides below
// whether the extended fields exist.
void fillVersion(OSVERSIONINFOW* info) {
    info->dwMajorVersion = setting("windows", "major");
    info->dwMinorVersion = setting("windows", "minor");
    info->dwBuildNumber = setting("windows", "build");
    info->dwPlatformId = setting("windows", "platformId");
    const std::u16string csd = wsi::toUtf16(m().get("windows", "csdVersion"));
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // At most 127 characters are copied into the zeroed array, so a longer service pack text is
    // cut and still ends with a terminator.
    std::memcpy(info->szCSDVersion, csd.data(), std::min<size_t>(csd.size(), 127) * sizeof(WCHAR));
    if (info->dwOSVersionInfoSize >= sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
        ex->wServicePackMajor = static_cast<WORD>(setting("windows", "servicePackMajor"));
        ex->wServicePackMinor = static_cast<WORD>(setting("windows", "servicePackMinor"));
        ex->wSuiteMask = static_cast<WORD>(setting("windows", "suiteMask"));
        ex->wProductType = static_cast<BYTE>(setting("windows", "productType"));
        ex->wReserved = 0;
    }
}

// The size must match one of the two structures exactly; a size in between is refused, so
// fillVersion can cast to the larger one without writing past the caller's memory.
bool validVersionSize(const OSVERSIONINFOW* info) {
    return info != nullptr && (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOW) ||
                               info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW));
}

void fillSystemInfo(LPSYSTEM_INFO info, bool native) {
    std::memset(info, 0, sizeof(*info));
    // A 32-bit process on 64-bit Windows gets Intel values from GetSystemInfo but AMD64 values
    // from GetNativeSystemInfo, because native skips the WOW64 test.
    const bool x64 = m().is64BitWindows() && (native || !m().isWow64Process());
    info->wProcessorArchitecture = x64 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(x64 ? 0x7FFFFFFEFFFFULL : 0x7FFEFFFFULL);
    const DWORD processors = setting("system", "processors");
    info->dwNumberOfProcessors = processors;
    // 8 processors give (1 << 8) - 1 = 0xFF. From 64 on, the mask is all ones, since a shift by 64
    // would be undefined.
    info->dwActiveProcessorMask = processors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << processors) - 1;
    info->dwProcessorType = x64 ? 8664 : 586;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

// Zero means this thread made no choice, and GetThreadUILanguage falls back to the user's setting.
thread_local LANGID threadUiLanguage = 0;

// Sizes and results count UTF-16 units including the terminator. For a five-unit text such as
// en-US, size 0 returns 6 without touching the buffer, size 5 fails with
// ERROR_INSUFFICIENT_BUFFER, and size 6 copies and returns 6.
int giveText(const std::u16string& text, LPWSTR data, int size) {
    if (size == 0) return static_cast<int>(text.size() + 1);
    if (data == nullptr || size < static_cast<int>(text.size() + 1)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<int>(text.size() + 1);
}

int localeInfo(DWORD type, LPWSTR data, int size) {
    const bool number = (type & LOCALE_RETURN_NUMBER) != 0;
    // The flag is removed so that the switch compares the bare type; number remembers that it was
    // there.
    type &= ~static_cast<DWORD>(LOCALE_RETURN_NUMBER);
    std::u16string text;
    switch (type) {
        case LOCALE_IMEASURE: text = wsi::toUtf16(std::to_string(setting("locale", "measure"))); break;
        case LOCALE_SNAME: text = wsi::toUtf16(m().get("locale", "userLocale")); break;
        case LOCALE_IDEFAULTANSICODEPAGE: text = wsi::toUtf16(std::to_string(setting("locale", "ansiCodePage"))); break;
        default: SetLastError(ERROR_INVALID_FLAGS); return 0;
    }
    if (number) {
        const DWORD value = static_cast<DWORD>(std::stoul(wsi::toUtf8(text)));
        // Lengths are in WCHARs, and a 4-byte DWORD fills two of them. Code page 1252 thus needs 2
        // units as a number, but 5 as text with its terminator.
        if (size == 0) return 2;
        if (size < 2 || data == nullptr) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // Copied bytewise because the caller's WCHAR buffer need not be aligned for a DWORD.
        std::memcpy(data, &value, sizeof value);
        return 2;
    }
    return giveText(text, data, size);
}

}  // namespace

// Reports the configured version even when GetVersionExW would hide it, and signals failure
// through the status instead of the last error.
NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW info) {
    if (!validVersionSize(info)) return static_cast<NTSTATUS>(0xC000000D);  // STATUS_INVALID_PARAMETER
    fillVersion(info);
    return STATUS_SUCCESS;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!validVersionSize(info)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    fillVersion(info);
    // Windows 8.1 and later hide their version from a program that does not declare it knows
    // them: such a program sees Windows 8.
    const bool above8 = info->dwMajorVersion > 6 || (info->dwMajorVersion == 6 && info->dwMinorVersion > 2);
    // With no declaration, a configured 10.0 is reported as 6.2 build 9200, while 6.1 passes
    // unchanged. The check must follow fillVersion, which supplies the numbers it compares.
    if (!m().getBool("windows", "compatibilityDeclared") && above8) {
        info->dwMajorVersion = 6;
        info->dwMinorVersion = 2;
        info->dwBuildNumber = 9200;
        std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
        // The service pack belongs to the hidden version and is cleared as well; suite mask and
        // product type keep their configured values.
        if (info->dwOSVersionInfoSize >= sizeof(OSVERSIONINFOEXW)) {
            auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
            ex->wServicePackMajor = 0;
            ex->wServicePackMinor = 0;
        }
    }
    return TRUE;
}

BOOL GetProductInfo(DWORD osMajor, DWORD osMinor, DWORD spMajor, DWORD spMinor, PDWORD productType) {
    (void)osMinor;
    (void)spMajor;
    (void)spMinor;
    // With nowhere to write, it fails before looking at the version. Of the four version
    // arguments, osMajor alone affects the result.
    if (productType == nullptr) return FALSE;
    if (osMajor < 6) {
        *productType = 0;  // PRODUCT_UNDEFINED: the function exists from Vista on
        return FALSE;
    }
    *productType = setting("windows", "productInfo");
    return TRUE;
}

// The flag is the whole difference between these two calls: true describes the machine, false
// describes what the current process sees.
void GetNativeSystemInfo(LPSYSTEM_INFO info) { fillSystemInfo(info, true); }
void GetSystemInfo(LPSYSTEM_INFO info) { fillSystemInfo(info, false); }

BOOL IsWow64Process(HANDLE process, PBOOL wow64) {
    // A null result pointer is the one failure; the process handle is not examined, so any handle
    // gets the answer for the configured process.
    if (wow64 == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    (void)process;
    *wow64 = m().isWow64Process() ? TRUE : FALSE;
    return TRUE;
}

int GetSystemMetrics(int index) {
    const std::string workArea = m().get("screen", "workArea");
    switch (index) {
        case SM_CXSCREEN:
        // The virtual screen equals the screen, which agrees with the single monitor reported
        // under SM_CMONITORS.
        case SM_CXVIRTUALSCREEN: return static_cast<int>(setting("screen", "width"));
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN: return static_cast<int>(setting("screen", "height"));
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 17;
        case SM_CYCAPTION: return 23;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 20;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYSMCAPTION: return 19;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CMONITORS: return 1;
        case SM_SERVERR2: return static_cast<int>(setting("windows", "serverR2"));
        // An index not listed gives 0 and leaves the last error alone.
        default: return 0;
    }
}

LANGID GetUserDefaultUILanguage() { return static_cast<LANGID>(setting("locale", "uiLanguage")); }
LANGID GetSystemDefaultUILanguage() { return static_cast<LANGID>(setting("locale", "systemUiLanguage")); }
LANGID GetThreadUILanguage() { return threadUiLanguage != 0 ? threadUiLanguage : GetUserDefaultUILanguage(); }
LANGID SetThreadUILanguage(LANGID language) {
    threadUiLanguage = language;
    // Returns the language now in effect rather than the argument: passing 0 drops the thread's
    // choice and returns the user's default.
    return GetThreadUILanguage();
}
// Keeps the low 16 bits, which hold the language; the bits above them carry the sort order. An
// lcid of 0x00010407 gives 0x0407.
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(setting("locale", "lcid") & 0xFFFF); }
LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }
LCID GetUserDefaultLCID() { return setting("locale", "lcid"); }
// System and user share one lcid setting, whereas their UI languages are configured separately.
LCID GetSystemDefaultLCID() { return setting("locale", "lcid"); }

int GetUserDefaultLocaleName(LPWSTR name, int size) { return giveText(wsi::toUtf16(m().get("locale", "userLocale")), name, size); }

int GetLocaleInfoEx(LPCWSTR localeName, DWORD type, LPWSTR data, int size) {
    (void)localeName;  // only the user's locale is installed
    return localeInfo(type, data, size);
}

// The locale argument does not affect the answer, so this and GetLocaleInfoEx return the same data
// for the same type.
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size) {
    (void)locale;
    return localeInfo(type, data, size);
}

UINT GetACP() { return setting("locale", "ansiCodePage"); }
UINT GetOEMCP() { return setting("locale", "oemCodePage"); }

namespace {
// Names of the machine: the size counts the terminator when the buffer is too small.
BOOL giveName(const std::string& setting, LPWSTR buffer, LPDWORD size, DWORD tooSmall, bool countTerminator) {
    const std::u16string name = wsi::toUtf16(setting);
    // The size pointer must be valid, even for a query with a null buffer. A five-unit name with
    // room for 5 fails and sets the size to 6; the caller can allocate that and call again.
    if (buffer == nullptr || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(tooSmall);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(name.size() + (countTerminator ? 1 : 0));
    return TRUE;
}
}  // namespace

// On success the size excludes the terminator, so a five-unit name gives 5; too small a buffer is
// reported as ERROR_BUFFER_OVERFLOW.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
    return giveName(m().get("system", "computerName"), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

// Here the size after success includes the terminator, so a five-unit name gives 6, and the error
// for a small buffer differs from that of GetComputerNameW.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
    return giveName(m().get("user", "name"), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

// ---- The user's rights ----

namespace {

// A SID in the layout of Windows (revision, count, authority, sub-authorities), after a mark
// that tells FreeSid the block is one of AllocateAndInitializeSid.
struct Sid {
    // Sits in front of the address given to callers, whose view of the SID begins at revision.
    uint32_t magic;
    BYTE revision;
    BYTE count;
    SID_IDENTIFIER_AUTHORITY authority;
    DWORD sub[8];
};
// One byte of revision, one of count and six of authority must be followed directly by the
// sub-authorities. Padding or a new field between them would break the Windows layout, and this
// stops the build.
static_assert(offsetof(Sid, sub) - offsetof(Sid, revision) == 8);
constexpr uint32_t kSidMagic = 0x53494421;

// Turns the caller's pointer back into the start of the block by stepping over the mark; null
// stays null.
Sid* sidOf(PSID sid) {
    return sid != nullptr ? reinterpret_cast<Sid*>(static_cast<BYTE*>(sid) - offsetof(Sid, revision)) : nullptr;
}

// The authority is a six-byte big-endian number, so a small value sits in the last byte and the
// first five must be zero.
bool authorityIs(const SID_IDENTIFIER_AUTHORITY& a, BYTE last) {
    return a.Value[0] == 0 && a.Value[1] == 0 && a.Value[2] == 0 && a.Value[3] == 0 && a.Value[4] == 0 && a.Value[5] == last;
}

}  // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount, DWORD sub0,
                              DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6,
                              DWORD sub7, PSID* sid) {
    // A SID needs one to eight sub-authorities; eight is the capacity of sub.
    if (authority == nullptr || sid == nullptr || subAuthorityCount == 0 || subAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All eight values are stored whatever the count, but the count tells which belong to the SID.
    // The caller owns the block until FreeSid.
    auto* s = new Sid{kSidMagic, 1, subAuthorityCount, *authority, {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7}};
    *sid = &s->revision;
    return TRUE;
}

// Null means the block was released; a pointer whose mark does not match is handed back unchanged.
// A null argument also returns null.
PVOID FreeSid(PSID sid) {
    auto* s = sidOf(sid);
    if (s != nullptr && s->magic == kSidMagic) {
        s->magic = 0;
        delete s;
        return nullptr;
    }
    return sid;
}

// The process token's groups: Everyone, Authenticated Users, Users, and Administrators
// only while the user is an elevated administrator (a filtered token otherwise).
BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember) {
    auto* s = sidOf(sid);
    // A null token means the caller's own, the one case answered here. If another token is passed,
    // ERROR_NO_TOKEN takes precedence over the error for bad pointers.
    if (token != nullptr || s == nullptr || s->magic != kSidMagic || isMember == nullptr) {
        SetLastError(token != nullptr ? ERROR_NO_TOKEN : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool member = false;
    // This is S-1-1-0, Everyone. The count is compared too, so a longer SID starting with the same
    // values does not match.
    if (authorityIs(s->authority, 1) && s->count == 1 && s->sub[0] == 0) member = true;
    if (authorityIs(s->authority, 5)) {
        if (s->count == 1 && s->sub[0] == SECURITY_AUTHENTICATED_USER_RID) member = true;
        if (s->count == 2 && s->sub[0] == SECURITY_BUILTIN_DOMAIN_RID) {
            if (s->sub[1] == DOMAIN_ALIAS_RID_USERS) member = true;
            // S-1-5-32-544 has authority 5, count 2 and values 32 and 544, and gets the elevation
            // state as its answer. A SID that fits none of these tests is reported as a non-member
            // with a successful return.
            if (s->sub[1] == DOMAIN_ALIAS_RID_ADMINS) member = m().isElevated();
        }
    }
    *isMember = member ? TRUE : FALSE;
    return TRUE;
}

// Uses the same elevation state as the Administrators test in CheckTokenMembership, so the two
// answers agree.
BOOL IsUserAnAdmin() { return m().isElevated() ? TRUE : FALSE; }
