// The UI kit's skin framework, as far as the system uses it: the kit's global services, and
// the skin manager that loads a skin (an INI text and the images it names, from a module's
// resources), keeps module exclusions, cached system metrics, the skin's metrics and fonts,
// and the list of windows it skins. Drawing itself is not reproduced.
//
// Test hooks in machine.ini, section [uikit]: loadFails=1 makes every load fail;
// loadDelayMs=<n> and unloadDelayMs=<n> make a load or an unload take n virtual milliseconds.
// Every load and unload is recorded in ui/skin.ini of the machine.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

// Starts the kit's services (and GDI+ with them); stopping shuts GDI+ down again.
BOOL XTPGlobalServicesStart(DWORD flags);
void XTPGlobalServicesStop();

#define xtpSkinApplyFrame 0x0001
#define xtpSkinApplyColors 0x0002
#define xtpSkinApplyMetrics 0x0004
#define xtpSkinApplyMenus 0x0008

class CXTPSkinManagerMetrics {
public:
    int m_cyCaption = 0;
    int m_cyOsCaption = 0;
    int m_cySmallCaption = 0;
    int m_cyOsSmallCaption = 0;
    int m_nBorderSize = 0;
    int m_cxBorder = 0;
    int m_cyBorder = 0;
    int m_cxEdge = 0;
    int m_cyEdge = 0;
    int m_cxHScroll = 0;
    int m_cyHScroll = 0;
    int m_cxVScroll = 0;
    int m_cyVScroll = 0;
    int m_nScrollBarSize = 0;
    LOGFONTW m_lfCaption{};
    LOGFONTW m_lfSmallCaption{};
    LOGFONTW m_lfMenu{};
};

struct XTPCachedSystemMetrics {
    int cyBorder = 0;
    int cyCaption = 0;
    int cyFrame = 0;
    SIZE smallIcon{};
    SIZE icon{};
};

class CXTPSkinManager {
public:
    void SetApplyOptions(DWORD options) { applyOptions_ = options; }
    DWORD GetApplyOptions() const { return applyOptions_; }
    void SetCachedSystemMetrics(const XTPCachedSystemMetrics& metrics) { cached_ = metrics; }
    const XTPCachedSystemMetrics& GetCachedSystemMetrics() const { return cached_; }
    // Keeps a module (a file name, or a pattern with "*") out of the skin's hooks.
    void ExcludeModule(LPCWSTR module);
    const std::vector<std::u16string>& GetExcludedModules() const { return excluded_; }
    // The option word the program clears before each load.
    DWORD m_dwSkinFlags = 0x0001;

    // Loads the skin named by the INI from the module at resourcePath (the TEXTFILE resource
    // named after the INI file in capitals with "." as "_"); empty arguments unload the
    // current skin. Non-zero when a skin was loaded.
    BOOL LoadSkin(LPCWSTR resourcePath, LPCWSTR iniName);
    BOOL IsSkinLoaded() const { return loaded_; }
    // The INI of the loaded skin: sections and keys.
    std::u16string GetIniValue(LPCWSTR section, LPCWSTR key) const;
    CXTPSkinManagerMetrics* GetMetrics() { return loaded_ ? &metrics_ : nullptr; }

    // The windows the skin applies to: every window of the process while a skin is loaded,
    // except those removed.
    std::vector<HWND> GetSkinnedWindows() const;
    void RemoveSkinnedWindow(HWND window);

    // Writes the manager's state to ui/skin.ini.
    void Record(const char* event) const;

private:
    DWORD applyOptions_ = 0;
    XTPCachedSystemMetrics cached_;
    std::vector<std::u16string> excluded_;
    bool loaded_ = false;
    std::u16string iniName_;
    std::vector<std::pair<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>>> ini_;
    int images_ = 0;
    int missingImages_ = 0;
    CXTPSkinManagerMetrics metrics_;
    std::vector<HWND> removed_;
};

CXTPSkinManager* XTPSkinManager();
