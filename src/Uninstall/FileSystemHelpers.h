// Files found by extension, the program's folder, and the work folder of the runtime installers.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// Every file and folder below the folder whose full path ends in the extension (exactly, the
// dot included; every entry for an empty extension), the contents of a sub-folder before it.
// Links are never searched: not the folder given when it is one, nor a folder link inside,
// so a link loop cannot hold the search and nothing outside the folder is listed.
void findFilesByExtension(const std::u16string& folder, const std::u16string& extension,
                          std::vector<std::u16string>* list);

// Deletes the folder with everything in it as deleteDirectoryTree does (links removed as links,
// never followed). A folder that is not there is no failure; any other failure leaves a line
// in the uninstall log with the folder and the Windows error. True when the folder is gone.
bool deleteFolderTreeLogged(const Q7String& folder);

// Whether the text is a full local path ("X:\..." or "X:/...").
bool isFullLocalPath(const std::u16string& path);
// Whether the text holds a ".." component.
bool climbsUp(const std::u16string& path);
// The full local path as Windows makes it full: either separator, a run of separators as one,
// "." components dropped, each ".." taking off the component before it (never the drive), the
// dots and blanks that end the last component dropped (when no separator follows it), one dot
// that ends any other component dropped; no separator at the end unless the last component
// ends in a dot or blank, which only a separator keeps; a drive root is "X:\". A path in its
// final form ("\\?\X:\..." or "\??\X:\...") keeps its names as they are and is given in the
// same form without the prefix (a folder "MALVO." as "X:\MALVO..\"). Empty for a text that is
// no full local path.
std::u16string fullLocalPath(const std::u16string& path);
// Whether the path lies strictly below the folder, both made full as fullLocalPath makes them
// and compared without regard to case. An empty folder, a drive root and a path that is not a
// full local path hold nothing (a root of a whole drive would take in everything).
bool isPathBelow(const std::u16string& path, const std::u16string& folder);
// Whether the path is the folder or lies below it (see isPathBelow).
bool isPathAtOrBelow(const std::u16string& path, const std::u16string& folder);
// Why the folder is none that a removal may delete with its tree: not a folder below a drive
// root (a relative path, one that climbs with "..", a drive root), the Windows folder or one
// above it, the user profiles' folder or one above it, or a user's profile; null when it is
// none of these.
const char16_t* systemFolderRefusal(const std::u16string& folder);
// The Windows folder; empty when Windows does not tell.
std::u16string windowsFolderPath();
// The program a command line runs, as Windows finds it: the quoted text when it starts with a
// quote; otherwise, of the texts up to each blank, the first that names an existing file (as
// it is or with ".exe"), else the written program (below).
std::u16string commandLineProgram(const std::u16string& commandLine);
// The program a command line is written for, whatever lies on the machine: the quoted text
// when it starts with a quote, else the text up to the first ".exe" that ends a name, else the
// whole line. Unquoted with blanks, Windows may run another file ("C:\Program.exe").
std::u16string commandLineWrittenProgram(const std::u16string& commandLine);
// The path without the object manager's "\??\" or the long-path "\\?\" before its drive.
std::u16string withoutNtPrefix(const std::u16string& path);
// The text with its environment variables ("%SystemDrive%") replaced as this process has
// them; unknown ones stay as they are. A 32-bit process on 64-bit Windows has the "(x86)"
// folders as its "%ProgramFiles%" and "%CommonProgramFiles%".
std::u16string expandedEnvironmentText(const std::u16string& text);
// The text as the machine's native components expand it (the service manager, the firewall
// and the shell are 64-bit on 64-bit Windows): "%ProgramFiles%" and "%CommonProgramFiles%"
// are the native folders there, whatever this process's bitness.
std::u16string nativeExpandedText(const std::u16string& text);

