// Calls on files that the test kit makes fail, so that a test reaches a failure the host cannot
// be brought to on demand (a flush refused by the disk, a write refused to one file among
// several). Nothing is refused unless a test asked.
#pragma once

#include <string>

#include "wsi/types.h"

namespace wsi {

enum class FileCall { write, flush };

// From now on the call fails with the error on every file whose last name matches the pattern
// (shell wildcards, as fnmatch takes them).
void refuseFileCall(FileCall call, const std::string& namePattern, DWORD error);
void clearRefusedFileCalls();
// The error a refusal gives the call on the open file, 0 when none applies.
DWORD refusedFileCall(FileCall call, int fd);

}  // namespace wsi
