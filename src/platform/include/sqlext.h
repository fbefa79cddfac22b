// ODBC: the driver manager's interface (sql.h, sqltypes.h, sqlucode.h and sqlext.h) over the
// Windows types of windows.h. The driver manager is the host's unixODBC, whose headers define
// HWND, WCHAR, HINSTANCE, ULONG and their kin on their own unless told that the Windows types
// are already there; this header tells them so and supplies the few names that unixODBC then
// expects from windows.h. SQLWCHAR is therefore WCHAR (char16_t, two bytes), as on Windows and
// as the driver manager's wide functions take it.
#pragma once

#include <cstdint>

#include <windows.h>

#ifndef ALREADY_HAVE_WINDOWS_TYPE
#define ALREADY_HAVE_WINDOWS_TYPE 1
#endif
#ifndef SQL_API
#define SQL_API
#endif
#ifndef FAR
#define FAR
#endif

// The ODBC names Windows declares beside its own types.
typedef unsigned char UCHAR;
typedef signed char SCHAR;
typedef SCHAR SQLSCHAR;
typedef int32_t SDWORD;
typedef uint32_t UDWORD;
typedef int16_t SWORD;
typedef uint16_t UWORD;
typedef int32_t SLONG;
typedef int16_t SSHORT;
typedef double SDOUBLE;
typedef double LDOUBLE;
typedef float SFLOAT;
typedef void* PTR;
typedef int16_t RETCODE;
typedef HWND SQLHWND;

#include_next <sqlext.h>

static_assert(sizeof(SQLWCHAR) == 2, "ODBC wide text is UTF-16");
