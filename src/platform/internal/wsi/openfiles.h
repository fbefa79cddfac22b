// The sharing rules of Windows opens, for every process of the machine: each open holds
// locks that say what it does and what it refuses to share, on bytes far beyond any data
// of the file (open-file-description locks, which go with the descriptor, also when a
// process dies).
#pragma once

#include <string>

#include "wsi/machine.h"
#include "wsi/types.h"

// UnlockFileEx's answer for a range that is not locked as asked. Kept here rather than in
// winerror.h, whose every change recompiles the whole system, until that header is next changed.
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

namespace wsi {

// Takes the sharing locks of an open on its descriptor (which must be open for reading):
// 0, or ERROR_SHARING_VIOLATION and no locks when an open of the same file, in this
// process or another, conflicts with the access asked or refuses to share it. created: the
// descriptor made the file (O_EXCL) inside the ShareGuard held now, so no other open of it can
// hold anything yet and there is nothing to check.
DWORD shareOpen(int fd, DWORD access, DWORD share, bool created = false);

// Whether an open of the access and sharing has anything to check or hold: it does what another
// open may refuse to share, or refuses to share something. One that has neither (no read, write
// or delete access, everything shared) needs no ShareGuard.
bool sharingMatters(DWORD access, DWORD share);

// ERROR_SHARING_VIOLATION when an open of the file refuses to share the access (DELETE for
// deleting and renaming, GENERIC_READ and GENERIC_WRITE for copying); 0 otherwise, also
// when the file cannot be looked at.
DWORD sharingRefuses(const std::string& hostPath, DWORD access);
// The same for a descriptor open for reading on the file.
DWORD sharingRefuses(int fd, DWORD access);

// Held around a check and the open or deletion that follows it, so that two processes (or two
// threads) do not both pass the check.
class ShareGuard {
public:
    ShareGuard();
    ~ShareGuard();
    ShareGuard(const ShareGuard&) = delete;
    ShareGuard& operator=(const ShareGuard&) = delete;

private:
    int fd_;
};

// Windows error code for a host errno.
DWORD errorFromErrno(int error, const std::string& hostPath = {});

bool isReadOnly(const std::string& hostPath);

}  // namespace wsi
