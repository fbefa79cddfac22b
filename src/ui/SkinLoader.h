// Loading and unloading the skin of the UI kit under a watchdog: the kit hooks the process's
// window and drawing functions, and a load can hang inside it (a module that reacts badly to
// the hooks). The thread "ProcessTerminator" ends the whole process when the load or the
// unload takes too long, rather than leaving a program that never shows a window.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "Q7Foundation/Q7Looper.h"
#include "uikit.h"

namespace Morv::SkinLoaderFn {

// The watchdog's limits: a load with skin data, an unload (or a load without data), and the
// period of its checks.
constexpr uint32_t loadTimeoutMs = 30000;
constexpr uint32_t unloadTimeoutMs = 5000;
constexpr uint32_t checkIntervalMs = 100;
// The exit code of a process the watchdog ends.
constexpr uint32_t watchdogExitCode = 0xFFFFFFFFu;

// Lives for one load or unload: records the tick count when it starts and ends the process
// with watchdogExitCode once the time-out has passed, looking every checkIntervalMs.
class ProcessTerminator : public Q7Looper {
public:
    explicit ProcessTerminator(uint32_t timeoutMs);
    ~ProcessTerminator() override;

    uint32_t startTick() const { return m_startTick.load(); }
    uint32_t timeout() const { return m_timeout; }

protected:
    void didStart() override;
    void loopOnce() override;

private:
    std::atomic<uint32_t> m_startTick{0};
    const uint32_t m_timeout;
};

// The modules kept out of the kit's hooks, in the order they are excluded; names with "*" are
// patterns of the kit.
constexpr size_t excludedModuleCount = 81;
const std::array<const char16_t*, excludedModuleCount>& excludedModules();

// The skin INI of an OEM's build (a TEXTFILE resource of the program).
const char16_t* skinIniForOem(int32_t oemCode);

// Loads the skin named by iniName from the resources of the module at resourcePath, on the
// calling thread; true when a skin was loaded. Without both names it asks the kit to load
// nothing, which unloads the current skin, and answers false.
bool loadSkinImpl(CXTPSkinManager* skinManager, const char16_t* resourcePath, const char16_t* iniName);

// loadSkinImpl, with the watchdog around it when asked (loadTimeoutMs when both names are
// given, else unloadTimeoutMs). The result goes to *result when result is not null.
void loadSkin(CXTPSkinManager* skinManager, const char16_t* resourcePath, const char16_t* iniName, bool* result,
              bool withWatchdog);

}  // namespace Morv::SkinLoaderFn
