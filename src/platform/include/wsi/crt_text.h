// The C run time's text functions with Windows behaviour over UTF-16.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "wsi/types.h"

// wcsftime with the Windows letters: "%#" removes leading zeros ("%#d" is "5" on the 5th).
// The "C" locale's names. 0 when the result does not fit.
size_t wcsftime(WCHAR* buffer, size_t size, const WCHAR* format, const struct tm* time);
// Numbers: long and unsigned long are 32 bits, as on Windows (ERANGE and the limit on
// overflow).
LONG wcstol(const WCHAR* text, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* text, WCHAR** end, int base);
int64_t _wcstoi64(const WCHAR* text, WCHAR** end, int base);
int _wtoi(const WCHAR* text);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
int wcscmp(const WCHAR* a, const WCHAR* b);

// The run time's "C" locale as a handle (_create_locale(LC_ALL, "C")).
typedef struct __crt_locale_pointers* _locale_t;
_locale_t _create_locale(int category, const char* locale);
void _free_locale(_locale_t locale);
int rand_s(unsigned int* value);

