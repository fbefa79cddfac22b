// The test kit's installed suite: the packages of the video-management suite put on a built
// machine as an installation leaves them (the suite's registry values, program files as fake
// programs, running programs, running services, installed products and firewall rules), so
// that a test can run a removal and check what stayed.
#pragma once

#include <string>
#include <vector>

#include "wsi/install_store.h"
#include "wsi/testkit.h"

namespace wsi::testkit {

// A program file of a package; a running one is started in the user's session.
struct SuiteProgram {
    std::u16string path;
    std::string directives = "run=forever\n";  // the fake program's directives
    bool running = true;
};

// A running Windows service of a package.
struct SuiteService {
    std::u16string name;
    std::u16string programPath;  // the service's process; empty: a service without one
    int64_t stopDelayMs = 0;     // -1: it never stops
    DWORD waitHint = 0;          // what it tells of its pending states, in milliseconds
    // The program it is registered with when it has no process of its own (none: empty).
    std::u16string registeredPath;
};

struct SuitePackage {
    std::u16string name;         // its version value "<name>VersionCode" under the suite's key
    std::u16string upgradeCode;  // empty: no installed product
    std::vector<SuiteProgram> programs;
    std::vector<SuiteService> services;
    std::vector<FirewallRule> firewallRules;
    // Files (also not running programs) and the services that the product's removal takes.
    std::vector<std::u16string> files;
    std::vector<std::u16string> productServices;
    DWORD removalError = 0;  // msiexec's answer when the removal of the product fails
};

// A package as installed, with the ids of its running processes.
struct InstalledPackage {
    SuitePackage package;
    std::u16string productCode;      // empty without a product
    std::vector<DWORD> programIds;   // in the order of package.programs that run
    std::vector<DWORD> serviceIds;   // the services' processes (0 for none)
};

// The product code the suite builder gives the product of an upgrade code.
std::u16string productCodeFor(const std::u16string& upgradeCode);

class SuiteBuilder {
public:
    // The install root, e.g. "C:\Program Files\MALVO".
    explicit SuiteBuilder(std::u16string root);
    // The installed program-type bits, stored as "ProgramTypes".
    SuiteBuilder& programTypes(DWORD bits);
    SuiteBuilder& package(SuitePackage package);
    // Running programs and the services' processes as records of the process table without a
    // process on the host: they are found, waited for and ended like others, but do not answer
    // stop requests. Much cheaper for a whole suite.
    SuiteBuilder& declaredProcesses(bool declared = true);

    // Installs every package on the machine this process uses (which must be the one given).
    std::vector<InstalledPackage> install(const TestMachine& machine) const;

private:
    std::u16string root_;
    DWORD programTypes_ = 0;
    bool declared_ = false;
    std::vector<SuitePackage> packages_;
};

}  // namespace wsi::testkit
