#include "Uninstall/SecurityHelpers.h"

#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "Q7Foundation/ProtectedDescriptor.h"
#include "Uninstall/FileSystemHelpers.h"

namespace Morv {

namespace {

// Reads the current list, merges the entries into it (or, without merge, builds the list
// from the entries alone) and sets the result as a protected list.
bool applyAcl(LPCWSTR path, bool merge, DWORD inheritance, DWORD authenticatedRights, DWORD usersRights) {
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        current = nullptr;
        descriptor = nullptr;
    }
    WellKnownSids sids;
    std::vector<EXPLICIT_ACCESS_W> entries = {
        grantEntry(sids.localSystem, GENERIC_ALL, inheritance),
        grantEntry(sids.administrators, GENERIC_ALL, inheritance),
        grantEntry(sids.authenticatedUsers, authenticatedRights, inheritance),
        grantEntry(sids.users, usersRights, inheritance),
    };
    // Everyone loses what the list gave it; a list without Everyone gets no entry for it.
    if (aclHasEveryoneEntry(current)) entries.push_back(grantEntry(sids.everyone, 0, inheritance));

    PACL updated = nullptr;
    bool done = SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), merge ? current : nullptr,
                                 &updated) == ERROR_SUCCESS;
    if (done) {
        std::u16string name(path);
        done = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, updated, nullptr) == ERROR_SUCCESS;
    }
    if (updated != nullptr) LocalFree(updated);
    if (descriptor != nullptr) LocalFree(descriptor);
    return done;
}

// The system, the administrators and the installer service: who may change the programs.
bool isTrustedSid(PSID sid) {
    LPWSTR text = nullptr;
    if (sid == nullptr || !IsValidSid(sid) || !ConvertSidToStringSidW(sid, &text)) return false;
    bool trusted = false;
    for (const char16_t* known :
         {u"S-1-5-18", u"S-1-5-32-544", u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"})
        trusted = trusted || _wcsicmp(text, known) == 0;
    LocalFree(text);
    return trusted;
}

}  // namespace

namespace {

// Rights that hand the object over whole: its list or its owner.
constexpr DWORD kTakingOver = WRITE_DAC | WRITE_OWNER | GENERIC_ALL;
// Rights to put another item under a name a folder holds: delete or rename what is there.
constexpr DWORD kReplacing = kTakingOver | FILE_DELETE_CHILD;
// Rights to make a new name in a folder, a file or a folder.
constexpr DWORD kAdding = kTakingOver | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | GENERIC_WRITE;
// Every right that changes an item: the above, and writing to a file.
constexpr DWORD kChanging = kReplacing | kAdding | DELETE | FILE_WRITE_DATA | FILE_APPEND_DATA;

// Whether someone other than the system and the administrators holds any of the rights on the
// item (its owner holds them all). A list that cannot be read, or no list at all, lets others.
bool othersHold(LPCWSTR path, DWORD rights) {
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (path == nullptr || GetNamedSecurityInfoW(path, SE_FILE_OBJECT,
                                                 OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                                 nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    bool others = !isTrustedSid(owner) || list == nullptr;
    for (DWORD i = 0; !others && i < list->AceCount; ++i) {
        LPVOID raw = nullptr;
        if (!GetAce(list, i, &raw)) {
            others = true;
            break;
        }
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        // Denials only take away; an entry only for what is made inside does not apply here.
        if (ace->Header.AceType == ACCESS_DENIED_ACE_TYPE || (ace->Header.AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        if ((ace->Mask & rights) == 0) continue;
        // An allowing entry of another form (a condition, an object type) holds its trustee
        // elsewhere: whom it lets cannot be told here, so it lets others.
        others = ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !isTrustedSid(const_cast<DWORD*>(&ace->SidStart));
    }
    LocalFree(descriptor);
    return others;
}

bool isDriveRoot(const std::u16string& folder) {
    return folder.size() == 3 && folder[1] == u':' && (folder[2] == u'\\' || folder[2] == u'/');
}

}  // namespace

bool othersThanAdministratorsCanChange(LPCWSTR path) { return othersHold(path, kChanging); }

namespace {

// "C:\x.exe" lies in "C:\", not in the current folder of drive C: that "C:" names.
std::u16string folderOf(const std::u16string& item) {
    const size_t cut = item.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string()
                                       : item.substr(0, cut == 2 && item[1] == u':' ? cut + 1 : cut);
}

}  // namespace

bool othersThanAdministratorsCanReplace(LPCWSTR path) {
    if (path == nullptr) return true;
    const std::u16string program(path);
    const std::u16string folder = folderOf(program);
    if (folder.empty()) return true;
    // Whoever may change a folder in which the way to the program looks up a name could put
    // another folder, link or program under that name once the program was judged; whoever may
    // change the folder that holds a link could point it elsewhere. The way is followed through
    // every link, and the folders of each target are judged too. A way that cannot be told is
    // refused. In the drive's root, where users may make folders of their own, what counts is
    // whether they may take away a name it holds; where the way meets a name that is not there,
    // whether they may make it.
    const std::optional<WayOfPath> way = wayOfPath(program);
    if (!way) return true;
    for (const std::u16string& link : way->links)
        if (othersThanAdministratorsCanChange(folderOf(link).c_str())) return true;
    for (const std::u16string& onTheWay : way->folders)
        if (othersHold(onTheWay.c_str(), isDriveRoot(onTheWay) ? kReplacing : kChanging)) return true;
    if (way->reached.empty()) return way->folders.empty() || othersHold(way->folders.back().c_str(), kAdding);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || othersThanAdministratorsCanChange(path)))
        return true;
    return othersThanAdministratorsCanChange(folder.c_str());
}

namespace {

// Whether others may change a file the program takes from its own folder before the system's:
// any file there (a library, a manifest, a configuration) and whatever is named
// "<program>.local" (which sends its libraries elsewhere). A file that is a link is judged along
// its way. A folder that cannot be listed counts as others'.
bool othersCanChangeBeside(const std::u16string& program) {
    const std::u16string folder = folderOf(program);
    const std::u16string local = program.substr(folder.size() + (folder.size() == 3 ? 0 : 1)) + u".local";
    WIN32_FIND_DATAW found{};
    std::u16string pattern = folder;
    if (pattern.back() != u'\\') pattern += u'\\';
    const std::u16string prefix = pattern;
    pattern += u'*';
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_FILE_NOT_FOUND;
    bool others = false;
    do {
        const std::u16string name(found.cFileName);
        if (name == u"." || name == u"..") continue;
        const bool folderEntry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folderEntry && _wcsicmp(name.c_str(), local.c_str()) != 0) continue;
        const std::u16string item = prefix + name;
        others = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                     ? othersThanAdministratorsCanReplace(item.c_str())
                     : othersThanAdministratorsCanChange(item.c_str());
    } while (!others && FindNextFileW(search, &found));
    if (!others && GetLastError() != ERROR_NO_MORE_FILES) others = true;
    FindClose(search);
    return others;
}

}  // namespace

bool othersThanAdministratorsCanChangeProgram(LPCWSTR path) {
    if (path == nullptr || othersThanAdministratorsCanReplace(path)) return true;
    // A program that is not there starts nothing beside it.
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
    return othersCanChangeBeside(path);
}

bool keepFolderToAdministrators(LPCWSTR folder) {
    if (folder == nullptr) return false;
    // Nothing there yet: nothing of it to change.
    if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    if (!othersThanAdministratorsCanChange(folder)) return true;
    return applyStandardFolderAcl(folder, false) && !othersThanAdministratorsCanChange(folder);
}

WellKnownSids::WellKnownSids() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &localSystem);
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                             &administrators);
    AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0, &authenticatedUsers);
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users);
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
}

