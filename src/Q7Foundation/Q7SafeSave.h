// Replacing a whole file so that it holds either its previous or its new content, never a mix,
// and never writing through a name someone else put in the folder.
//
// The new content goes to a temporary file beside the target, "<target>.<process id>-<16 hex
// digits>.tmp", the digits drawn at random and the file created exclusively: a name that exists
// (a file, a link, a second name of another file) is never opened, another name is tried. Every
// write is checked, the file is flushed to the disk, closed, and moved over the target. On any
// failure the temporary file is removed, the target is left as it was, and the caller is told.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7SafeSave {
public:
    explicit Q7SafeSave(const Q7String& target);
    // Removes the temporary file of a save that was not committed.
    ~Q7SafeSave();
    Q7SafeSave(const Q7SafeSave&) = delete;
    Q7SafeSave& operator=(const Q7SafeSave&) = delete;

    // Creates the temporary file, first removing this target's temporary files whose process no
    // longer runs. False when no fresh name could be created.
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
    // Flushes and closes the temporary file, so that a writer of several files can have them
    // all complete before it moves the first. False (the save failed) when either fails.
    bool prepare();
    // Prepares (when not yet done) and moves the temporary file over the target. False, the
    // target as it was and the temporary file gone, when this or any earlier step failed.
    bool commit();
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

private:
    bool fail(uint32_t error);
    void closeHandle();

    Q7String m_target;
    Q7String m_temporary;
    void* m_handle = nullptr;
    uint32_t m_error = 0;
    bool m_prepared = false;
};

}  // namespace Morv
