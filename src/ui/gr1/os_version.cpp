/*
 * Asks the system for its version, turns the answer into a readable product name and keeps both in
 * one shared record. Constructing the record runs load(), which fills info first and derives name
 * from it, so the order inside load() matters. The comparisons and edition_name() work from info
 * and do not ask for the version again. The administrator check at the end stands apart and uses
 * none of this state.
 */
#include "ui/gr1/os_version.h"

#include "Q7Foundation/Q7Singleton.h"
#include "ui/gr1/win32.h"

namespace Morv::gr1 {

namespace {

os_version& createOsVersion() {
    static os_version record;
    return record;
}

// Constant initialisation makes the singleton usable even from constructors of other static
// objects; the record itself is built only when createOsVersion runs.
constinit Morv::Q7LazySingleton<os_version> osVersionSingleton(&createOsVersion);

typedef NTSTATUS (*RtlGetVersionProc)(PRTL_OSVERSIONINFOW);

// Gives null for a product type not listed here, and edition_name() then adds no edition text.
const char16_t* vistaEdition(DWORD productType) {
    switch (productType) {
    case 1: return u"Ultimate Edition";
    case 2: return u"Home Basic Edition";
    case 3: return u"Home Premium Edition";
    case 4:
    case 10: return u"Enterprise Edition";
    case 6: return u"Business Edition";
    case 7: return u"Standard Edition";
    case 8: return u"Datacenter Edition";
    case 9: return u"Small Business Server";
    case 11: return u"Starter Edition";
    case 12: return u"Datacenter Edition (core installation)";
    case 13: return u"Standard Edition (core installation)";
    case 14: return u"Enterprise Edition (core installation)";
    case 15: return u"Enterprise Edition for Itanium-based Systems";
    case 17: return u"Web Server Edition";
    case 18: return u"Cluster Server Edition";
    case 25: return u"Small Business Server Premium Edition";
    default: return nullptr;
    }
}

}  // namespace

const os_version& os_version::instance() {
    static Morv::Q7SingletonCache<os_version> cache;
    return cache(osVersionSingleton);
}

os_version::os_version() {
    load();
}

void os_version::load() {
    // Clearing info first means that a repeated load() cannot keep fields of an earlier answer.
    // The size must be set before the query, because it tells the system that the longer
    // structure, with suite mask and product type, is wanted.
    info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    bool filled = false;
    {
        // RtlGetVersion is looked up at run time and tried first because it reports the real
        // version, while GetVersionExW can report 6.2 on newer systems to a program whose manifest
        // does not declare support for them. A result of 0 is STATUS_SUCCESS.
        win32::module_loader ntdll(u"NTDLL.DLL", true);
        auto rtlGetVersion = reinterpret_cast<RtlGetVersionProc>(ntdll.get_proc("RtlGetVersion", 0));
        if (rtlGetVersion != nullptr)
            filled = rtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOW>(&info)) == 0;
    }
    if (!filled) GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info));
    // Must come after info is filled, since edition_name() reads the version, suite and build from
    // it.
    name = edition_name();
    BOOL wow64 = FALSE;
    // When the query fails, is_wow64 keeps the value it had.
    if (IsWow64Process(GetCurrentProcess(), &wow64)) is_wow64 = wow64 != FALSE;
}

bool os_version::is_vista_or_later() const {
    // Platform 2 is the NT family; lower ids belong to Win32s and Windows 9x.
    return info.dwPlatformId > 1 && info.dwMajorVersion >= 6;
}