WellKnownSids::~WellKnownSids() {
    for (PSID sid : {localSystem, administrators, authenticatedUsers, users, everyone})
        if (sid != nullptr) FreeSid(sid);
}

bool aclHasEveryoneEntry(PACL acl) {
    if (acl == nullptr) return false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        LPVOID ace = nullptr;
        if (!GetAce(acl, i, &ace)) break;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        LPWSTR text = nullptr;
        if (!IsValidSid(sid) || !ConvertSidToStringSidW(sid, &text)) continue;
        const bool everyone = _wcsicmp(text, u"S-1-1-0") == 0;
        LocalFree(text);
        if (everyone) return true;
    }
    return false;
}

bool applyStandardAcl(LPCWSTR path, bool fullAccessForAuthenticatedUsers) {
    const DWORD attributes = path != nullptr ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return applyStandardFolderAcl(path, fullAccessForAuthenticatedUsers);
    return applyStandardFileAcl(path);
}

bool applyStandardFolderAcl(LPCWSTR path, bool fullAccessForAuthenticatedUsers) {
    if (path == nullptr) return false;
    return applyAcl(path, true, SUB_CONTAINERS_AND_OBJECTS_INHERIT,
                    fullAccessForAuthenticatedUsers ? GENERIC_ALL : GENERIC_READ | GENERIC_EXECUTE,
                    GENERIC_READ | GENERIC_EXECUTE);
}

bool applyStandardFileAcl(LPCWSTR path) {
    if (path == nullptr) return false;
    return applyAcl(path, false, NO_INHERITANCE, GENERIC_READ | GENERIC_EXECUTE, GENERIC_READ);
}

}  // namespace Morv
