// Windows Installer over the machine's product records: packages are description files of
// the simulated machine (what a product installs: files, registry values, services, firewall
// rules); installing, repairing and removing act on the machine and register the product.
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
#ifndef ERROR_INSTALL_USEREXIT
#define ERROR_INSTALL_USEREXIT 1602L
#endif
#ifndef ERROR_INSTALL_ALREADY_RUNNING
#define ERROR_INSTALL_ALREADY_RUNNING 1618L
#endif
#ifndef ERROR_INSTALL_PACKAGE_OPEN_FAILED
#define ERROR_INSTALL_PACKAGE_OPEN_FAILED 1619L
#endif
#ifndef ERROR_INSTALL_PACKAGE_INVALID
#define ERROR_INSTALL_PACKAGE_INVALID 1620L
#endif
#ifndef ERROR_INSTALL_PACKAGE_REJECTED
#define ERROR_INSTALL_PACKAGE_REJECTED 1625L
#endif
#ifndef ERROR_PRODUCT_VERSION
#define ERROR_PRODUCT_VERSION 1638L
#endif
#ifndef ERROR_INVALID_COMMAND_LINE
#define ERROR_INVALID_COMMAND_LINE 1639L
#endif

// Message kinds (the high byte of a message type) and the log and filter bits of each kind
// (1 << kind).
#define INSTALLMESSAGE_FATALEXIT 0x00000000L
#define INSTALLMESSAGE_ERROR 0x01000000L
#define INSTALLMESSAGE_WARNING 0x02000000L
#define INSTALLMESSAGE_USER 0x03000000L
#define INSTALLMESSAGE_INFO 0x04000000L
#define INSTALLMESSAGE_FILESINUSE 0x05000000L
#define INSTALLMESSAGE_RESOLVESOURCE 0x06000000L
#define INSTALLMESSAGE_OUTOFDISKSPACE 0x07000000L
#define INSTALLMESSAGE_ACTIONSTART 0x08000000L
#define INSTALLMESSAGE_ACTIONDATA 0x09000000L
#define INSTALLMESSAGE_PROGRESS 0x0A000000L
#define INSTALLMESSAGE_COMMONDATA 0x0B000000L
#define INSTALLMESSAGE_INITIALIZE 0x0C000000L
#define INSTALLMESSAGE_TERMINATE 0x0D000000L
#define INSTALLMESSAGE_SHOWDIALOG 0x0E000000L
#define INSTALLLOGMODE_FATALEXIT 0x00001
#define INSTALLLOGMODE_ERROR 0x00002
#define INSTALLLOGMODE_WARNING 0x00004
#define INSTALLLOGMODE_USER 0x00008
#define INSTALLLOGMODE_INFO 0x00010
#define INSTALLLOGMODE_ACTIONSTART 0x00100
#define INSTALLLOGMODE_ACTIONDATA 0x00200
#define INSTALLLOGMODE_PROGRESS 0x00400
#define INSTALLLOGMODE_COMMONDATA 0x00800
#define INSTALLLOGATTRIBUTES_APPEND 0x1
#define REINSTALLMODE_REPAIR 0x001
#define REINSTALLMODE_FILEMISSING 0x002
#define REINSTALLMODE_FILEOLDERVERSION 0x004
#define REINSTALLMODE_FILEEQUALVERSION 0x008
#define REINSTALLMODE_FILEEXACT 0x010
#define REINSTALLMODE_FILEVERIFY 0x020
#define REINSTALLMODE_FILEREPLACE 0x040
#define REINSTALLMODE_MACHINEDATA 0x080
#define REINSTALLMODE_USERDATA 0x100
#define REINSTALLMODE_SHORTCUT 0x200
#define REINSTALLMODE_PACKAGE 0x400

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

// Process-wide: the UI level, the external handler with the kinds it takes (filter bits), and
// the log that later installs write (mode bits of the kinds logged).
INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window);
INSTALLUI_HANDLERW MsiSetExternalUIW(INSTALLUI_HANDLERW handler, DWORD messageFilter, LPVOID context);
UINT MsiEnableLogW(DWORD logMode, LPCWSTR logFile, DWORD logAttributes);
UINT MsiInstallProductW(LPCWSTR packagePath, LPCWSTR commandLine);
// Whether the file is an installation package: 0, ERROR_INSTALL_PACKAGE_OPEN_FAILED when it
// cannot be opened, ERROR_INSTALL_PACKAGE_INVALID when it is not a valid package.
UINT MsiVerifyPackageW(LPCWSTR packagePath);
UINT MsiReinstallProductW(LPCWSTR product, DWORD reinstallMode);
UINT MsiConfigureProductExW(LPCWSTR product, int installLevel, INSTALLSTATE installState,
                            LPCWSTR commandLine);
