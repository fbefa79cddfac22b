// The C run time's wide printf family (the run time's own wide stdio header, which windows.h
// programs get through <stdio.h> and <wchar.h> on Windows) with the Windows conversion letters: in a wide format
// "%s" and "%c" take wide (UTF-16) data and "%S" and "%C" narrow data; "%hs"/"%hc" are always
// narrow and "%ls"/"%lc"/"%ws"/"%wc" always wide; "l" is 32 bits as on Windows, "ll" and "I64"
// 64 bits, "I32" 32 bits, and "I", "z", "t" the width of a pointer.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "wsi/types.h"

// Writes at most count units. Returns the number of units written when the output fits
// (terminated when there is room for the terminator), or -1 when it was cut; a cut result
// is not terminated, as on Windows.
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// The number of units the formatted text needs, without the terminator.
int _vscwprintf(const WCHAR* format, va_list args);
int _scwprintf(const WCHAR* format, ...);
// Always terminates; -1 when the text did not fit.
int vswprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int swprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, ...);

size_t wcslen(const WCHAR* text);
