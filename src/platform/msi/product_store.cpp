// Installed products of the machine: their registration, their removal, and the related
// products of an upgrade code.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "msi.h"
#include "winsvc.h"
#include "wsi/file_api.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/kernel.h"
#include "wsi/records.h"
#include "wsi/registry_api.h"
#include "wsi/registry_store.h"
#include "wsi/service_store.h"

namespace wsi {

namespace {

std::filesystem::path folder() { return machine().store("msi"); }
std::filesystem::path productsFolder() {
    std::error_code ec;
    std::filesystem::create_directories(folder() / "products", ec);
    return folder() / "products";
}
std::filesystem::path lockFile() { return folder() / ".lock"; }
std::filesystem::path manifestOf(std::u16string_view code) { return productsFolder() / (recordFileName(code) + ".ini"); }

const std::u16string kProducts = u"SOFTWARE\\Classes\\Installer\\Products";
const std::u16string kUpgradeCodes = u"SOFTWARE\\Classes\\Installer\\UpgradeCodes";

const char* kLists[] = {"files", "registry", "services", "firewall", "folders"};
constexpr int kListCount = 5;

std::vector<std::u16string>& listOf(ProductRecord& r, int i) {
    switch (i) {
        case 0: return r.files;
        case 1: return r.registryValues;
        case 2: return r.services;
        case 3: return r.firewallRules;
        default: return r.folders;
    }
}

void readManifest(ProductRecord& r) {
    const Ini ini = Ini::load(manifestOf(r.productCode));
    for (int i = 0; i < kListCount; ++i)
        for (const auto& key : ini.keys(kLists[i])) listOf(r, i).push_back(unquoteValue(ini.get(kLists[i], key)));
    r.removalError = static_cast<DWORD>(ini.getInt("product", "removalError", 0));
    r.version = unquoteValue(ini.get("product", "version"));
}

void writeManifest(ProductRecord r) {
    Ini ini;
    ini.set("product", "code", quoteValue(r.productCode));
    if (r.removalError != 0) ini.set("product", "removalError", std::to_string(r.removalError));
    if (!r.version.empty()) ini.set("product", "version", quoteValue(r.version));
    for (int i = 0; i < kListCount; ++i) {
        const auto& list = listOf(r, i);
        for (size_t k = 0; k < list.size(); ++k) ini.set(kLists[i], std::to_string(k + 1), quoteValue(list[k]));
    }
    writeFileAtomically(manifestOf(r.productCode), ini.text());
}

std::u16string textOf(const reg::Value* v) { return v == nullptr ? std::u16string() : textOfRegistryData(v->data); }

// The upgrade code a product is registered under; empty when none.
std::u16string upgradeCodeOf(const reg::Hive& hive, const std::u16string& packedProduct) {
    const reg::Key* codes = hive.find(kUpgradeCodes);
    if (codes == nullptr) return {};
    for (const auto& [folded, key] : codes->children)
        if (key->value(packedProduct) != nullptr) return unpackedGuid(key->name);
    return {};
}

// Deletes one declared registry value: "<root>\<key>|<value>[|32|64]".
void deleteRegistryValue(const std::u16string& declared) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = declared.find(u'|', start);
        parts.push_back(declared.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
        if (bar == std::u16string::npos) break;
        start = bar + 1;
    }
    if (parts.size() < 2) return;
    const size_t slash = parts[0].find(u'\\');
    if (slash == std::u16string::npos) return;
    const std::u16string root = parts[0].substr(0, slash);
    HKEY rootKey = equalNoCase(root, u"HKLM") || equalNoCase(root, u"HKEY_LOCAL_MACHINE") ? HKEY_LOCAL_MACHINE
                   : equalNoCase(root, u"HKCU") || equalNoCase(root, u"HKEY_CURRENT_USER") ? HKEY_CURRENT_USER
                                                                                          : nullptr;
    if (rootKey == nullptr) return;
    REGSAM view = 0;
    if (parts.size() > 2) view = parts[2] == u"64" ? KEY_WOW64_64KEY : parts[2] == u"32" ? KEY_WOW64_32KEY : 0;
    HKEY key = nullptr;
    const std::u16string subKey = parts[0].substr(slash + 1);
    if (RegOpenKeyExW(rootKey, subKey.c_str(), 0, KEY_WRITE | view, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, parts[1].c_str());
    RegCloseKey(key);
}

// Whether the removal may delete the declared file or folder: a name of the machine's drives
// whose folder is reached without a link, found as the delete itself finds it. A link on the
// way (a folder link at a product folder's place) may lead into a user's folder, which the
// removal never reaches into. The last name is not resolved: a link there is deleted itself,
// as Windows Installer deletes it, and what it leads to stays.
bool reachedWithoutLinks(const std::u16string& declared) {
    const auto entry = namedEntry(declared);
    if (!entry || entry->path.isRoot()) return false;
    // A folder that is gone holds nothing: the delete finds nothing there either.
    if (!entry->folder) return true;
    const std::string drive = pathOfFd(entry->path.root.get());
    const std::string parent = entry->path.parent();
    return !drive.empty() && pathOfFd(entry->folder.get()) == (parent == "." ? drive : drive + "/" + parent);
}

// Deletes one declared file as the removal would on Windows: through DeleteFileW, so a file
// in use, running or read-only stays. A file not reached that way is left alone and noted.
void deleteDeclaredFile(const std::u16string& declared) {
    if (!reachedWithoutLinks(declared)) {
        appendToolLog("msiexec", u"skipped " + declared + u": not a file of the machine");
        return;
    }
    DeleteFileW(declared.c_str());
}

// The products registered in the hive; the caller holds the msi lock.
std::vector<ProductRecord> productRecordsLocked() {
    std::vector<ProductRecord> out;
    const auto hive = reg::requireHive("HKLM");
    if (!hive) return out;
    const reg::Key* products = hive->find(kProducts);
    if (products == nullptr) return out;
    for (const auto& [folded, key] : products->children) {
        ProductRecord r;
        r.productCode = unpackedGuid(key->name);
        if (r.productCode.empty()) continue;
        r.name = textOf(key->value(u"ProductName"));
        r.upgradeCode = upgradeCodeOf(*hive, key->name);
        readManifest(r);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<ProductRecord> productRecordLocked(std::u16string_view productCode) {
    const std::u16string code = canonicalGuid(productCode);
    if (code.empty()) return std::nullopt;
    for (auto& r : productRecordsLocked())
        if (r.productCode == code) return r;
    return std::nullopt;
}

}  // namespace

std::u16string canonicalGuid(std::u16string_view text) {
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return {};
    std::u16string out(text);
    for (size_t i = 1; i < 37; ++i) {
        char16_t& c = out[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != u'-') return {};
            continue;
        }
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - 32);
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return {};
    }
    return out;
}

std::u16string packedGuid(std::u16string_view canonical) {
    std::u16string digits;
    for (char16_t c : canonical)
        if (c != u'{' && c != u'}' && c != u'-') digits += c;
    if (digits.size() != 32) return {};
    std::u16string out;
    out.append(digits.rbegin() + 24, digits.rbegin() + 32);  // first group, reversed
    out.append(digits.rbegin() + 20, digits.rbegin() + 24);
    out.append(digits.rbegin() + 16, digits.rbegin() + 20);
    for (size_t i = 16; i < 32; i += 2) {
        out += digits[i + 1];
        out += digits[i];
    }
    return out;
}

std::u16string unpackedGuid(std::u16string_view packed) {
    if (packed.size() != 32) return {};
    // Packing is its own inverse on the 32 digits.
    const std::u16string digits = packedGuid(std::u16string(packed.substr(0, 8)) + u"-" +
                                             std::u16string(packed.substr(8, 4)) + u"-" +
                                             std::u16string(packed.substr(12, 4)) + u"-" +
                                             std::u16string(packed.substr(16)));
    if (digits.size() != 32) return {};
    return canonicalGuid(u"{" + digits.substr(0, 8) + u"-" + digits.substr(8, 4) + u"-" + digits.substr(12, 4) +
                         u"-" + digits.substr(16, 4) + u"-" + digits.substr(20) + u"}");
}

std::vector<ProductRecord> productRecords() {
    FileLock lock(lockFile(), false);
    return productRecordsLocked();
}

std::optional<ProductRecord> productRecord(std::u16string_view productCode) {
    FileLock lock(lockFile(), false);
    return productRecordLocked(productCode);
}

void saveProductRecord(const ProductRecord& record) {
    ProductRecord r = record;
    r.productCode = canonicalGuid(r.productCode);
    r.upgradeCode = canonicalGuid(r.upgradeCode);
    if (r.productCode.empty()) return;
    FileLock lock(lockFile(), true);
    writeManifest(r);
    reg::changeHive("HKLM", [&](reg::Hive& hive, bool& changed) -> long {
        bool created = false;
        const std::u16string packed = packedGuid(r.productCode);
        reg::Key* product = hive.create(kProducts + u"\\" + packed, created, wallClockFileTime());
        if (reg::Value* v = product->value(u"ProductName")) v->data = registryTextData(r.name);
        else product->values.push_back({u"ProductName", 1, registryTextData(r.name)});
        if (!r.upgradeCode.empty()) {
            reg::Key* related = hive.create(kUpgradeCodes + u"\\" + packedGuid(r.upgradeCode), created, wallClockFileTime());
            if (related->value(packed) == nullptr) related->values.push_back({packed, 1, registryTextData(u"")});
        }
        changed = true;
        return 0;
    });
}

DWORD removeProduct(std::u16string_view productCode) {
    // Held from the look-up to the record's removal, so two removals of one product remove it once.
    FileLock lock(lockFile(), true);
    const auto r = productRecordLocked(productCode);
    if (!r) return ERROR_UNKNOWN_PRODUCT;
    if (r->removalError != 0) return r->removalError;
    for (const auto& service : r->services) {
        // Stopped at once (the installer does not wait for the stop delay) and deleted.
        removeServiceRecord(service);
    }
    for (const auto& rule : r->firewallRules) deleteFirewallRules(rule);
    for (const auto& value : r->registryValues) deleteRegistryValue(value);
    for (const auto& file : r->files) deleteDeclaredFile(file);
    // Deepest first; a folder that still holds something stays.
    std::vector<std::u16string> folders = r->folders;
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& folder : folders)
        if (reachedWithoutLinks(folder)) RemoveDirectoryW(folder.c_str());
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, programsListKey(r->productCode).c_str(), KEY_WOW64_64KEY, 0);
    const std::u16string packed = packedGuid(r->productCode);
    reg::changeHive("HKLM", [&](reg::Hive& hive, bool& changed) -> long {
        changed = hive.remove(kProducts + u"\\" + packed);
        if (!r->upgradeCode.empty()) {
            const std::u16string relatedPath = kUpgradeCodes + u"\\" + packedGuid(r->upgradeCode);
            if (reg::Key* related = hive.find(relatedPath)) {
                changed |= std::erase_if(related->values, [&](const reg::Value& v) { return equalNoCase(v.name, packed); }) != 0;
                if (related->values.empty() && related->children.empty()) hive.remove(relatedPath);
            }
        }
        return 0;
    });
    std::error_code ec;
    std::filesystem::remove(manifestOf(r->productCode), ec);
    std::filesystem::remove_all(productCacheFolder(r->productCode), ec);
    std::ofstream out(folder() / "removed.txt", std::ios::app | std::ios::binary);
    out << toUtf8(r->productCode) << "\n";
    return 0;
}

