// Special folders of the machine and item-id lists of paths.
#pragma once

#include "objbase.h"
#include "shobjidl.h"

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_STARTUP 0x0007
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_STARTUP 0x0018
#define CSIDL_APPDATA 0x001A
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_PROGRAM_FILESX86 0x002A
#define CSIDL_PROGRAM_FILES_COMMON 0x002B
#define CSIDL_PROGRAM_FILES_COMMONX86 0x002C

// The folders follow the machine's user profile (machine.ini [user] profile): the user's
// Start menu below it, the common one below C:\ProgramData.
HRESULT SHGetSpecialFolderLocation(HWND window, int folder, PIDLIST_ABSOLUTE* list);
// TRUE when the list names a file-system path, copied into a MAX_PATH buffer.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
HRESULT SHGetMalloc(IMalloc** allocator);
void ILFree(PIDLIST_ABSOLUTE list);
