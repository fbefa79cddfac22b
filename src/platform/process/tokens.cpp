// Tokens as records of who a process runs as: user, session and privileges. There is no
// privilege boundary on the host; the records let tests see as whom a program was started.
#include <unistd.h>

#include <cstring>
#include <map>

#include "objects.h"
#include "userenv.h"
#include "wsi/base_api.h"
#include "wsi/environment.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/records.h"

namespace wsi {
namespace {

// The privileges of Windows, by their locally unique ids.
const std::map<std::u16string, DWORD>& privilegeIds() {
    // The keys must be in the form foldCase produces, since LookupPrivilegeValueW folds the name
    // before it searches here.
    static const std::map<std::u16string, DWORD> ids = {
        {u"SECREATETOKENPRIVILEGE", 2}, {u"SEASSIGNPRIMARYTOKENPRIVILEGE", 3},
        {u"SELOCKMEMORYPRIVILEGE", 4}, {u"SEINCREASEQUOTAPRIVILEGE", 5},
        {u"SEMACHINEACCOUNTPRIVILEGE", 6}, {u"SETCBPRIVILEGE", 7},
        {u"SESECURITYPRIVILEGE", 8}, {u"SETAKEOWNERSHIPPRIVILEGE", 9},
        {u"SELOADDRIVERPRIVILEGE", 10}, {u"SESYSTEMPROFILEPRIVILEGE", 11},
        {u"SESYSTEMTIMEPRIVILEGE", 12}, {u"SEPROFILESINGLEPROCESSPRIVILEGE", 13},
        {u"SEINCREASEBASEPRIORITYPRIVILEGE", 14}, {u"SECREATEPAGEFILEPRIVILEGE", 15},
        {u"SECREATEPERMANENTPRIVILEGE", 16}, {u"SEBACKUPPRIVILEGE", 17},
        {u"SERESTOREPRIVILEGE", 18}, {u"SESHUTDOWNPRIVILEGE", 19},
        {u"SEDEBUGPRIVILEGE", 20}, {u"SEAUDITPRIVILEGE", 21},
        {u"SESYSTEMENVIRONMENTPRIVILEGE", 22}, {u"SECHANGENOTIFYPRIVILEGE", 23},
        {u"SEREMOTESHUTDOWNPRIVILEGE", 24}, {u"SEUNDOCKPRIVILEGE", 25},
        {u"SEIMPERSONATEPRIVILEGE", 29}, {u"SECREATEGLOBALPRIVILEGE", 30},
        {u"SEINCREASEWORKINGSETPRIVILEGE", 33}, {u"SETIMEZONEPRIVILEGE", 34},
        {u"SECREATESYMBOLICLINKPRIVILEGE", 35},
    };
    return ids;
}

// The map is ordered by name, so finding an id takes a scan. An unknown id gives an empty name,
// which AdjustTokenPrivileges treats as a privilege not held.
std::u16string privilegeName(DWORD id) {
    for (const auto& [name, value] : privilegeIds())
        if (value == id) return name;
    return {};
}

// What a token of this user holds: SYSTEM everything, an elevated administrator the
// administrators' set, anyone else the standard user's set.
std::set<std::u16string> heldPrivileges(const std::u16string& user, bool elevated) {
    std::set<std::u16string> out;
    if (equalNoCase(user, u"SYSTEM")) {
        // Taken from the table itself: a privilege added there reaches SYSTEM at once, while the
        // two lists below have to be extended by hand.
        for (const auto& [name, value] : privilegeIds()) out.insert(name);
        return out;
    }
    out = {u"SESHUTDOWNPRIVILEGE", u"SECHANGENOTIFYPRIVILEGE", u"SEUNDOCKPRIVILEGE",
           u"SEINCREASEWORKINGSETPRIVILEGE", u"SETIMEZONEPRIVILEGE"};
    if (elevated) {
        for (const char16_t* p : {u"SEDEBUGPRIVILEGE", u"SEBACKUPPRIVILEGE", u"SERESTOREPRIVILEGE",
                                  u"SETAKEOWNERSHIPPRIVILEGE", u"SESECURITYPRIVILEGE",
                                  u"SELOADDRIVERPRIVILEGE", u"SESYSTEMTIMEPRIVILEGE",
                                  u"SEIMPERSONATEPRIVILEGE", u"SECREATEGLOBALPRIVILEGE",
                                  u"SEINCREASEQUOTAPRIVILEGE", u"SESYSTEMENVIRONMENTPRIVILEGE"})
            out.insert(p);
    }
    return out;
}

// Asks about the user of the calling process, not about the user of a token it holds.
bool callerIsSystem() { return equalNoCase(ownUser(), u"SYSTEM"); }

}  // namespace
}  // namespace wsi

