// The test kit's installed suite.
#include "wsi/testkit_suite.h"

#include <algorithm>
#include <stdexcept>

#include "windows.h"
#include "wsi/registry_api.h"
#include "wsi/service_store.h"
#include "wsi/testkit_programs.h"

namespace wsi::testkit {

namespace {

// Used for the registry writes and for the registry values named in the product record, so both
// speak of the same key.
const std::u16string kSuiteKey = u"SOFTWARE\\MALVO";

// Written as the 32-bit installer writes them: through the 32-bit view.
void setSuiteValue(const std::u16string& name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("the suite's registry key cannot be written");
    RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void setSuiteText(const std::u16string& name, const std::u16string& text) {
    // The size of a REG_SZ value is in bytes and includes the end mark: "1.0.0" is stored as (5 +
    // 1) * 2 = 12 bytes.
    setSuiteValue(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

}  // namespace

// Depends on the upgrade code alone, so a test can work out the product code without having
// installed the suite.
std::u16string productCodeFor(const std::u16string& upgradeCode) {
    // The upgrade code's digits in their packed order: another code, fixed for the package.
    const std::u16string digits = packedGuid(canonicalGuid(upgradeCode));
    // Text that is no upgrade code does not yield 32 digits and gives an empty product code.
    // Otherwise the digits are cut into groups of 8, 4, 4, 4 and 12.
    if (digits.size() != 32) return {};
    return u"{" + digits.substr(0, 8) + u"-" + digits.substr(8, 4) + u"-" + digits.substr(12, 4) + u"-" +
           digits.substr(16, 4) + u"-" + digits.substr(20) + u"}";
}

SuiteBuilder::SuiteBuilder(std::u16string root) : root_(std::move(root)) {}

SuiteBuilder& SuiteBuilder::programTypes(DWORD bits) {
    programTypes_ = bits;
    return *this;
}

SuiteBuilder& SuiteBuilder::package(SuitePackage package) {
    packages_.push_back(std::move(package));
    return *this;
}

SuiteBuilder& SuiteBuilder::declaredProcesses(bool declared) {
    declared_ = declared;
    return *this;
}

// Registry values and records go to the machine in use, and only the files go through the given
// one, which is why the two must be the same. Within a package the program files come before the
// services and programs, because a process can only be started from a file that is there.
std::vector<InstalledPackage> SuiteBuilder::install(const TestMachine& machine) const {
    setSuiteText(u"Path", root_);
    setSuiteValue(u"ProgramTypes", REG_DWORD, &programTypes_, sizeof programTypes_);
    std::vector<InstalledPackage> installed;
    for (const SuitePackage& p : packages_) {
        InstalledPackage out;
        out.package = p;
        setSuiteText(p.name + u"VersionCode", u"1.0.0");
        for (const SuiteProgram& program : p.programs) fakeProgram(machine, program.path, program.directives);
        // A file that is there already is left alone, so a path listed under both programs and
        // files keeps the program's directives and is not replaced by one that exits at once.
        for (const std::u16string& file : p.files)
            if (!machine.exists(file)) fakeProgram(machine, file, "exit=0\n");
        // Without an upgrade code no product is declared, and the result's product code stays
        // empty.
        if (!p.upgradeCode.empty()) {
            ProductRecord product;
            product.productCode = productCodeFor(p.upgradeCode);
            product.upgradeCode = p.upgradeCode;
            product.name = p.name;
            // For the package Player this reads HKLM\SOFTWARE\MALVO|PlayerVersionCode|32. The
            // ending matches the 32-bit view through which setSuiteValue wrote the value.
            product.registryValues = {u"HKLM\\" + kSuiteKey + u"|" + p.name + u"VersionCode|32"};
            product.services = p.productServices;
            product.removalError = p.removalError;
            declareProduct(product);
            out.productCode = product.productCode;
        }
        for (const FirewallRule& rule : p.firewallRules) declareFirewallRule(rule);
        for (const SuiteService& s : p.services) {
            ServiceRecord record;
            record.name = s.name;
            record.stopDelayMs = s.stopDelayMs;
            record.waitHint = s.waitHint;
            // A service without a process is declared as running all the same. The 0 pushed for it
            // keeps serviceIds in step with the package's services, index by index.
            if (s.programPath.empty()) {
                record.state = 4;  // SERVICE_RUNNING
                if (!s.registeredPath.empty()) record.imagePath = u"\"" + s.registeredPath + u"\"";
                declareService(record);
                out.serviceIds.push_back(0);
            } else {
                // A file of the package that is no program of its own becomes the service's.
                const bool program = std::any_of(p.programs.begin(), p.programs.end(),
                                                 [&](const SuiteProgram& x) { return x.path == s.programPath; });
                // A path that is among the package's programs was written above with its own
                // directives; writing it again would replace them.
                if (!program) fakeProgram(machine, s.programPath, "run=forever\n");
                // Quoted, since install paths such as those under Program Files contain spaces
                // that would otherwise split the command line.
                const std::u16string commandLine = u"\"" + s.programPath + u"\"";
                // Sets by hand the fields that declareRunningService fills in, because here the
                // process id comes from a record and not from a started program.
                if (declared_) {
                    record.state = 4;  // SERVICE_RUNNING
                    record.imagePath = commandLine;
                    record.processId = declareProcess(s.programPath, 0, u"SYSTEM");
                    declareService(record);
                    out.serviceIds.push_back(record.processId);
                } else {
                    out.serviceIds.push_back(declareRunningService(record, commandLine));
                }
            }
        }
        // Only running programs add an id. With programs a, b and c, of which b does not run,
        // programIds holds two ids and the second belongs to c, so the index must be counted over
        // the running ones.
        for (const SuiteProgram& program : p.programs)
            if (program.running)
                out.programIds.push_back(declared_ ? declareProcess(program.path, 1, u"User")
                                                   : startProgram(u"\"" + program.path + u"\""));
        installed.push_back(std::move(out));
    }
    return installed;
}

}  // namespace wsi::testkit
