/*
 * Stops and removes the suite's packages through one worker per catalogue entry. Creating the
 * manager builds the catalogue and binds the workers; prepare then collects the package numbers
 * for a program type, stopPackages closes their programs and services, and uninstallPackages
 * removes them while counting progress. The catalogue sits in one static shared by the manager and
 * the static selection functions, so a selection also works without a manager.
 */
#include "Uninstall/PackageManager.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "Uninstall/PackageWorkers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/UninstallInfo.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv {

namespace {

constexpr uint32_t kStandaloneExitTimeoutMs = 60000;
// The pause between two looks at the process list while programs are left to close.
constexpr DWORD kProcessExitPollMs = 50;
constexpr int32_t kUpdateServiceTextId = 2536;

// A function-local static is built on the first call, so it does not depend on the order in which
// other globals are set up.
Qpv::CatalogueSlots& managerCatalogue() {
    static Qpv::CatalogueSlots slots(packageCount, nullptr);
    return slots;
}

// Only the suite's workers take part in the stop phase.
ZelboBaseQpv* suiteWorker(int32_t id) {
    // The range test comes before the index is used. The cast gives null for a worker of another
    // class, and callers skip that package; the pointer stays owned by the catalogue entry.
    if (id < 0 || id >= packageCount || packageEntries == nullptr || packageEntries[id] == nullptr) return nullptr;
    return dynamic_cast<ZelboBaseQpv*>(packageEntries[id]->worker.get());
}

}  // namespace

void UninstallProgramListener::reportProgress() {
    int16_t percent = 1;
    if (completed != 0) {
        // A total of 0 also ends here once something is completed, so the division below never
        // meets a zero. The product is computed as int, so 400 * 100 does not overflow 16 bits; 3
        // of 8 gives 37.
        if (completed > total) percent = 100;
        else percent = static_cast<int16_t>((completed * 100) / total);
    }
    onUninstallProgress(percent);
}

Qpv::ZelboQpvInfo** packageCatalogue() {
    Qpv::CatalogueSlots& slots = managerCatalogue();
    Qpv::buildCatalogue(slots, productIdentity.oemCode, productIdentity.certFlags);
    return slots.data();
}

ZelboQpvManager::ZelboQpvManager() {
    // Has to come first, as the loop and suiteWorker both read this pointer. The loop uses each
    // slot without a null test, so the build must have filled all of them.
    packageEntries = packageCatalogue();
    for (int32_t id = 0; id < packageCount; ++id) {
        Qpv::ZelboQpvInfo* entry = packageEntries[id];
        boost::shared_ptr<BaseQpv> worker(new ZelboBaseQpv(entry->id));
        // After the swap the local holds whatever worker the entry had before and lets go of it at
        // the end of the round.
        entry->worker.swap(worker);
    }
}

ZelboQpvManager::~ZelboQpvManager() { Qpv::releaseCatalogue(managerCatalogue()); }

int32_t ZelboQpvManager::prepare(int32_t programType) {
    // The set yields ascending numbers without repeats, but a second call appends to what is
    // already selected.
    for (int32_t id : selectPackagesForType(programType, productIdentity.oemCode)) selectedPackages.push_back(id);
    return static_cast<int32_t>(selectedPackages.size());
}

