// What the removed packages leave behind outside their installers: stale files by extension,
// the compatibility-layer values of the server programs, the suite's registry keys, the
// client's start-up shortcuts in every profile, the product's Start-menu folders, and the
// language selector's shortcut, which stays while shared packages remain.
//
// None of them reports to the user; every removal that fails leaves a line in the uninstall
// log naming the path or key and the Windows error.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "ui/gr1/tstring.h"

namespace Morv {

// Calls visit with the name of each file (no folder) "<folder>\*.<extension>"; nothing through
// a folder that is a link. False when the folder is a link or missing, or the search finds
// nothing.
bool forEachFileWithExtension(const Q7String& folder, const Q7String& extension,
                              const std::function<void(const Q7String& name)>& visit);
// Deletes the files "<folder>\*.<extension>" whose names contain none of the exclusion texts
// (ignoring case), read-only ones too (deleteFileClearingReadOnly). False when the search
// finds nothing or the folder is missing.
bool deleteFilesByExtension(const Q7String& folder, const Q7String& extension, const std::set<Q7String>& exclusions);

// While "CommonPrograms" or "UpdateService" is installed: puts the language selector's
// Start-menu shortcut back when its program is there, and with "UpdateService" also stores the
// OEM code for the launcher. Always true.
bool restoreLanguageSelectorShortcut();

// Creates the folder and every missing folder above it, from the top down.
bool createFolderWithParents(const gr1::tstring& path, LPSECURITY_ATTRIBUTES attributes);

// The shortcuts to the client program below the root in the Startup folders of all profiles
// and of all users, the targets' environment variables expanded.
std::vector<std::u16string> clientStartupShortcuts(const std::u16string& root);

// Deletes every shortcut to the client program below the install root in the Startup folders
// of all profiles and of all users; a shortcut to any other program stays. Always true.
bool removeStartupShortcuts();

// On Windows 8 and later, drops the compatibility-layer values of the server programs (not of
// the player and the service manager); then deletes the suite's keys of the user and of the
// machine. True when both keys were deleted.
bool removeAppCompatEntriesAndProductKeys();
// The two halves of it: the compatibility-layer values of the server programs, and the suite's
// keys of the user and of the machine (true when both were deleted, or were not there). The
// removal deletes the keys last, once nothing else of the suite is left: the machine's key
// holds the "Path" by which a later run finds what an unfinished one left.
void removeAppCompatEntries();
bool removeProductKeys();

// The product's folder of the Start menu for all users; empty when Windows does not tell
// where that menu is (a name alone would then be taken relative to the current drive).
std::u16string productStartMenuFolder();
// Whether a package that owns the product's Start-menu folder is still installed.
bool startMenuFolderShared();

// Deletes the product's "Utillity" Start-menu folder, and the product's whole folder once no
// package that owns Start-menu entries is installed. Always true.
bool removeStartMenuFolders();

}  // namespace Morv
