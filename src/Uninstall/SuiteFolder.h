// The one judge of what is the suite's. Every step of a run that decides whether something is
// the suite's asks it: start-up for the install root, the stop step, the services, the firewall
// rules, the shortcuts, the additional files, the check after the removal and the clean-up at
// exit; the install side asks it too.
//
// The rule:
// - The suite's folder is the install root: the folder the value "Path" of the suite's key
//   names, unless the machine's records place the suite at another folder and not there; else
//   the folder above the running program's "InstallUpdate" when the machine's records place
//   the suite at that very folder. A root is refused when it
//   is no folder a removal may take (a drive root, the Windows folder, a folder of programs or
//   of program data, the user profiles or a profile), as written or as it reaches.
// - The records that may place the suite at a folder: a service of the suite whose program is
//   where the suite installs its programs ("<root>\Update\...", "<root>\Server\...",
//   "<root>\Client\..."), and an installed product of the suite whose "InstallLocation" is the
//   root itself. A record below the folder but elsewhere (a suite in a folder below it) places
//   no suite there. A preference in one user's profile (HKEY_CURRENT_USER\Software\MALVO) is no
//   installed suite: a run without the suite leaves it alone and ends with 0.
// - Two paths are compared by the folder they reach: made full as Windows makes it full (a
//   name loses its last blanks and dots only where Windows trims them), each folder on the way
//   opened and followed through links and short names; a final path ("\\?\...", or as
//   GetFinalPathNameByHandleW, the loader or the process list gives it) holds its names as they
//   are. An item (a program, a shortcut's target, a firewall rule's program) is the suite's when
//   its path, as written or as it reaches, lies below the root as written or as it reaches; what
//   is deleted by a path (a listed file) must reach a place below the folder the root reaches,
//   and what is deleted by its place below the root (a tree, a link as the link) only where the
//   folder holding it reaches a place at or below it.
// - Before anything is removed the suite's key holds a "Path" naming the root, and a run that
//   cannot finish (or is killed) leaves it, so that the next run finds the same root and
//   removes what is left; the key goes only once the check after the removal finds nothing of
//   the suite. No run ends with 0 while an item of the suite it knows by name is still there.
#pragma once

#include <string>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// Whether the path (a program, a shortcut's target, a rule's program) names an item of the
// suite installed at the root.
bool isSuiteItem(const std::u16string& path, const std::u16string& root);
// Whether a running program, by its image as Windows names it (QueryFullProcessImageNameW: its
// names as they are, so a folder "MALVO." is not "MALVO"), is a program of the suite at the root.
bool isSuiteProgramImage(const std::u16string& image, const std::u16string& root);
// Whether deleting by the path deletes only the suite's: what the path reaches lies below the
// folder the root reaches.
bool reachesIntoSuite(const std::u16string& path, const std::u16string& root);
// Whether deleting the entry by its place below the root (a tree, or a link as the link) deletes
// only the suite's: the folder that holds it reaches a place at or below the folder the root
// reaches. A folder of the suite's on the way made a link to elsewhere (a user's folder) has
// nothing of the suite's behind it.
bool entryLiesInSuite(const std::u16string& path, const std::u16string& root);
// Why the suite's program at the path may not be run with administrator rights: it or a folder
// on its way leads out of the folder the root reaches, or users who are not administrators may
// change it, its folder, or a folder or link on its way (othersThanAdministratorsCanChangeProgram).
// Empty when it may run. Every run of a program of the install tree with those rights asks it.
Q7String whyNotRunElevated(const Q7String& program, const Q7String& root);

// The install root made full as Windows makes it ("C:\Program Files\MALVO" for
// "c:/Program Files/MALVO/" or "C:\Program Files\MALVO\Update\.."), or empty, with the reason,
// when the text is no folder of the suite's own: empty, not a full local path, a drive root,
// the Windows folder or a folder in it or above it, a folder of programs (of either bitness)
// or of program data, the user profiles or a user's profile. A root is judged by the folder it
// reaches: one reached by another spelling (a short name) is that folder; one reached through
// a link is refused when that folder is refused, and else taken only when the running program
// (programPath, as the loader names it: its names as they are) lies in that folder's
// "InstallUpdate", as in a suite moved elsewhere and reached through a link at its old place.
Q7String checkedInstallRoot(const Q7String& text, Q7String* reason, const Q7String& programPath = Q7String());
// Whether a service of the suite is registered for a program where the suite installs it in
// the root: in its folder "Update", "Server" or "Client".
bool suiteServiceRegisteredAt(const Q7String& root);
// Whether an installed product of the suite was installed at the root itself, as its entry in
// the programs list ("InstallLocation") tells.
bool suiteProductInstalledAt(const Q7String& root);
// Whether the machine's records place the suite at the root (either of the two above).
bool machineRecordsPlaceSuiteAt(const Q7String& root);
// Whether the machine's records place the suite at any folder: a service of the suite for a
// program in a folder "Update", "Server" or "Client", or an installed product of the suite with
// its location. "Path" is taken as the root where they place the suite, or where none is left
// to place it (a run that could not finish left only the key).
bool machineRecordsPlaceSuite();
// Why the sound root that "Path" names is not the suite's folder: the machine's records place
// the suite at another folder and not there; empty when it is the suite's folder (also when no
// other record is left, as after a run that could not finish).
Q7String pathRootDisagreement(const Q7String& root);
// The install root the program's own place (its path as the loader names it, its names as they
// are) gives: the folder above its folder when that
// folder is "InstallUpdate", the root is sound and the machine's records place the suite at
// it; else empty, with the reason.
Q7String installRootOfProgramPlace(const Q7String& programPath, Q7String* reason = nullptr);
// A record of the installed suite still on the machine (its key, a registered service or an
// installed product of the suite), named; empty when none is left.
Q7String suiteRecordLeft();

}  // namespace Morv