// Each step runs over all packages before the next begins: close requests, a bounded wait,
// services, then the final program pass. That last pass comes after the services so that it also
// meets programs started while they were still running.
bool ZelboQpvManager::stopPackages(const std::list<int32_t>& packages, const Q7String& rootPath,
                                   const Q7String& installFolder) {
    // The chases of this phase share one bound; what installed packages beside the run own is
    // stopped but stays theirs.
    const StopPhase phase;
    const Qpv::NameSet kept = keptPrograms(packages);
    std::list<int32_t> order = packages;
    // The preinstalled service (the watchdog of the others) is stopped last.
    const auto preinstalled = std::find(order.begin(), order.end(), static_cast<int32_t>(PreinstalledServicePackage));
    // Nothing moves when the service is absent or already last; otherwise {S, A, B} becomes {A, B,
    // S} in the local copy, and the caller's list keeps its order.
    if (preinstalled != order.end() && std::next(preinstalled) != order.end()) {
        order.erase(preinstalled);
        order.push_back(PreinstalledServicePackage);
    }
    // Set on every worker before the first stop call, so that no package's stop runs without the
    // names to keep.
    for (int32_t id : order)
        if (ZelboBaseQpv* worker = suiteWorker(id)) worker->keptPrograms = kept;
    // Without a root path the polite close and the wait are skipped; services and programs are
    // still stopped below.
    if (!rootPath.isEmpty()) {
        for (int32_t id : order) {
            if (packageEntries == nullptr || id < 0 || id >= packageCount || packageEntries[id] == nullptr) continue;
            // The paths are set before stopProgram and for workers of any class, while the stop
            // calls go to the suite's workers only.
            packageEntries[id]->worker->setPaths(rootPath, installFolder);
            if (ZelboBaseQpv* worker = suiteWorker(id)) worker->stopProgram(false);
        }
        Qpv::NameSet standalone;
        for (int32_t id : order) {
            if (packageEntries == nullptr || id < 0 || id >= packageCount || packageEntries[id] == nullptr) continue;
            // Programs that name a host are left out of the wait.
            for (const Qpv::ServiceInfo& program : packageEntries[id]->programs)
                if (program.host.isEmpty()) standalone.insert(program.name);
        }
        // A program of the same name elsewhere (a user's own ffmpeg.exe) is not waited for.
        waitForProcessesToExit(standalone, kStandaloneExitTimeoutMs, rootPath.c_str());
    }
    for (int32_t id : order)
        if (ZelboBaseQpv* worker = suiteWorker(id)) worker->stopService();
    for (int32_t id : order)
        if (ZelboBaseQpv* worker = suiteWorker(id)) worker->stopProgram(true);
    return true;
}

// The set is taken by value, since names are struck off as their programs are found gone; a name
// once struck is not looked for again. The result is true after a time-out too, so it does not
// tell whether everything closed.
bool ZelboQpvManager::waitForProcessesToExit(Qpv::NameSet programs, uint32_t timeoutMs, const char16_t* belowFolder) {
    const DWORD start = GetTickCount();
    while (!programs.empty()) {
        // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFF00 to
        // 0x00000100 it gives 512 ms. The test precedes each round, so a time-out of 0 returns
        // without looking.
        if (static_cast<DWORD>(GetTickCount() - start) >= timeoutMs) break;
        for (auto it = programs.begin(); it != programs.end();) {
            if (findProcessByName(withExeExtension(*it).c_str(), nullptr, belowFolder) == 0) it = programs.erase(it);
            else ++it;
        }
        // A short pause between rounds: the programs take a while to close, and a round
        // after another would keep a processor busy all that time.
        if (!programs.empty()) Sleep(kProcessExitPollMs);
    }
    return true;
}

bool ZelboQpvManager::uninstallPackages(UninstallProgramListener* listener) {
    for (int32_t id : selectedPackages) {
        if (packageEntries != nullptr && id >= 0 && id < packageCount && packageEntries[id] != nullptr)
            packageEntries[id]->worker->uninstall();
        // A number without a catalogue entry is counted as well, so the percentage still reaches
        // the end. The caller has to set the total beforehand.
        if (listener != nullptr) {
            ++listener->completed;
            listener->reportProgress();
        }
        if (id == VideoWallAgentPackage) restoreTaskbar();
    }
    return true;
}

std::set<int32_t> ZelboQpvManager::selectPackagesByTypeBit(int32_t bit, int32_t) {
    // Called for its effect alone: it fills the slots that the selection reads next.
    packageCatalogue();
    return Qpv::selectPackagesByTypeBit(managerCatalogue(), bit);
}

std::set<int32_t> ZelboQpvManager::selectPackagesForType(int32_t programType, int32_t) {
    packageCatalogue();
    return Qpv::selectPackagesForType(managerCatalogue(), programType);
}

CString packageDisplayName(int32_t setupProgramType) {
    // The name comes from the product identity; only the update service's setup gets the extra
    // text, taken from whichever string table is current at the call.
    const Q7String name = clientProgramName(productIdentity);
    if (setupProgramType != updateServiceProgramType) return CString(name.str());
    CString text;
    text.Format(u"%s %s", name.c_str(), currentStringTable[kUpdateServiceTextId]);
    return text;
}

}  // namespace Morv
