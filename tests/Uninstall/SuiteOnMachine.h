// The video-management suite put on a simulated machine as its installation leaves it: where
// its programs live, and each package of the uninstaller's catalogue described for the test
// kit's suite builder. Shared by the tests and the demonstration's sample machine.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/RegistryValues.h"
#include "ui/gr1/shell.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_suite.h"

namespace suite_on_machine {

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

inline const std::u16string kRoot = u"C:\\Program Files\\MALVO";

// Where the suite installed at the root keeps a program, by its name.
inline std::u16string programPath(const std::u16string& name, const std::u16string& root = kRoot) {
    static const std::set<std::u16string> update = {u"Q7UpgradeManager", u"Q7UpgradeServerService", u"Q7UpgradeClient",
                                                    u"Q7UpdateServer"};
    static const std::set<std::u16string> service = {u"Q7RVNservice", u"Q7Client.Service.RVNlayer", u"mDNSResponder"};
    static const std::set<std::u16string> client = {
        u"Q7Client", u"Q7ConfTool", u"Q7PlayService", u"Q7ClipLauncher", u"Q7DumpFileUploader",
        u"VideoWallAgentManager", u"VideoWallAgentService", u"LanguageSelector", u"Q7LauncherAppLink",
        u"Q7ProblemReporter", u"Q7RemoteSetup", u"Q7PersonMatchClient", u"Q7PersonMatchSearch",
        u"Q7PersonMatchViewer"};
    const std::u16string file = withExeExtension(Q7String(name)).str();
    const size_t dot = name.rfind(u'.');
    const std::u16string base = dot != std::u16string::npos && name.substr(dot) == u".exe" ? name.substr(0, dot) : name;
    if (update.count(base) != 0) return root + u"\\Update\\" + file;
    if (service.count(base) != 0) return root + u"\\Client\\service\\" + file;
    if (client.count(base) != 0) return root + u"\\Client\\" + file;
    return root + u"\\Server\\" + file;
}

inline std::u16string fileName(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }

// What goes wrong on the machine: services that never stop, products whose removal fails.
struct SuiteFaults {
    std::set<std::u16string> neverStoppingServices;
    std::map<int32_t, DWORD> removalErrors;
};

// The package as its installation leaves it; services already declared by another package
// are not declared again.
inline SuitePackage suitePackage(const Qpv::ZelboQpvInfo& entry, const SuiteFaults& faults,
                                 std::set<std::u16string>& declaredServices, const std::u16string& root = kRoot) {
    const auto programPath = [&root](const std::u16string& name) { return suite_on_machine::programPath(name, root); };
    SuitePackage p;
    p.name = entry.name.str();
    p.upgradeCode = entry.upgradeCode.str();
    p.removalError = faults.removalErrors.count(entry.id) != 0 ? faults.removalErrors.at(entry.id) : 0;
    std::set<std::u16string> files;
    auto addProgram = [&](const Q7String& name) {
        const std::u16string path = programPath(name.str());
        if (!files.insert(path).second) return;
        const bool slashStop = name.str() == u"Q7Client" || name.str() == u"Q7ClipLauncher";
        p.programs.push_back({path, slashStop ? "run=forever\nstop-argument=/stop\n" : "run=forever\n", true});
    };
    for (const Qpv::ServiceInfo& program : entry.programs) addProgram(program.name);
    for (const Q7String& name : entry.terminatePrograms) addProgram(name);
    for (const Q7String& name : entry.firewallPrograms) {
        const std::u16string path = programPath(name.str());
        if (files.insert(path).second) p.files.push_back(path);
        p.firewallRules.push_back({fileName(path), u"In", u"Allow", path, true});
    }
    for (const Q7String& name : entry.services) {
        if (!declaredServices.insert(name.str()).second) continue;
        SuiteService s{name.str(), programPath(name.str()), 0, 0, {}};
        // A service that never stops, polled every ten seconds of machine time until the
        // stop gives up after ten minutes; it is registered with the suite's program, but no
        // process of it runs that a forced end could take.
        if (faults.neverStoppingServices.count(name.str()) != 0)
            s = {name.str(), u"", -1, 100000, programPath(name.str())};
        p.services.push_back(s);
    }
    if ((entry.command.steps & stepPlayerService) != 0) p.productServices.push_back(u"Q7Client.Service.RVNlayer");
    if ((entry.command.steps & stepBonjour) != 0 && declaredServices.insert(u"Bonjour Service").second) {
        const std::u16string responder = programPath(u"mDNSResponder");
        p.programs.push_back({responder, "run=forever\nstop-argument=-remove\n", false});
        p.services.push_back({u"Bonjour Service", responder, 0, 0, {}});
        p.firewallRules.push_back({u"bonjour", u"In", u"Allow", responder, true});
    }
    return p;
}

// Each installed product's removal takes the files its package installed, programs and all.
inline void productsTakeTheirFiles(const std::vector<InstalledPackage>& installed) {
    for (const InstalledPackage& p : installed) {
        if (p.productCode.empty()) continue;
        ProductRecord product = *productRecord(p.productCode);
        for (const SuiteProgram& program : p.package.programs) product.files.push_back(program.path);
        for (const SuiteService& s : p.package.services)
            if (!s.programPath.empty()) product.files.push_back(s.programPath);
        product.files.insert(product.files.end(), p.package.files.begin(), p.package.files.end());
        declareProduct(product);
    }
}

// Waits until the system tools a removal step started without waiting for them (netsh, sc,
// msiexec) have ended, or the time is up.
inline void systemToolsDone(std::chrono::milliseconds limit) {
    eventually([] {
        for (const char16_t* tool : {u"netsh.exe", u"sc.exe", u"msiexec.exe"})
            for (const auto& r : processesNamed(tool))
                if (running(r.id)) return false;
        return true;
    }, limit);
}

// A shortcut file of the machine, as the shell makes it; its folder is made first.
inline bool makeShortcut(const std::u16string& link, const std::u16string& target) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(hostPathOf(link)).parent_path(), ec);
    return gr1::shell::create_shortcut(gr1::tstring(target.c_str()), gr1::tstring(link.c_str()), gr1::tstring(),
                                       gr1::tstring(), nullptr, nullptr, SW_SHOWNORMAL) == S_OK;
}

}  // namespace suite_on_machine