using namespace wsi;

// Each call builds a new token object from the process's user and session. Privileges switched on
// through one opened token therefore do not show in another opened on the same process.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token) {
    const auto object = processObject(process);
    if (!object || token == nullptr) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto t = std::make_shared<TokenObject>();
    // The requested rights are kept with the token and tested later: DuplicateTokenEx and
    // AdjustTokenPrivileges refuse a token opened without the right they need.
    t->access = desiredAccess;
    const bool elevated = machine().isElevated();
    if (object->self()) {
        t->user = ownUser();
        t->session = ownSession();
        t->source = u"self " + toUtf16(std::to_string(object->id()));
    } else {
        // Another process is known only by its record. If there is none, or the process has
        // stopped, the token is refused.
        const auto record = processRecord(object->id(), object->sequence());
        if (!record || !processRunning(object->id(), object->sequence())) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Another user's token needs an elevated administrator (or SYSTEM).
        if (!equalNoCase(record->user, ownUser()) && !elevated && !callerIsSystem()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        t->user = record->user;
        t->session = record->session;
        // Gives the program's file name and id, such as "tool.exe 12"; for the caller's own
        // process the text is "self 12".
        t->source = fileNameOf(record->image) + u" " + toUtf16(std::to_string(record->id));
    }
    // Elevation comes from the machine's setting; a token for SYSTEM counts as elevated regardless
    // of it.
    t->held = heldPrivileges(t->user, elevated || equalNoCase(t->user, u"SYSTEM"));
    // Holding a privilege is not enough to have it enabled: the others in the held set start
    // switched off until AdjustTokenPrivileges enables them.
    t->enabled = {u"SECHANGENOTIFYPRIVILEGE"};
    *token = insertHandle(t);
    return TRUE;
}

