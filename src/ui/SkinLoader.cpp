/*
 * Runs the UI kit's skin load or unload on the calling thread while an optional second thread
 * counts the time and ends the process if the kit does not return. loadSkin picks the limit,
 * starts the watchdog, lets loadSkinImpl do the work and takes the watchdog down before it hands
 * out the result. loadSkinImpl prepares metrics and module exclusions before the kit's load and
 * sets fonts and sizes only after a successful one. The outcome of a load with skin data is also
 * stored in UiEnvironment.
 */
#include "ui/SkinLoader.h"

#include <memory>

#include "Q7Foundation/Q7FileSystem.h"
#include "ui/StringTable.h"
#include "ui/gr1/environ.h"
#include "ui/gr1/font_faces.h"
#include "ui/gr1/win32.h"

namespace Morv::SkinLoaderFn {

ProcessTerminator::ProcessTerminator(uint32_t timeoutMs) : Q7Looper(u"ProcessTerminator"), m_timeout(timeoutMs) {}

ProcessTerminator::~ProcessTerminator() = default;

void ProcessTerminator::didStart() { m_startTick.store(GetTickCount()); }

void ProcessTerminator::loopOnce() {
    // A hung kit cannot be unwound: end the process at once, without the exit work.
    if (tickDifference(m_startTick.load(), GetTickCount()) >= m_timeout)
        TerminateProcess(GetCurrentProcess(), watchdogExitCode);
    Q7Thread::sleep(checkIntervalMs);
}

const std::array<const char16_t*, excludedModuleCount>& excludedModules() {
    // The array's size comes from excludedModuleCount. Removing an entry without lowering the
    // count leaves a null pointer at the end, which loadSkinImpl would pass to the kit; one entry
    // too many does not compile.
    static const std::array<const char16_t*, excludedModuleCount> modules = {
        u"AUDIOSES.dll", u"BCRYPT.dll", u"CRYPT32.dll", u"CRYPTBASE.dll", u"CRYPTNET.dll", u"CRYPTSP.dll",
        u"CRYPTUI.dll", u"DBGHELP.dll", u"DDRAW.dll", u"DNSAPI.dll", u"DSOUND.dll", u"DWMAPI.dll",
        u"DXCore.dll", u"DXGI.dll", u"DXVA2.dll", u"GLU32.dll", u"IPHLPAPI.dll", u"MCIWAVE.dll",
        u"MMDEVAPI.dll", u"MSWSOCK.dll", u"NCRYPT.dll", u"NETAPI32.dll", u"NETUTILS.dll", u"PSAPI.dll",
        u"RPCRT4.dll", u"RPCRTREMOTE.dll", u"SETUPAPI.dll", u"URLMON.dll", u"WEBIO.dll", u"WINHTTP.dll",
        u"WININET.dll", u"WINMM.dll", u"WINNSI.dll", u"WINSTA.dll", u"WINTRUST.dll", u"WS2_32.dll",
        u"D3D*", u"DBGCORE*", u"DHCPCSVC*", u"IGA*", u"IGC*", u"IGD*", u"IGFX*", u"LIBMFX*", u"MFXPLUGIN*",
        u"NVAPI*", u"NVCU*", u"NVD3DUMX*", u"NVFAT*", u"NVSCPAPI*", u"NVSPCAP*", u"NVWG*", u"OPENGL*",
        u"VCOMP*", u"WDMAUD*", u"MFEHC*", u"MFEHI*", u"TS_HC*", u"ISMCFILEHOOK*", u"LIBCEF*", u"LIBEGL*",
        u"LIBGLES*", u"CHROME_ELF*", u"DXCOMPILER*", u"VULKAN*", u"VK_*", u"DXIL*", u"EMBEDDEDBROWSERWEBVIEW*",
        // The suite's own libraries.
        u"Q7Foundation*", u"Q7ProductInfo*", u"Q7Setup*", u"Q7ScreenKeyboard*", u"Q7StringTable*",
        u"Q7Database*", u"Q7AuditLog*", u"Q7EventType*", u"Q7Admin*", u"Q7Network*", u"Q7Codec*",
        u"Q7Render*", u"Q7Protocol*",
    };
    return modules;
}

const char16_t* skinIniForOem(int32_t oemCode) {
    switch (oemCode) {
        case 41:
        case 42:
        case 47:
        case 52:
        case 54:
        case 1012:
        case 1022: return u"ServerManagerMORV.ini";
        case 43: return u"Q7SetupAmbro.ini";
        // A code without a case of its own ends here, so the answer is never null.
        default: return u"ServerManagerTYPE1.ini";
    }
}

namespace {

// A null and an empty name both count as missing. loadSkin and loadSkinImpl ask this same test, so
// the time limit matches the work that is really done.
bool hasSkinData(const char16_t* resourcePath, const char16_t* iniName) {
    return resourcePath != nullptr && *resourcePath != 0 && iniName != nullptr && *iniName != 0;
}

LOGFONTW skinFont(const gr1::tstring& face, int32_t points) {
    gr1::log_font font;
    return font.set_face_and_size(face.c_str(), points, gr1::log_font::points_at_screen_dpi);
}

void adjustMetrics(CXTPSkinManagerMetrics& metrics) {
    metrics.m_cyCaption = metrics.m_cyOsCaption = 24;
    metrics.m_cySmallCaption = metrics.m_cyOsSmallCaption = 19;
    metrics.m_nBorderSize = 1;
    metrics.m_cxBorder = metrics.m_cyBorder = 1;
    metrics.m_cxEdge = metrics.m_cyEdge = 2;
    metrics.m_cxHScroll = metrics.m_cyHScroll = metrics.m_cxVScroll = metrics.m_cyVScroll = metrics.m_nScrollBarSize =
        17;
    const gr1::font_faces& faces = gr1::font_faces::instance();
    metrics.m_lfCaption = skinFont(faces.dialog_face, 9);
    metrics.m_lfSmallCaption = skinFont(faces.dialog_face, 8);
    metrics.m_lfMenu = skinFont(faces.dialog_face2, 9);
}

}  // namespace

bool loadSkinImpl(CXTPSkinManager* skinManager, const char16_t* resourcePath, const char16_t* iniName) {
    if (!hasSkinData(resourcePath, iniName)) {
        // False is the normal answer of an unload, so the result alone does not tell it from a
        // failed load.
        skinManager->LoadSkin(u"", u"");
        return false;
    }
    XTPCachedSystemMetrics cached;
    cached.cyBorder = 1;
    cached.cyCaption = 22;
    cached.cyFrame = 4;
    cached.smallIcon = SIZE{16, 16};
    cached.icon = SIZE{32, 32};
    skinManager->SetCachedSystemMetrics(cached);

    bool loaded = false;
    {
        // Kept loaded while the kit installs its hooks, so that the kit does not hook it on a
        // later load.
        gr1::win32::module_loader dwmapi(u"DWMAPI.DLL", true);
        // Exclusions must be registered before LoadSkin, because the kit installs its hooks during
        // that call.
        for (const char16_t* module : excludedModules()) skinManager->ExcludeModule(module);
        skinManager->m_dwSkinFlags = 0;
        loaded = skinManager->LoadSkin(resourcePath, iniName) != FALSE;
        // Stored for a failed load too, so a true from an earlier load does not survive it.
        UiEnvironment::instance().skinLoaded.store(loaded);
    }
    // A failed load leaves the interface language and the kit's metrics untouched.
    if (!loaded) return false;

    // The fonts follow the interface language; at start-up this is still English.
    gr1::set_ui_language(languageIdForIndex(LanguageSetting::index()));
    // Without a metrics object the adjustment is skipped, but the skin still counts as loaded.
    if (CXTPSkinManagerMetrics* metrics = skinManager->GetMetrics()) adjustMetrics(*metrics);
    return true;
}

void loadSkin(CXTPSkinManager* skinManager, const char16_t* resourcePath, const char16_t* iniName, bool* result,
              bool withWatchdog) {
    std::shared_ptr<ProcessTerminator> watchdog;
    if (withWatchdog) {
        watchdog = std::make_shared<ProcessTerminator>(hasSkinData(resourcePath, iniName) ? loadTimeoutMs
                                                                                          : unloadTimeoutMs);
        watchdog->run(true);
    }
    const bool loaded = loadSkinImpl(skinManager, resourcePath, iniName);
    // The watchdog must be stopped and joined here even after a failed load. Left running, it
    // would end a healthy process once its limit passed, for example 30 seconds after the start of
    // a load that took one second.
    if (watchdog) {
        watchdog->stop();
        watchdog->join();
        watchdog.reset();
    }
    if (result != nullptr) *result = loaded;
}

}  // namespace Morv::SkinLoaderFn
