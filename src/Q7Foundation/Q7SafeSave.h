// Replacing a whole file so that it holds either its previous or its new content, never a mix,
// and never writing through a name someone else put in the folder.
//
// The new content goes to a temporary file beside the target, "<target>.<process id>-<16 hex
// digits>.tmp", the digits drawn at random and the file created exclusively: a name that exists
// (a file, a link, a second name of another file) is never opened, another name is tried. Every
// write is checked, the file is flushed to the disk, closed, given the target's attributes
// (hidden, system) and access list, and moved over the target. On any failure the temporary
// file is removed, the target is left as it was, and the caller is told.
//
// Savers of one file take turns: a save holds the file's save lock (Q7SaveLock) from its start
// to its end, in every thread and process of the machine.
//
// A path too long for the plain form (MAX_PATH characters or more, as the temporary name easily
// makes it) is used in the "\\?\" form, so that whatever can be written directly can be saved.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The turn of one saver of a file among every thread and process of the machine, held for the
// whole save. It is a mutex named by the identity of the file's folder and the file's last name as
// Windows compares names (its case folded, a plain name's ending blanks and dots dropped, a short
// name taken long), so that no name in the folder (which backup and indexing programs open) can
// hold, fail, stall or split it, and every spelling of the file reaches the same turn. The folder
// is held open while the turn is, so that it is not moved aside or replaced under the saver.
// Savers holding the administrators' group take it in a private namespace that only such
// processes can make or open, with a list for the system and the administrators alone: no other
// program can plant, hold or lock out the name, whatever the folder's list. Other savers take it
// in the machine's namespace; where a signed-in user's program may change the folder, the
// administrators' savers take that name as well, so that the two never save at once (whoever may
// change the folder gains nothing by stalling its turn). A second saver on the thread that holds
// a file's turn is kept out; a turn whose holder ended is had. Every wait is bounded.
class Q7SaveLock {
public:
    // How long acquire waits for the saver before it, by default.
    static constexpr uint32_t defaultWaitMs = 30000;

    explicit Q7SaveLock(const Q7String& target);
    ~Q7SaveLock();
    Q7SaveLock(const Q7SaveLock&) = delete;
    Q7SaveLock& operator=(const Q7SaveLock&) = delete;

    // Waits up to waitMs for the turn; false, with the Windows error, when it was not had
    // (ERROR_LOCK_VIOLATION when another saver kept it all that time, ERROR_PATH_NOT_FOUND when
    // the folder cannot be reached).
    bool acquire(uint32_t waitMs = defaultWaitMs);
    // Gives the turn back; only the thread that took it can. False (reported to the assertion
    // handler, the error kept) when another thread tries: the turn then stays taken until its
    // own thread gives it back, failing later savers after their wait rather than letting two in.
    bool release();
    bool isHeld() const { return m_handle != nullptr; }
    uint32_t lastError() const { return m_error; }
    // The name of the target's turn where every saver of its folder meets (the machine's, with
    // "Global\" first, where ordinary programs may save there; else the administrators'
    // namespace's alias first for a saver holding their group); false, with the Windows error,
    // when its folder cannot be reached or the namespace cannot be had.
    static bool nameOf(const Q7String& target, std::u16string& name, uint32_t& error);

private:
    Q7String m_target;
    std::u16string m_key;       // the turn's name without its namespace
    void* m_handle = nullptr;   // the first mutex, in the administrators' namespace or the machine's
    void* m_second = nullptr;   // the machine's too, where signed-in users may change the folder
    void* m_folder = nullptr;   // the folder, held open while the turn is
    uint64_t m_taker = 0;       // the mark of the thread that took the turn
    uint32_t m_error = 0;
};

class Q7SafeSave {
public:
    // A file's identity on its volume, as an open of it tells it: the volume's serial number and
    // the file's 128-bit id; all ones while unknown.
    struct FileIdentity {
        uint64_t volume = UINT64_MAX;
        uint64_t id[2] = {UINT64_MAX, UINT64_MAX};
        bool operator==(const FileIdentity& other) const {
            return volume == other.volume && id[0] == other.id[0] && id[1] == other.id[1];
        }
    };

