// The test kit's installer packages: a ".msi" of the simulated machine is a description file
// (an INI text) of what the product installs, with its payload files beside it:
//   [package]  productCode, upgradeCode, name, version; failAt (the 1-based action at which
//              the install fails, counting files, registry values, services and firewall
//              rules in that order), failError and failText (the error it reports)
//   [files]    n = "<target below TARGETDIR>|<source below the package's folder>"
//   [registry] n = "<HKLM|HKCU>\<key>|<name>|<text, or dword:<hex>>[|32|64]"; [ProductCode],
//              [ProductName], [ProductVersion], [UpgradeCode] and [TARGETDIR] are replaced
//   [services] n = "<service name>|<program below TARGETDIR>"
//   [firewall] n = "<rule name>|<program below TARGETDIR>"
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wsi/testkit.h"

namespace wsi::testkit {

struct MsiPackageFile {
    std::u16string target;  // below TARGETDIR
    std::string content;
};

struct MsiPackage {
    std::u16string productCode;
    std::u16string upgradeCode;
    std::u16string name;
    std::u16string version = u"1.0.0";
    std::vector<MsiPackageFile> files;
    std::vector<std::u16string> registry;
    std::vector<std::pair<std::u16string, std::u16string>> services;       // name, program
    std::vector<std::pair<std::u16string, std::u16string>> firewallRules;  // rule, program
    int failAt = 0;
    uint32_t failError = 1603;
    std::u16string failText;
};

// Writes the package at the Windows path of the machine this process uses, its payload files
// in the folder "payload" beside it.
void writeMsiPackage(const std::u16string& path, const MsiPackage& package);

}  // namespace wsi::testkit