bool os_version::is_at_least(DWORD major, DWORD minor) const {
    // The minor number counts only when the major numbers are equal: 10.0 is at least 6.3 because
    // 10 > 6, while 6.1 is not at least 6.2.
    return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

// Builds the name from left to right: maker, product, edition where one is known, service pack,
// build. A version that matches no branch still gets the prefix and the build number.
tstring os_version::edition_name() const {
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT && info.dwMajorVersion <= 4)
        return tstring(u"not support this version of Windows");
    SYSTEM_INFO system = {};
    // The native call reports the machine's real processor even to a 32-bit process under WOW64,
    // where GetSystemInfo would describe an x86 one.
    GetNativeSystemInfo(&system);
    const WORD architecture = system.wProcessorArchitecture;
    const bool workstation = info.wProductType == VER_NT_WORKSTATION;
    const WORD suite = info.wSuiteMask;
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    tstring text(u"Microsoft ");
    if (major == 10) {
        if (minor == 0) {
            // Version 10.0 covers several products, so the build number tells them apart: a
            // workstation with build 19045 is Windows 10, a server with build 14393 is Server 2016
            // and one with 17763 is Server 2019.
            if (info.dwBuildNumber < 22000)
                text.append(workstation ? u"Windows 10"
                                        : (info.dwBuildNumber < 17763 ? u"Windows Server 2016" : u"Windows Server 2019"));
            else
                text.append(u"Windows 11");
        }
    } else if (major == 6) {
        if (minor == 3) {
            text.append(workstation ? u"Windows 8.1" : u"Windows Server 2012 R2");
        } else if (minor == 2) {
            text.append(workstation ? u"Windows 8" : u"Windows Server 2012");
        } else if (minor == 1) {
            text.append(workstation ? u"Windows 7" : u"Windows Server 2008 R2");
        } else if (minor == 0) {
            text.append(workstation ? u"Windows Vista" : u"Windows Server 2008");
            DWORD productType = 0;
            // Only the 6.0 branch asks for the product type; the later 6.x names carry no edition.
            if (GetProductInfo(6, 0, 0, 0, &productType)) {
                if (const char16_t* edition = vistaEdition(productType)) {
                    text.append(u" ");
                    text.append(edition);
                }
            }
            if (architecture == PROCESSOR_ARCHITECTURE_AMD64)
                text.append(u", 64-bit");
            else if (architecture == PROCESSOR_ARCHITECTURE_INTEL)
                text.append(u", 32-bit");
        }
    } else if (major == 5 && minor == 2) {
        // The R2 metric is tested before the suite and processor, so it decides the product name
        // whenever it is nonzero.
        if (GetSystemMetrics(SM_SERVERR2) != 0)
            text.append(u"Windows Server 2003 R2, ");
        else if (suite == VER_SUITE_STORAGE_SERVER)
            text.append(u"Windows Storage Server 2003");
        else if (suite == VER_SUITE_WH_SERVER)
            text.append(u"Windows Home Server");
        else if (workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64)
            text.append(u"Windows XP Professional x64 Edition");
        else
            text.append(u"Windows Server 2003, ");
        // The names ending in a comma are completed here for servers. In each processor branch the
        // first matching suite bit wins, so a mask with both the Datacenter and Enterprise bits
        // gives Datacenter.
        if (!workstation) {
            if (architecture == PROCESSOR_ARCHITECTURE_IA64) {
                // With neither bit set on Itanium, no edition is added; the other two branches
                // fall back to Standard.
                if (suite & VER_SUITE_DATACENTER)
                    text.append(u"Datacenter Edition for Itanium-based Systems");
                else if (suite & VER_SUITE_ENTERPRISE)
                    text.append(u"Enterprise Edition for Itanium-based Systems");
            } else if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
                if (suite & VER_SUITE_DATACENTER)
                    text.append(u"Datacenter x64 Edition");
                else if (suite & VER_SUITE_ENTERPRISE)
                    text.append(u"Enterprise x64 Edition");
                else
                    text.append(u"Standard x64 Edition");
            } else {
                if (suite & VER_SUITE_COMPUTE_SERVER)
                    text.append(u"Compute Cluster Edition");
                else if (suite & VER_SUITE_DATACENTER)
                    text.append(u"Datacenter Edition");
                else if (suite & VER_SUITE_ENTERPRISE)
                    text.append(u"Enterprise Edition");
                else if (suite & VER_SUITE_BLADE)
                    text.append(u"Web Edition");
                else
                    text.append(u"Standard Edition");
            }
        }
    } else if (major == 5 && minor == 1) {
        text.append(u"Windows XP ");
        text.append((suite & VER_SUITE_PERSONAL) ? u"Home Edition" : u"Professional");
    } else if (major == 5 && minor == 0) {
        text.append(u"Windows 2000 ");
        if (workstation)
            text.append(u"Professional");
        else if (suite & VER_SUITE_DATACENTER)
            text.append(u"Datacenter Server");
        else if (suite & VER_SUITE_ENTERPRISE)
            text.append(u"Advanced Server");
        else
            text.append(u"Server");
    }
    // Holds the service pack text and is empty when none is installed, so no stray space is added.
    if (info.szCSDVersion[0] != 0) {
        text.append(u" ");
        text.append(info.szCSDVersion);
    }
    // A Windows 7 workstation with its service pack ends up as "Microsoft Windows 7 Service Pack 1
    // (build 7601)".
    text.appendFormat(u" (build %u)", info.dwBuildNumber);
    return text;
}

}  // namespace Morv::gr1

bool isUserAdministrator() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // Two sub-authorities, the built-in domain and the administrators alias, name the local
    // Administrators group independently of the display language.
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL member = FALSE;
    // A null token means the calling thread's effective identity. The group must be enabled in the
    // token, so an administrator running without elevation under UAC gets false.
    const BOOL ok = CheckTokenMembership(nullptr, administrators, &member);
    // The SID is released only after the check has used it, and on both outcomes.
    FreeSid(administrators);
    return ok && member;
}