    // With lockTarget the save takes the target's save lock at begin and keeps it until it is
    // committed or given up; a writer of several files that holds a Q7SaveLock of its own for
    // all of them saves each without.
    explicit Q7SafeSave(const Q7String& target, bool lockTarget = true);
    // Removes the temporary file of a save that was not committed.
    ~Q7SafeSave();
    Q7SafeSave(const Q7SafeSave&) = delete;
    Q7SafeSave& operator=(const Q7SafeSave&) = delete;

    // Takes the save lock (when asked), then creates the temporary file, first removing this
    // target's temporary files whose process no longer runs. False when the lock was not had or
    // no fresh name could be created.
    bool begin();
    // Appends the bytes; false when any of them cannot be written. A failed write fails the
    // whole save: later writes and commit then fail too.
    bool write(const void* data, uint32_t size);
    // Writes again from the start of the temporary file (for a writer that rewrites what it
    // wrote, never shorter).
    bool rewind();
    // Appends what the target holds now (nothing when it does not exist). A target that is a
    // link, a folder or a file with a second name is not taken for ours: false.
    bool copyTarget();
    // Appends at most limit bytes of what a reader of the target reads there now (nothing when
    // it does not exist), through a link or a second name too, since it only reads: for a small
    // companion whose previous bytes must be able to come back.
    bool copyTargetHead(uint32_t limit);
    // Flushes and closes the temporary file, so that a writer of several files can have them
    // all complete before it moves the first. False (the save failed) when either fails.
    bool prepare();
    // Prepares (when not yet done), gives the temporary file the target's attributes and
    // access list, and moves it over the target. False, the target as it was and the temporary
    // file gone, when this or any earlier step failed; with keepOnFailure a prepared temporary
    // file that could not be moved stays where it is (the only copy of a previous content,
    // which the next open and save find). A move that took place but failed at its flush is a
    // save: the target holds the new content.
    bool commit(bool keepOnFailure = false);
    // Gives the save up: the temporary file goes, the target stays.
    void discard();

    bool isOpen() const { return m_handle != nullptr; }
    bool failed() const { return m_error != 0; }
    // The Windows error of the step that failed, 0 while none has.
    uint32_t lastError() const { return m_error; }
    const Q7String& target() const { return m_target; }
    // The temporary file's path while the save is open, else empty.
    const Q7String& temporaryPath() const { return m_temporary; }

    // One save of the bytes as the whole file; the Windows error of a failure goes to error
    // when given.
    static bool saveFile(const Q7String& target, const void* data, uint32_t size, uint32_t* error = nullptr);
    // Whether the name is one of this target's temporary names (by its form alone), and the
    // process id it holds.
    static bool isTemporaryName(const Q7String& target, const Q7String& path, uint32_t* processId = nullptr);
    // The paths of the target's temporary files in its folder; with staleOnly, only those whose
    // process no longer runs.
    static std::vector<Q7String> temporaries(const Q7String& target, bool staleOnly);
    // Removes the temporary files of the target left by processes that no longer run.
    static void removeStaleTemporaries(const Q7String& target);
    // The path as the file functions take it: in the "\\?\" form when it is too long for the
    // plain one.
    static std::u16string apiPath(const Q7String& path);

private:
    bool fail(uint32_t error);
    void closeHandle();
    bool copyFrom(void* source, uint64_t limit);
    // The target's attributes and access list on the prepared temporary file.
    bool carryProperties();

    Q7String m_target;
    Q7SaveLock m_lock;
    bool m_lockTarget;
    Q7String m_temporary;
    // The temporary file's identity, by which a move is known to have taken place.
    FileIdentity m_identity;
    void* m_handle = nullptr;
    uint32_t m_error = 0;
    bool m_prepared = false;
};

}  // namespace Morv
