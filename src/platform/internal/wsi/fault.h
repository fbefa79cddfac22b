// What a dump writer calls while a fault's filters run inside the signal handler: the thread
// may hold any lock (the allocator's among them), so these forms neither allocate nor lock.
// Everything they need is prepared by the guarded call beforehand.
#pragma once

#include "wsi/types.h"

struct _SYSTEMTIME;
struct stat;

namespace wsi {

// True on a thread while its fault filters run.
bool inFaultFilter();

// Prepares the forms below for the calling thread (the machine's program folder, the clock);
// the guarded call does it before its body runs.
void prepareFaultForms();

// CreateFileW of a file in the program's folder (where dumps go), created afresh. Its bytes
// go to a file of another name first; closing it gives it its own name when something was
// written, and removes it otherwise, so that an empty file never appears under the name.
// With FILE_APPEND_DATA and OPEN_ALWAYS, in the program's folder or one prepared with
// prepareFaultFolder, the file itself is opened for appending, created when missing.
// FILE_FLAG_OPEN_REPARSE_POINT opens a link at such a name as itself.
// Null for a file elsewhere, which takes the ordinary way.
HANDLE faultCreateFile(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes);
bool isFaultFile(HANDLE handle);
// The host's look at the open file, and a link's attributes when it is the link itself (else 0).
bool faultFileStat(HANDLE handle, struct stat& st, DWORD& linkAttributes);
BOOL faultWriteFile(HANDLE handle, const void* buffer, DWORD size, LPDWORD written);
BOOL faultCloseFile(HANDLE handle);
int faultFileDescriptor(HANDLE handle);
// The local time from the clock read when the thread last prepared, plus the time since.
void faultLocalTime(_SYSTEMTIME* time);
// The program's path as UTF-8, as prepared.
const char* faultProgramPath();

}  // namespace wsi
