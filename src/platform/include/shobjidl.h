// The shell link object: IShellLinkW with IPersistFile, reading and writing shortcut files in
// the Shell Link binary format.
#pragma once

#include "objbase.h"
#include "wsi/file_api.h"

// Declares the shortcut object and the item-id lists that can name its target. A caller creates
// CLSID_ShellLink, sets or reads the properties through IShellLinkW, and loads or saves the file
// through IPersistFile, obtained from the same object with QueryInterface.
extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkW;

typedef struct _SHITEMID {
    // Counts the whole item including these two bytes, so cb = 20 means 18 bytes of data; the next
    // item starts cb bytes on, and an item with cb = 0 ends the list.
    USHORT cb;
    // Declared with one byte but runs on for cb - 2, so sizeof does not give an item's size.
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

#define SLGP_SHORTPATH 0x1
#define SLGP_UNCPRIORITY 0x2
#define SLGP_RAWPATH 0x4

struct IShellLinkW : public IUnknown {
    STDMETHOD(GetPath)(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD flags) = 0;
    STDMETHOD(GetIDList)(PIDLIST_ABSOLUTE* list) = 0;
    STDMETHOD(SetIDList)(PCIDLIST_ABSOLUTE list) = 0;
    STDMETHOD(GetDescription)(LPWSTR name, int size) = 0;
    STDMETHOD(SetDescription)(LPCWSTR name) = 0;
    STDMETHOD(GetWorkingDirectory)(LPWSTR folder, int size) = 0;
    STDMETHOD(SetWorkingDirectory)(LPCWSTR folder) = 0;
    STDMETHOD(GetArguments)(LPWSTR arguments, int size) = 0;
    STDMETHOD(SetArguments)(LPCWSTR arguments) = 0;
    STDMETHOD(GetHotkey)(WORD* hotkey) = 0;
    STDMETHOD(SetHotkey)(WORD hotkey) = 0;
    STDMETHOD(GetShowCmd)(int* showCommand) = 0;
    STDMETHOD(SetShowCmd)(int showCommand) = 0;
    STDMETHOD(GetIconLocation)(LPWSTR iconPath, int size, int* index) = 0;
    STDMETHOD(SetIconLocation)(LPCWSTR iconPath, int index) = 0;
    STDMETHOD(SetRelativePath)(LPCWSTR path, DWORD reserved) = 0;
    STDMETHOD(Resolve)(HWND window, DWORD flags) = 0;
    STDMETHOD(SetPath)(LPCWSTR file) = 0;

protected:
    ~IShellLinkW() = default;
};
