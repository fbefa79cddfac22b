// The files this process holds open, with their access and share modes, so that opens and
// deletions that Windows refuses are refused here too.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "wsi/types.h"

namespace wsi {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};
bool identityOf(const std::string& hostPath, FileIdentity& id);
bool identityOf(int fd, FileIdentity& id);

// Records an open; ERROR_SHARING_VIOLATION (and no record) when the access or the sharing
// conflicts with an open already recorded. Returns 0 and the token on success.
DWORD registerOpen(const FileIdentity& id, DWORD access, DWORD share, uint64_t& token);
void unregisterOpen(uint64_t token);
// The error a deletion or rename of the file meets: 0, or ERROR_SHARING_VIOLATION when an
// open of it does not share deletion.
DWORD deleteBlockedBy(const FileIdentity& id);

// Windows error code for a host errno.
DWORD errorFromErrno(int error, const std::string& hostPath = {});

bool isReadOnly(const std::string& hostPath);

}  // namespace wsi