BOOL DuplicateTokenEx(HANDLE existingToken, DWORD desiredAccess, LPSECURITY_ATTRIBUTES,
                      SECURITY_IMPERSONATION_LEVEL, TOKEN_TYPE tokenType, PHANDLE newToken) {
    const auto t = lookupHandleAs<TokenObject>(existingToken);
    if (!t || newToken == nullptr) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Either right is enough. A token opened with TOKEN_QUERY alone cannot be duplicated.
    if ((t->access & (TOKEN_DUPLICATE | MAXIMUM_ALLOWED)) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The copy starts with the same user, session and privileges, but is an object of its own: a
    // session set on it later leaves the original unchanged.
    auto copy = std::make_shared<TokenObject>(*t);
    // Any type other than TokenPrimary makes an impersonation token, which CreateProcessAsUserW
    // will not accept.
    copy->primary = tokenType == TokenPrimary;
    copy->access = desiredAccess;
    *newToken = insertHandle(copy);
    return TRUE;
}

BOOL SetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass,
                         LPVOID information, DWORD length) {
    const auto t = lookupHandleAs<TokenObject>(token);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (informationClass != TokenSessionId || information == nullptr || length < sizeof(DWORD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Moving a token to another session takes the trusted-computing-base privilege, which
    // only SYSTEM holds.
    if (!callerIsSystem()) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    // Changes the object behind the handle, so anyone using the same token object sees the new
    // session. The length check above ensures that the four bytes are there.
    std::memcpy(&t->session, information, sizeof(DWORD));
    return TRUE;
}

// Each supported class answers with a single DWORD, which is why one size check and one copy at
// the end serve them all.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass,
                         LPVOID information, DWORD length, PDWORD returnLength) {
    const auto t = lookupHandleAs<TokenObject>(token);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD value = 0;
    switch (informationClass) {
        case TokenSessionId: value = t->session; break;
        case TokenType: value = t->primary ? TokenPrimary : TokenImpersonation; break;
        case TokenElevation: value = machine().isElevated() || equalNoCase(t->user, u"SYSTEM") ? 1 : 0; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    // Set before the buffer is checked, so that a first call without a buffer fails but still
    // learns the size needed.
    if (returnLength != nullptr) *returnLength = sizeof(DWORD);
    if (information == nullptr || length < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(information, &value, sizeof value);
    return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR, LPCWSTR name, PLUID luid) {
    if (name == nullptr || luid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Folding makes the lookup ignore case: "SeDebugPrivilege" finds SEDEBUGPRIVILEGE and gives
    // 20.
    const auto it = privilegeIds().find(foldCase(name));
    if (it == privilegeIds().end()) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    luid->LowPart = it->second;
    // AdjustTokenPrivileges recognizes only ids whose high part is 0.
    luid->HighPart = 0;
    return TRUE;
}

// TRUE does not mean that every change was made. Callers must also look at GetLastError, which is
// ERROR_NOT_ALL_ASSIGNED when an entry was skipped.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD,
                           PTOKEN_PRIVILEGES previousState, PDWORD returnLength) {
    const auto t = lookupHandleAs<TokenObject>(token);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if ((t->access & (TOKEN_ADJUST_PRIVILEGES | MAXIMUM_ALLOWED)) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (previousState != nullptr) previousState->PrivilegeCount = 0;
    if (returnLength != nullptr) *returnLength = 0;
    if (disableAll) {
        // Only the enabled set is emptied. The held set stays, so the privileges can be enabled
        // again later.
        t->enabled.clear();
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (newState == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool all = true;
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
        const std::u16string name = p.Luid.HighPart == 0 ? privilegeName(p.Luid.LowPart) : std::u16string();
        // A privilege that is unknown or not held is passed over, and the rest are still applied.
        // If a standard user asks for ids 19 and 20, shutdown (19) is enabled, debug (20) is
        // skipped, and the call returns TRUE with ERROR_NOT_ALL_ASSIGNED.
        if (name.empty() || t->held.count(name) == 0) {
            all = false;
            continue;
        }
        // An entry without the enabled bit, such as one with attributes 0, switches the privilege
        // off.
        if ((p.Attributes & SE_PRIVILEGE_ENABLED) != 0)
            t->enabled.insert(name);
        else
            t->enabled.erase(name);
    }
    // Set on success as well, so that an older error is not mistaken for a partial result.
    SetLastError(all ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR applicationName, LPWSTR commandLine,
                          LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags,
                          LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                          LPPROCESS_INFORMATION processInformation) {
    const auto t = lookupHandleAs<TokenObject>(token);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An impersonation token must first go through DuplicateTokenEx with TokenPrimary.
    if (!t->primary) {
        SetLastError(ERROR_BAD_TOKEN_TYPE);
        return FALSE;
    }
    // The local shared pointer keeps the token alive while createProcess uses the raw one.
    return createProcess(t.get(), applicationName, commandLine, creationFlags, environment,
                         currentDirectory, startupInfo, processInformation);
}

BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit) {
    if (environment == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a token the block is made for the caller's own user.
    std::u16string user = ownUser();
    if (token != nullptr) {
        const auto t = lookupHandleAs<TokenObject>(token);
        if (!t) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        user = t->user;
    }
    std::u16string block;
    if (inherit) {
        for (const auto& e : windowsEnvironment()) {
            // The caller's own entry is dropped, since the token's user is added below and the
            // name would otherwise appear twice. The 9 is the length of "USERNAME=".
            if (equalNoCase(std::u16string_view(e).substr(0, 9), u"USERNAME=")) continue;
            block += e;
            block += u'\0';
        }
    }
    // Added with or without inheritance; without it, this is the only entry.
    block += u"USERNAME=" + user;
    block += u'\0';
    // A second zero ends the block. For SYSTEM without inheritance that makes 15 characters and
    // two zeros, 17 units in all.
    block += u'\0';
    // The caller owns this array and must release it through DestroyEnvironmentBlock, whose
    // delete[] matches this new[].
    auto* out = new char16_t[block.size()];
    std::memcpy(out, block.data(), block.size() * sizeof(char16_t));
    *environment = out;
    return TRUE;
}

BOOL DestroyEnvironmentBlock(LPVOID environment) {
    delete[] static_cast<char16_t*>(environment);
    return TRUE;
}
