// Free helpers over the Windows file system. None throws: failure is a false or 0 result.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

bool copyFile(const Q7String& destination, const Q7String& source, bool overwrite);
// Moves or renames, copying across volumes, on the disk before it returns; an existing
// destination is replaced only when asked.
bool moveFile(const Q7String& destination, const Q7String& source, bool replace);
bool deleteFile(const Q7String& path);
bool pathExists(const Q7String& path);
bool createDirectoryTree(const Q7String& path);
// Deletes the folder with everything in it, stopping at the first entry that cannot go (false,
// with the Windows error of that entry). Links are removed as links, never followed: a folder
// that is itself a link loses only the link. A tree deeper than MAX_PATH is reached too. With
// clearReadOnly, a read-only file or folder of the tree (never a link) loses that attribute
// before it is deleted, as a whole removal of one's own folder does; a read-only file that has
// other names too stays as it is (its attribute is theirs too), which ends the deletion there.
bool deleteDirectoryTree(const Q7String& folder, bool clearReadOnly = false);
// Deletes one file (a link as the link) as deleteDirectoryTree with clearReadOnly deletes the
// files of a tree: read-only cleared first, but never on a file that has other names.
bool deleteFileClearingReadOnly(const Q7String& path);
// The "\\?\" form of a full local path ("X:\..."), which Windows takes beyond MAX_PATH;
// any other path as given.
std::u16string longPathForm(const std::u16string& path);
// The path as the file functions take it: in the "\\?\" form when it is too long for the plain
// one (MAX_PATH characters or more, as given or as the full path a name from the current folder
// makes), else as given. Whatever a saver can write, a reader opens by this.
std::u16string fileApiPath(const Q7String& path);
// Whether the open file is a plain file whose only name this is: no folder, no link (no reparse
// point) and no second name. What is written or read by a name others can also make is taken
// only when it is. A handle whose information cannot be read is not. Takes no memory, so that
// the crash path may ask it.
bool isPlainFileOfOneName(void* handle);
int32_t listFiles(const Q7String& folder, const Q7String& extension, std::vector<Q7String>* list);
// The executable's full path; the argument does not change the result.
Q7String modulePath(bool realPath = false);
uint32_t tickDifference(uint32_t start, uint32_t now);

}  // namespace Morv
