// The files that install steps unpacked themselves (not through an installer package) are
// recorded in "AdditionalFileList" in the install folder; after an uninstall with dialogs the
// list is read back and every file on it deleted, then the list itself.
//
// The list is outside input: only a file that lies below the install root, with every link on
// its way followed, is deleted. An entry that is not a full local path, that climbs with "..",
// that names no place below the install root or that leads out of it through a link is refused
// with a log line. Folders on the list (the extraction records those it made) stay.
#pragma once

#include <cstdint>
#include <set>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class AdditionalFileManager : public Singleton<AdditionalFileManager> {
public:
    AdditionalFileManager() = default;
    ~AdditionalFileManager() override = default;

    // The install root, and the list file "<install folder>\AdditionalFileList".
    void setPaths(const Q7String& root, const Q7String& installFolder);
    // Collects paths on the install side.
    void addPaths(const std::set<Q7String>& added);
    // Reads the list file, deletes the files it lists (last path first, read-only ones too) and
    // then the list file. A file that stays keeps its entry: the list is written again with
    // those entries alone. A missing list does nothing; a list that is no readable archive is
    // logged and left in place, nothing deleted.
    void removeFiles();
    // Logs each file the list names that the removal was to delete and is still there as
    // remaining (which makes the run incomplete): the list, and the suite's keys with it, stay
    // for the next run.
    void checkFilesLeft();

    // Replaces the set with the text list at the key of the archive's current group.
    static void readPathSet(uint8_t key, Q7Archive* archive, std::set<Q7String>& out);
    // Why the entry must not be deleted, judged on its text, or an empty text when it names a
    // place below the install root (where its links lead is judged on deletion).
    static Q7String refusalReason(const Q7String& path, const Q7String& installRoot);

    std::set<Q7String> paths;
    Q7String rootPath;
    Q7String listFilePath;

private:
    // The entries of the list; false when there is none or it cannot be read (logged once).
    bool readList(std::set<Q7String>& listed);
    // Whether the entry names a file of the suite that the removal deletes: not refused (a
    // refusal logged when asked), there, no folder, reaching below the root.
    bool isSuiteFileToDelete(const Q7String& path, bool logRefusal) const;
    // Writes the list anew with the entries alone (a whole-file save); false with the error.
    bool writeList(const std::set<Q7String>& entries) const;

    bool m_removalTried = false;
    bool m_unreadableLogged = false;
};

}  // namespace Morv