// The full path of an existing file or folder as opening it reaches it, every link and short
// name on the way followed, its names as they are (in the form fullLocalPath gives); empty when
// it cannot be opened or lies on no drive.
std::u16string resolvedPath(const std::u16string& path);
// The same for a file or folder already open.
std::u16string resolvedPathOf(HANDLE file);
// The folder or file a full local path reaches: made full, the deepest part of it that exists
// opened and followed (resolvedPath) and the rest appended; each part on the way is opened by
// the text that names that very folder, so a name ending in a blank or dot before a separator
// is never trimmed. Empty for a text that is no full local path, and when a part that exists
// cannot be followed to a drive.
std::u16string reachedPath(const std::u16string& path);
// Whether a folder on the way of the path (or the path itself) is a link.
bool reachedThroughLink(const std::u16string& path);
// Those links, from the drive down (each as the path that names it), up to the first part of
// the path that is not there.
std::vector<std::u16string> linksOnTheWay(const std::u16string& path);
// The way Windows goes to open a full local path: every folder in which it looks up a name
// (from the drive's root down, in the order met), every link met (each as the path that names
// it), the target of each followed in turn, a symbolic link's relative one from the folder that
// holds it; and the path it reaches (empty when a part is not there, where the way ends).
// Nothing when the text is no full local path, a link's target cannot be read or leads to no
// drive's folder, a part cannot be looked at, or more links are met than Windows follows.
struct WayOfPath {
    std::vector<std::u16string> folders;
    std::vector<std::u16string> links;
    std::u16string reached;
};
std::optional<WayOfPath> wayOfPath(const std::u16string& path);
// Deletes the file (a link as the link, read-only cleared as deleteFileClearingReadOnly does) in
// the folder its path reaches, that folder and each between it and the root reached held open
// meanwhile so that none can be renamed, removed or swapped for a link. False with the Windows
// error when it does not go, ERROR_ACCESS_DENIED when its folder lies outside the root or is
// reached through a link below the root's own way as the folders are held.
bool deleteFileInHeldFolders(const std::u16string& path, const std::u16string& root);
// The path without its last component (cut at the last separator, not at one that ends the
// path after a name ending in a blank or dot); empty without one.
std::u16string parentOf(const std::u16string& path);
// Whether the two paths name the same place once made full (compared without regard to case).
bool isSameFolder(const std::u16string& one, const std::u16string& other);
// The folder made full and, when links on its way lead elsewhere, the folder it reaches: the
// two forms in which Windows may write a path into it. Empty for a text that is no full local path.
std::vector<std::u16string> folderForms(const std::u16string& folder);
// Whether the other folder, in either of its forms, is the folder or lies below it: a system
// folder moved elsewhere and reached through a junction at its usual name is still that folder.
bool holdsAnyFormOf(const std::u16string& folder, const std::u16string& other);
// Whether the path, as written or as it reaches, lies below the folder as written or as it
// reaches: an item of the suite is found however Windows reports a path through a junction.
bool liesBelow(const std::u16string& path, const std::u16string& folder);
// The same for a path that may also be the folder itself.
bool liesAtOrBelow(const std::u16string& path, const std::u16string& folder);

// "folder\name".
Q7String joinedPath(const Q7String& folder, const char16_t* name);
// Whether the path names an existing file (not a folder).
bool isExistingFile(const Q7String& path);

// The folder of the running program (its path cut at the last backslash); 0 or the error.
DWORD moduleFolder(LPWSTR buffer, DWORD size);

// The full path of a program of the system folder ("C:\Windows\System32\msiexec.exe"), so
// that no program of that name in the current folder or beside this one runs instead; empty
// when the system folder cannot be had.
std::u16string systemProgramPath(const char16_t* file);

// A work folder in the root of the Windows drive, made the current folder while it lives
// (unless asked not to). Its name is the given name followed by a fresh random part of 16 hex
// digits, and it is created only when nothing is at that path yet, so nobody can prepare it
// beforehand; only the system and the administrators may change it. When it ends, the
// previous current folder comes back and the folder goes with its contents.
class TempFolder {
public:
    explicit TempFolder(const std::u16string& name, bool makeCurrent = true);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Deletes the folder with its contents; the shell's answer (0 when done).
    int remove() const;

    const std::u16string& path() const { return path_; }
    const std::u16string& previousDirectory() const { return previousDirectory_; }
    bool created() const { return created_; }

private:
    std::u16string path_;
    std::u16string previousDirectory_;
    bool created_ = false;
};

}  // namespace Morv