std::filesystem::path productCacheFolder(std::u16string_view productCode) {
    return folder() / "cache" / recordFileName(canonicalGuid(productCode));
}

std::u16string programsListKey(std::u16string_view productCode) {
    return u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + canonicalGuid(productCode);
}

std::vector<std::u16string> removedProducts() {
    std::vector<std::u16string> out;
    std::ifstream in(folder() / "removed.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(toUtf16(line));
    return out;
}

}  // namespace wsi

using namespace wsi;

static UINT enumRelatedProducts(LPCWSTR upgradeCode, DWORD reserved, DWORD productIndex, LPWSTR productBuffer);

// A damaged hive is the installer's "configuration data is corrupt", never "no more items"
// (which a caller takes for "nothing installed").
UINT MsiEnumRelatedProductsW(LPCWSTR upgradeCode, DWORD reserved, DWORD productIndex, LPWSTR productBuffer) {
    UINT error = ERROR_SUCCESS;
    const UINT result = reg::failClosed<UINT>(
        ERROR_BAD_CONFIGURATION, [&] { return enumRelatedProducts(upgradeCode, reserved, productIndex, productBuffer); },
        [&](DWORD) { error = ERROR_BAD_CONFIGURATION; });
    return error != ERROR_SUCCESS ? error : result;
}

static UINT enumRelatedProducts(LPCWSTR upgradeCode, DWORD reserved, DWORD productIndex, LPWSTR productBuffer) {
    if (upgradeCode == nullptr || reserved != 0 || productBuffer == nullptr) return ERROR_INVALID_PARAMETER;
    const std::u16string code = canonicalGuid(upgradeCode);
    if (code.empty()) return ERROR_INVALID_PARAMETER;
    // The related products are the values of the upgrade code's key, in the order installed.
    const auto hive = reg::requireHive("HKLM");
    const reg::Key* related = hive ? hive->find(u"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\" + packedGuid(code)) : nullptr;
    if (related == nullptr || productIndex >= related->values.size()) return ERROR_NO_MORE_ITEMS;
    const std::u16string product = unpackedGuid(related->values[productIndex].name);
    if (product.empty()) return ERROR_BAD_CONFIGURATION;
    std::char_traits<char16_t>::copy(productBuffer, product.c_str(), product.size() + 1);
    return ERROR_SUCCESS;
}
