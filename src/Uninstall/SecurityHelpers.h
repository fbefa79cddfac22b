// The standard access-control lists of program folders and files.
#pragma once

#include <aclapi.h>
#include <windows.h>

namespace Morv {

// The security identifiers the standard lists name, built together and freed together.
class WellKnownSids {
public:
    WellKnownSids();
    ~WellKnownSids();
    WellKnownSids(const WellKnownSids&) = delete;
    WellKnownSids& operator=(const WellKnownSids&) = delete;

    PSID localSystem = nullptr;         // S-1-5-18
    PSID administrators = nullptr;      // S-1-5-32-544
    PSID authenticatedUsers = nullptr;  // S-1-5-11
    PSID users = nullptr;               // S-1-5-32-545
    PSID everyone = nullptr;            // S-1-1-0
};

// True when one of the list's entries is for Everyone; false for an empty or absent list.
bool aclHasEveryoneEntry(PACL acl);
// The folder's or the file's standard list, by what the path is; false when it is missing.
bool applyStandardAcl(LPCWSTR path, bool fullAccessForAuthenticatedUsers);
bool applyStandardFolderAcl(LPCWSTR path, bool fullAccessForAuthenticatedUsers);
bool applyStandardFileAcl(LPCWSTR path);

// True when someone other than the system and the administrators may change the file or
// folder: its owner is another, or its list lets another write to it, add or delete its
// entries, delete it, or change its list or owner (no list at all lets everyone). A list that
// cannot be read counts as one that lets others.
bool othersThanAdministratorsCanChange(LPCWSTR path);
// True when the item could be another's: it is a link, a link met on its way (each link's target
// followed in turn) lies in a folder others may change (they could point it elsewhere), others
// may change a folder in which the way looks up a name (in the drive's root, where users may make
// folders, take away a name it holds), or someone other than the system and the administrators
// may change it or the folder that holds it (and so put another in its place). A way that cannot
// be told (a link that cannot be read or leads off the drives, too many links) counts as others'.
// Where the way meets a name that is not there, the answer is whether others may make that name
// in its folder.
bool othersThanAdministratorsCanReplace(LPCWSTR path);
// True when a program run with administrator rights could be another's: it could be replaced
// (othersThanAdministratorsCanReplace), or others may change a file it takes from its own folder
// before the system's (a library beside it, "<program>.local"). A program that is not there
// starts nothing, and is judged by its way alone.
bool othersThanAdministratorsCanChangeProgram(LPCWSTR path);

// Makes sure only the system and the administrators may change the folder: one others may
// change gets the standard folder list without full access for Authenticated Users (its files
// and folders inherit it). True when others may not change it afterwards, and for a folder
// that is not there.
bool keepFolderToAdministrators(LPCWSTR folder);

}  // namespace Morv
