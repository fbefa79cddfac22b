// The C run time's files with Windows behaviour: descriptors opened with share modes, and
// stdio streams whose text mode writes CR LF and reads it back as LF.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "wsi/types.h"

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000
#define _O_NOINHERIT 0x0080
#define _O_SEQUENTIAL 0x0020
#define _O_RANDOM 0x0010
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFREG 0x8000

typedef int errno_t;

// Descriptors are host descriptors; an open made with a share flag refuses later opens and
// deletions as Windows does (_SH_DENYNO still refuses deletion). A file created without
// _S_IWRITE is read-only. Text mode is not translated on descriptors.
errno_t _wsopen_s(int* fd, const WCHAR* fileName, int openFlag, int shareFlag, int permission);
int _wopen(const WCHAR* fileName, int openFlag, int permission = _S_IREAD | _S_IWRITE);
int _read(int fd, void* buffer, unsigned int count);
int _write(int fd, const void* buffer, unsigned int count);
int64_t _lseeki64(int fd, int64_t offset, int origin);
int64_t _telli64(int fd);
// The file's length in bytes, the position left as it is; -1 on an error.
int64_t _filelengthi64(int fd);
errno_t _chsize_s(int fd, int64_t size);
int _close(int fd);
int _commit(int fd);
// A descriptor over an open file's handle, which it takes over: closing the descriptor closes
// the file. Flags: _O_APPEND (every write goes to the end); others are ignored. -1 for a
// handle that is no open file.
int _open_osfhandle(intptr_t osfhandle, int flags);

// Streams. Mode letters as on Windows: "r", "w", "a", "+", "b" binary, "t" text (the
// default). Opened with read and write sharing, not delete sharing.
FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode);
errno_t _wfopen_s(FILE** stream, const WCHAR* fileName, const WCHAR* mode);
FILE* _wfsopen(const WCHAR* fileName, const WCHAR* mode, int shareFlag);
int _wremove(const WCHAR* fileName);
int _wrename(const WCHAR* oldName, const WCHAR* newName);
int _wunlink(const WCHAR* fileName);
int _wmkdir(const WCHAR* folder);
int _wrmdir(const WCHAR* folder);
int _wchdir(const WCHAR* folder);

// _wstat: the time members are the host's (st_mtime and the others work as usual).
struct _stat64 {
    uint32_t st_dev;
    uint64_t st_ino;
    uint16_t st_mode;
    int16_t st_nlink;
    int16_t st_uid;
    int16_t st_gid;
    uint32_t st_rdev;
    int64_t st_size;
    struct timespec st_atim;
    struct timespec st_mtim;
    struct timespec st_ctim;
};
struct _stat : _stat64 {};
int _wstat(const WCHAR* path, struct _stat* buffer);
int _wstat64(const WCHAR* path, struct _stat64* buffer);
