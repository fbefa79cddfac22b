// The test kit's installer packages.
#include "wsi/testkit_msi.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "wsi/records.h"

namespace wsi::testkit {

// Describes the package as ini text in the host file behind path and lays its payload files in a
// folder beside it. The payloads go first and the package file last, so an error thrown for a
// payload leaves no new package file behind.
void writeMsiPackage(const std::u16string& path, const MsiPackage& package) {
    namespace fs = std::filesystem;
    const fs::path host = hostPathOf(path);
    fs::create_directories(host.parent_path());
    Ini ini;
    ini.set("package", "productCode", quoteValue(package.productCode));
    if (!package.upgradeCode.empty()) ini.set("package", "upgradeCode", quoteValue(package.upgradeCode));
    ini.set("package", "name", quoteValue(package.name));
    ini.set("package", "version", quoteValue(package.version));
    // A failAt of 0 means that no failure is wanted; the three failure keys are written together
    // or not at all.
    if (package.failAt != 0) {
        ini.set("package", "failAt", std::to_string(package.failAt));
        ini.set("package", "failError", std::to_string(package.failError));
        ini.set("package", "failText", quoteValue(package.failText));
    }
    for (size_t i = 0; i < package.files.size(); ++i) {
        // For a package C:\T\a.msi and the target bin\x.exe the entry is
        // "bin\x.exe|payload\bin\x.exe", and the content goes to C:\T\payload\bin\x.exe.
        const std::u16string source = u"payload\\" + package.files[i].target;
        // Entries are keyed by their number from 1, here and in the sections below, so the list's
        // order can be read back from the keys.
        ini.set("files", std::to_string(i + 1), quoteValue(package.files[i].target + u"|" + source));
        const fs::path payload = hostPathOf(path.substr(0, path.rfind(u'\\')) + u"\\" + source);
        fs::create_directories(payload.parent_path());
        std::ofstream out(payload, std::ios::binary | std::ios::trunc);
        out << package.files[i].content;
        if (!out) throw std::runtime_error("cannot write a payload file");
    }
    for (size_t i = 0; i < package.registry.size(); ++i)
        ini.set("registry", std::to_string(i + 1), quoteValue(package.registry[i]));
    for (size_t i = 0; i < package.services.size(); ++i)
        ini.set("services", std::to_string(i + 1), quoteValue(package.services[i].first + u"|" + package.services[i].second));
    for (size_t i = 0; i < package.firewallRules.size(); ++i)
        ini.set("firewall", std::to_string(i + 1),
                quoteValue(package.firewallRules[i].first + u"|" + package.firewallRules[i].second));
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << ini.text();
    if (!out) throw std::runtime_error("cannot write the package");
}

}  // namespace wsi::testkit
