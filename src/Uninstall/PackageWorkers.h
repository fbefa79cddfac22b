// The per-package workers: each catalogue entry owns one, which stops the package's programs
// and services and removes the package. The install operations come with the install side.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"
#include "Uninstall/PackageCatalogue.h"

namespace Morv {

// The catalogue the workers and the package manager read entries from, by package id; set
// by the package manager.
extern Qpv::ZelboQpvInfo** packageEntries;

// <root>\Client, <root>\Server and <root>\Update.
Q7String clientFolder(const Q7String& rootPath);
Q7String serverFolder(const Q7String& rootPath);
Q7String updateFolder(const Q7String& rootPath);
// The client tools whose browser-emulation values the packages remove, in lower case.
Qpv::NameSet clientToolExecutables();

// Time-outs of the workers, in milliseconds.
constexpr uint32_t kProgramEndTimeoutMs = 60000;
constexpr uint32_t kStopRequestTimeoutMs = 60000;
constexpr uint32_t kFirewallTimeoutMs = 5000;

class BaseQpv {
public:
    explicit BaseQpv(int32_t catalogueId) : catalogueId(catalogueId) {}
    virtual ~BaseQpv() = default;
    BaseQpv(const BaseQpv&) = delete;
    BaseQpv& operator=(const BaseQpv&) = delete;

    // Removes the installed product related to the package's upgrade code; true.
    virtual bool uninstall();

    void setPaths(const Q7String& rootPath, const Q7String& installFolder);
    // Without force: programs to terminate are ended and standalone programs asked to stop.
    // With force: every program of the package and the processes of its services are ended.
    bool stopProgram(bool force);
    // Stops the package's Windows services, each with the bounded wait of stopService.
    bool stopService();
    // Runs "<folder>\<program>" with its stop argument once in every active user session,
    // unless users who are not administrators may change the program or its folder.
    bool requestProgramStop(Q7String programFile, bool wait);
    // The folder where the suite puts the program (<root>\Client, <root>\Server or
    // <root>\Update), when the program is there; never another folder.
    bool findProgramFolder(const Q7String& programFile, Q7String& folder) const;

    const int32_t catalogueId;
    Q7String sourceFolder;
    Q7String rootPath;
    Q7String installFolder;

protected:
    // The worker's entry; null while no catalogue is bound.
    const Qpv::ZelboQpvInfo* entry() const;
};

class ZelboBaseQpv : public BaseQpv {
public:
    using BaseQpv::BaseQpv;

    // Services, firewall rules, the mDNS responder, the player service and the browser-
    // emulation values where the package has them, then the installed product.
    bool uninstall() override;

    // Install step: the administration or federation service's older configuration file
    // becomes the service's setup file with the old file's port. True when there was nothing
    // to convert or the setup file was written; the old file is deleted only then.
    bool convertServiceConfiguration();

    bool deleteServices();
    bool removeFirewallRules();
    // False only when the responder's removal could not be started.
    bool removeBonjour();

private:
    void removePlayerService();
    void removeBrowserEmulation();
};

}  // namespace Morv
