// The per-package workers: each catalogue entry owns one, which stops the package's programs
// and services and removes the package. The install operations come with the install side.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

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

// What the installer that drives the workers decides and learns: the mDNS responder is set
// up only when installMdnsResponder is 1; a runtime installer asking for a restart sets
// rebootRequired to 1.
struct InstallOptions {
    int32_t installMdnsResponder = 0;
    int32_t rebootRequired = 0;
    // Set to 1 when a package's install failed and no version of it is installed any more (the
    // previous one was removed for it, or there was none): the install log names the package.
    int32_t noVersionInstalled = 0;
};

class InstallerCopy;
class PreparedMsiPackage;

// The installer's own service manager: its Windows service name and program path.
class ServiceManagerProvider {
public:
    virtual ~ServiceManagerProvider() = default;
    virtual void serviceNameAndPath(Q7String& serviceName, Q7String& programPath) = 0;
};

// Supplied by the installer that drives the workers; this program never sets them. Without
// options the responder is not set up and a restart request is not kept; without a provider
// the service manager step fails.
extern InstallOptions* installOptions;
extern ServiceManagerProvider* serviceManagerProvider;

// The programs ("<name>.exe") of the installed packages outside a run that removes the packages
// given: their terminate programs, programs and services. The run may stop them so that files
// can be replaced, but it does not remove them.
Qpv::NameSet keptPrograms(const std::list<int32_t>& removed);
// Whether the program ("<name>" or "<name>.exe") is one of the names, ignoring case.
bool isNamedIn(const Qpv::NameSet& names, const Q7String& program);

// The text in double quotes, so that a path with blanks stays one program on a command line.
Q7String quotedPath(const Q7String& path);

// Time-outs and waits of the install steps, in milliseconds.
constexpr uint32_t kFirewallRuleRenewPauseMs = 1000;
constexpr uint32_t kPlayerServicePollMs = 250;
constexpr uint32_t kPlayerServiceWaitMs = 5000;
// The value the client tools' browser-emulation entries get.
constexpr uint32_t kBrowserEmulationMode = 11001;

class BaseQpv {
public:
    explicit BaseQpv(int32_t catalogueId) : catalogueId(catalogueId) {}
    virtual ~BaseQpv() = default;
    BaseQpv(const BaseQpv&) = delete;
    BaseQpv& operator=(const BaseQpv&) = delete;

    // The install side, called in this order for one package; each false stops the package.
    virtual bool installPrerequisites();
    // Installs the package's installer package (the Windows Installer's result goes to the
    // argument); true exactly when it succeeded.
    virtual bool install(int& result);
    // Deletes the source folder (nothing when it is empty or not a folder one may delete).
    virtual bool installSteps();
    // Forward to the three above.
    virtual bool prerequisitesA();
    virtual bool installA(int& result);
    virtual bool installStepsA();
    virtual bool prerequisitesB();
    virtual bool installB(int& result);
    virtual bool installStepsB();
    virtual bool isReady();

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
    // The programs the run keeps (keptPrograms below): stopped, but never counted as remaining.
    Qpv::NameSet keptPrograms;

protected:
    // The worker's entry; null while no catalogue is bound.
    const Qpv::ZelboQpvInfo* entry() const;
    // Deletes the source folder with its tree, unless it is a drive root, holds the Windows
    // folder, is the profiles folder or a user's profile, or holds the install root.
    void deleteSourceFolder() const;
    // Copies the installer package's folder into a work folder and checks it there; false (and
    // the install log says why) when the package would be refused. Kept for install, so that
    // everything that can refuse the package runs before the installed version is removed.
    bool preparePackage();

    std::shared_ptr<PreparedMsiPackage> preparedPackage;
};

class ZelboBaseQpv : public BaseQpv {
public:
    using BaseQpv::BaseQpv;

    // Services, firewall rules, the mDNS responder, the player service and the browser-
    // emulation values where the package has them, then the installed product.
    bool uninstall() override;

    // The package's installers copied and checked first, then the runtimes; a runtime that is
    // refused, cannot be started or fails stops the package, before the installed version of
    // the package is removed.
    bool installPrerequisites() override;
    // The .NET runtime before Windows 8, the installer package, the browser-emulation values.
    bool install(int& result) override;
    // The package's steps selected by its step bits, in a fixed order; the first that fails
    // ends the chain and keeps the source folder, which is deleted after the last one.
    bool installSteps() override;

    bool deleteServices();
    bool removeFirewallRules();
    // False only when the responder's removal could not be started or was not run (users who are
    // not administrators may change the responder: the run is incomplete).
    bool removeBonjour();

    // The install steps.
    bool installVcredist2015_2019();
    bool setBrowserEmulation();
    bool installDigestLibrary();
    bool addFirewallRules();
    bool installPreinstalledService();
    bool extractClientSetup();
    bool extractExternArchives(const Q7String& targetSubFolder);
    bool installMdnsResponder();
    bool installServiceManager();
    // The administration or federation service's older configuration file becomes the
    // service's setup file with the old file's port. True when there was nothing to convert or
    // the setup file was written; the old file is deleted only then.
    bool convertServiceConfiguration();
    bool extractCudaRuntime();
    bool extractOpenSourceComponents();
    bool extractNetworkModels();
    bool extractPlugins();
    bool installUsbDriver();
    bool installPlayerService();

private:
    // The .NET runtime's installer, copied and checked before anything installed is removed.
    std::shared_ptr<InstallerCopy> preparedDotNet;
    bool needsDotNet() const;
    void removePlayerService();
    void removeBrowserEmulation();
    // Unpacks {source}\{package}\<archive> into the folder and records what came out; false
    // when the archive is there and did not come out whole.
    bool extractPackageArchive(const char16_t* archive, const Q7String& target);
    Q7String packageSourceFolder() const;
    // Each firewall program's file name and its files below the install tree, in the order
    // searched: <root>\Server, <root>\Client, <root>\Update.
    struct FirewallProgram {
        Q7String fileName;
        std::vector<std::u16string> paths;
    };
    std::vector<FirewallProgram> firewallProgramFiles() const;
};

}  // namespace Morv
