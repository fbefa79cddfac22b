// The package manager: binds a worker to every package of its catalogue, keeps the packages
// selected for this run, stops the programs and services of a list of packages in a fixed
// order with bounded waits, and removes the selected packages one after the other with
// progress reports. One exists per process, reached through its instance pointer.
#pragma once

#include <afx.h>

#include <cstdint>
#include <list>
#include <set>

#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7String.h"
#include "Uninstall/PackageCatalogue.h"

namespace Morv {

// Whoever shows the progress of the removal.
class UninstallProgramListener {
public:
    virtual ~UninstallProgramListener() = default;
    virtual void onUninstallProgress(int16_t percent) = 0;
    virtual void onUninstallFinished(int32_t result) = 0;

    // 1 before the first package, 100 past the total, else completed * 100 / total.
    void reportProgress();

    int16_t completed = 0;
    int16_t total = 0;
};

// The manager's catalogue, built for the process's product identity on first use. A manager
// that goes deletes its entries; the next use builds them afresh.
Qpv::ZelboQpvInfo** packageCatalogue();

class ZelboQpvManager : public Singleton<ZelboQpvManager> {
public:
    ZelboQpvManager();
    ~ZelboQpvManager() override;

    // Appends the packages of the program type in ascending order; the list's new length.
    int32_t prepare(int32_t programType);
    // Programs asked to stop and waited for, then services stopped, then everything of the
    // packages ended; the preinstalled service goes last. Always true.
    bool stopPackages(const std::list<int32_t>& packages, const Q7String& rootPath, const Q7String& installFolder);
    // Until none of the programs runs or the time-out has passed; always true. With a folder,
    // only programs running from below it are waited for.
    bool waitForProcessesToExit(Qpv::NameSet programs, uint32_t timeoutMs, const char16_t* belowFolder = nullptr);
    // Removes every selected package in order, reporting after each; always true.
    bool uninstallPackages(UninstallProgramListener* listener);

    // The selection over the manager's catalogue; the OEM code takes no part.
    static std::set<int32_t> selectPackagesByTypeBit(int32_t bit, int32_t oemCode = 0);
    static std::set<int32_t> selectPackagesForType(int32_t programType, int32_t oemCode = 0);

    std::list<int32_t> selectedPackages;

private:
    Q7String m_unused;
    std::set<int32_t> m_unusedIds;
};

// What is being removed, as the dialogs name it: the product's name, followed by "Update
// Service" in the current language for the update service's setup (128).
CString packageDisplayName(int32_t setupProgramType);

}  // namespace Morv
