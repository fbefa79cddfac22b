// Device control of files: what a link holds. Included on its own, as the file-system
// control codes are.
#pragma once

#include "wsi/file_api.h"
#include "wsi/types.h"

// The error of asking a file or folder that is no link what it holds.
#ifndef ERROR_NOT_A_REPARSE_POINT
#define ERROR_NOT_A_REPARSE_POINT 4390L
#endif

// What a link opened as itself (FILE_FLAG_OPEN_REPARSE_POINT) holds, by FSCTL_GET_REPARSE_POINT
// alone: its tag and data as Windows lays them out (the caller's own REPARSE_DATA_BUFFER), a
// junction's names as "\??\C:\..." and "C:\...", a symbolic link's relative target with the
// relative flag (1). ERROR_NOT_A_REPARSE_POINT for anything else; ERROR_INSUFFICIENT_BUFFER
// when the header does not fit, ERROR_MORE_DATA (the header written) when the names do not.
#define FSCTL_GET_REPARSE_POINT 0x000900A8u
#define MAXIMUM_REPARSE_DATA_BUFFER_SIZE (16 * 1024)
BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                     LPDWORD bytesReturned, LPOVERLAPPED overlapped);
