// Windows Installer over the machine's product records. Only the uninstall side works; the
// install-side functions answer ERROR_CALL_NOT_IMPLEMENTED.
#pragma once

#include "wsi/process_api.h"
#include "wsi/types.h"

#ifndef ERROR_UNKNOWN_PRODUCT
#define ERROR_UNKNOWN_PRODUCT 1605L
#endif
#ifndef ERROR_INSTALL_FAILURE
#define ERROR_INSTALL_FAILURE 1603L
#endif
#ifndef ERROR_SUCCESS_REBOOT_REQUIRED
#define ERROR_SUCCESS_REBOOT_REQUIRED 3010L
#endif
#ifndef ERROR_BAD_CONFIGURATION
#define ERROR_BAD_CONFIGURATION 1610L
#endif

// Related products of an upgrade code, in the order they were installed. productBuffer
// takes 39 characters (a GUID in braces and the terminator).
UINT MsiEnumRelatedProductsW(LPCWSTR upgradeCode, DWORD reserved, DWORD productIndex,
                             LPWSTR productBuffer);

typedef enum tagINSTALLUILEVEL {
    INSTALLUILEVEL_NOCHANGE = 0,
    INSTALLUILEVEL_DEFAULT = 1,
    INSTALLUILEVEL_NONE = 2,
    INSTALLUILEVEL_BASIC = 3,
    INSTALLUILEVEL_REDUCED = 4,
    INSTALLUILEVEL_FULL = 5
} INSTALLUILEVEL;
typedef enum tagINSTALLSTATE { INSTALLSTATE_ABSENT = 2, INSTALLSTATE_DEFAULT = 5 } INSTALLSTATE;
#define INSTALLLEVEL_DEFAULT 0
#define INSTALLLEVEL_MAXIMUM 0xFFFF
typedef int (*INSTALLUI_HANDLERW)(LPVOID context, UINT messageType, LPCWSTR message);

INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window);
INSTALLUI_HANDLERW MsiSetExternalUIW(INSTALLUI_HANDLERW handler, DWORD messageFilter, LPVOID context);
UINT MsiEnableLogW(DWORD logMode, LPCWSTR logFile, DWORD logAttributes);
UINT MsiInstallProductW(LPCWSTR packagePath, LPCWSTR commandLine);
UINT MsiReinstallProductW(LPCWSTR product, DWORD reinstallMode);
UINT MsiConfigureProductExW(LPCWSTR product, int installLevel, INSTALLSTATE installState,
                            LPCWSTR commandLine);
