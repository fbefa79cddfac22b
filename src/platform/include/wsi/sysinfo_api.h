// System facts, all from the machine's machine.ini: version, edition, architecture,
// metrics, languages and locale, the user's rights.
#pragma once

#include "wsi/types.h"

// The caller sets dwOSVersionInfoSize before the call, as that is how the callee learns which
// layout it was given. With 4-byte DWORDs and 2-byte WCHARs this one takes 5 * 4 + 128 * 2 = 276
// bytes.
typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW, RTL_OSVERSIONINFOW, *PRTL_OSVERSIONINFOW;
// The first six fields must match OSVERSIONINFOW in order and type, because callers cast a pointer
// to this struct to the shorter one. The size field then tells them apart: 284 bytes here against
// 276.
typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    // Holds one VER_NT_ value, not a set of bits: 3 is a server, not a workstation plus a domain
    // controller, so compare with ==.
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW, RTL_OSVERSIONINFOEXW, *PRTL_OSVERSIONINFOEXW;
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_SUITE_SMALLBUSINESS 0x00000001
#define VER_SUITE_ENTERPRISE 0x00000002
#define VER_SUITE_TERMINAL 0x00000010
#define VER_SUITE_EMBEDDEDNT 0x00000040
#define VER_SUITE_DATACENTER 0x00000080
#define VER_SUITE_SINGLEUSERTS 0x00000100
#define VER_SUITE_PERSONAL 0x00000200
#define VER_SUITE_BLADE 0x00000400
#define VER_SUITE_STORAGE_SERVER 0x00002000
#define VER_SUITE_COMPUTE_SERVER 0x00004000
#define VER_SUITE_WH_SERVER 0x00008000

// The true version (the program is marked as knowing every Windows version). Also reached
// as "RtlGetVersion" of the module "ntdll.dll".
BOOL GetVersionExW(LPOSVERSIONINFOW info);
// Success is status 0, the reverse of the BOOL from GetVersionExW, so a plain truth test would
// read it backwards.
NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW info);
BOOL GetProductInfo(DWORD osMajor, DWORD osMinor, DWORD spMajor, DWORD spMinor, PDWORD productType);

typedef struct _SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    // One bit for each processor: processors 0 to 3 give 0xF. The field is as wide as a pointer,
    // so the struct's layout differs between 32-bit and 64-bit builds.
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
void GetNativeSystemInfo(LPSYSTEM_INFO info);
void GetSystemInfo(LPSYSTEM_INFO info);  // as the process sees it (x86 under WOW64)
// The return value tells only whether the query worked; the answer itself is in wow64.
BOOL IsWow64Process(HANDLE process, PBOOL wow64);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SERVERR2 89
// A result of 0 can be a real answer, as for SM_SERVERR2 on other systems, so it does not by
// itself prove failure.
int GetSystemMetrics(int index);

// Languages and locale.
LANGID GetUserDefaultUILanguage();
// A LANGID keeps the primary language in its low 10 bits and the sublanguage above them: 0x0409 is
// primary 0x09, sublanguage 1.
LANGID GetSystemDefaultUILanguage();
LANGID GetThreadUILanguage();
LANGID SetThreadUILanguage(LANGID language);
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
// Sizes count characters with the terminator, so "en-US" needs 6.
int GetUserDefaultLocaleName(LPWSTR name, int size);
#define LOCALE_NAME_USER_DEFAULT nullptr
#define LOCALE_NAME_MAX_LENGTH 85
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_IMEASURE 0x0000000D
#define LOCALE_SNAME 0x0000005c
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
// Combined with a LOCALE_I type by OR, it makes the data a binary DWORD instead of digits; the
// buffer size is still given in characters, 2 for one DWORD.
#define LOCALE_RETURN_NUMBER 0x20000000
int GetLocaleInfoEx(LPCWSTR localeName, DWORD type, LPWSTR data, int size);
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size);
UINT GetACP();
UINT GetOEMCP();
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
// A size of -1 reads up to the terminator and converts it too: "abc" gives 4. With size 3 the
// result is 3 and the output has no terminator. A wideSize of 0 only asks for the length needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int size, LPWSTR wide, int wideSize);
// Upper-casing only (LCMAP_UPPERCASE), by the file system's rules, which are those of every
// locale unless LCMAP_LINGUISTIC_CASING is asked for.
#define LOCALE_NAME_INVARIANT u""
#define LCMAP_UPPERCASE 0x00000200
#define LCMAP_LINGUISTIC_CASING 0x01000000
int LCMapStringEx(LPCWSTR localeName, DWORD flags, LPCWSTR source, int sourceSize, LPWSTR destination,
                  int destinationSize, void* versionInformation, void* reserved, LPARAM sortHandle);
// Here size counts bytes while wideSize counts characters; one UTF-16 unit can need up to 3 bytes
// in UTF-8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideSize, LPSTR text,
                        int size, LPCSTR defaultChar, LPBOOL usedDefaultChar);
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

// The user's rights: a member of the administrators' group only while elevated.
typedef struct _SID_IDENTIFIER_AUTHORITY {
    // The authority is a 48-bit number with its highest byte first, so {0, 0, 0, 0, 0, 5} is the 5
    // in S-1-5.
    BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020L
#define SECURITY_LOCAL_SYSTEM_RID 0x00000012L
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000BL
// 0x220 is 544; after SECURITY_BUILTIN_DOMAIN_RID (32) it forms S-1-5-32-544, the administrators'
// group.
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220L
#define DOMAIN_ALIAS_RID_USERS 0x00000221L
// Only the first subAuthorityCount values enter the SID. The caller owns the result and releases
// it with FreeSid.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount,
                              DWORD sub0, DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4,
                              DWORD sub5, DWORD sub6, DWORD sub7, PSID* sid);
// Null means success; a failure returns the pointer passed in.
PVOID FreeSid(PSID sid);
// Membership is reported through isMember, which means something only when the call itself returns
// nonzero.
BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember);
BOOL IsUserAnAdmin();
