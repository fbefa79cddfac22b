// Installed products of the machine and their removal.
#include <cstdio>
#include <fstream>

#include "msi.h"
#include "winsvc.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/records.h"
#include "wsi/registry_api.h"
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
std::filesystem::path fileOf(std::u16string_view code) { return productsFolder() / (recordFileName(code) + ".ini"); }

const char* kLists[] = {"files", "registry", "services", "firewall"};

std::vector<std::u16string>& listOf(ProductRecord& r, int i) {
    switch (i) {
        case 0: return r.files;
        case 1: return r.registryValues;
        case 2: return r.services;
        default: return r.firewallRules;
    }
}

std::optional<ProductRecord> load(const std::filesystem::path& file) {
    bool ok = false;
    const std::string text = readWholeFile(file, &ok);
    if (!ok) return std::nullopt;
    const Ini ini = Ini::parse(text);
    if (!ini.has("product", "code")) return std::nullopt;
    ProductRecord r;
    r.productCode = unquoteValue(ini.get("product", "code"));
    r.upgradeCode = unquoteValue(ini.get("product", "upgradeCode"));
    r.name = unquoteValue(ini.get("product", "name"));
    r.sequence = static_cast<uint64_t>(ini.getInt("product", "sequence", 0));
    for (int i = 0; i < 4; ++i)
        for (const auto& key : ini.keys(kLists[i])) listOf(r, i).push_back(unquoteValue(ini.get(kLists[i], key)));
    return r;
}

void store(ProductRecord r) {
    Ini ini;
    ini.set("product", "code", quoteValue(r.productCode));
    ini.set("product", "upgradeCode", quoteValue(r.upgradeCode));
    ini.set("product", "name", quoteValue(r.name));
    ini.set("product", "sequence", std::to_string(r.sequence));
    for (int i = 0; i < 4; ++i) {
        const auto& list = listOf(r, i);
        for (size_t k = 0; k < list.size(); ++k) ini.set(kLists[i], std::to_string(k + 1), quoteValue(list[k]));
    }
    writeFileAtomically(fileOf(r.productCode), ini.text());
}

// Deletes one declared registry value: "<root>\<key>|<value>[|32|64]".
void deleteRegistryValue(const std::u16string& spec) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = spec.find(u'|', start);
        parts.push_back(spec.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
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

std::vector<ProductRecord> productRecords() {
    FileLock lock(lockFile(), false);
    std::vector<ProductRecord> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(productsFolder(), ec))
        if (entry.path().extension() == ".ini")
            if (auto r = load(entry.path())) out.push_back(*r);
    std::sort(out.begin(), out.end(), [](const ProductRecord& a, const ProductRecord& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.productCode < b.productCode;
    });
    return out;
}

std::optional<ProductRecord> productRecord(std::u16string_view productCode) {
    const std::u16string code = canonicalGuid(productCode);
    if (code.empty()) return std::nullopt;
    FileLock lock(lockFile(), false);
    return load(fileOf(code));
}

void saveProductRecord(const ProductRecord& record) {
    ProductRecord r = record;
    r.productCode = canonicalGuid(r.productCode);
    r.upgradeCode = canonicalGuid(r.upgradeCode);
    if (r.productCode.empty()) return;
    FileLock lock(lockFile(), true);
    if (r.sequence == 0) r.sequence = nextCounter(folder() / "sequence", 1);
    store(r);
}

DWORD removeProduct(std::u16string_view productCode) {
    const auto r = productRecord(productCode);
    if (!r) return ERROR_UNKNOWN_PRODUCT;
    for (const auto& service : r->services) {
        // Stopped at once (the installer does not wait for the stop delay) and deleted.
        removeServiceRecord(service);
    }
    for (const auto& rule : r->firewallRules) deleteFirewallRules(rule);
    for (const auto& value : r->registryValues) deleteRegistryValue(value);
    for (const auto& file : r->files) {
        std::error_code ec;
        std::filesystem::remove(hostPath(file), ec);
    }
    FileLock lock(lockFile(), true);
    std::error_code ec;
    std::filesystem::remove(fileOf(r->productCode), ec);
    std::ofstream out(folder() / "removed.txt", std::ios::app | std::ios::binary);
    out << toUtf8(r->productCode) << "\n";
    return 0;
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

UINT MsiEnumRelatedProductsW(LPCWSTR upgradeCode, DWORD reserved, DWORD productIndex, LPWSTR productBuffer) {
    if (upgradeCode == nullptr || reserved != 0 || productBuffer == nullptr) return ERROR_INVALID_PARAMETER;
    const std::u16string code = canonicalGuid(upgradeCode);
    if (code.empty()) return ERROR_INVALID_PARAMETER;
    DWORD index = 0;
    for (const auto& p : productRecords()) {
        if (p.upgradeCode != code) continue;
        if (index++ == productIndex) {
            std::char_traits<char16_t>::copy(productBuffer, p.productCode.c_str(), p.productCode.size() + 1);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_NO_MORE_ITEMS;
}

// The install side is not built yet.
INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL, HWND*) { return INSTALLUILEVEL_DEFAULT; }
INSTALLUI_HANDLERW MsiSetExternalUIW(INSTALLUI_HANDLERW, DWORD, LPVOID) { return nullptr; }
UINT MsiEnableLogW(DWORD, LPCWSTR, DWORD) { return ERROR_CALL_NOT_IMPLEMENTED; }
UINT MsiInstallProductW(LPCWSTR, LPCWSTR) { return ERROR_CALL_NOT_IMPLEMENTED; }
UINT MsiReinstallProductW(LPCWSTR, DWORD) { return ERROR_CALL_NOT_IMPLEMENTED; }
UINT MsiConfigureProductExW(LPCWSTR, int, INSTALLSTATE, LPCWSTR) { return ERROR_CALL_NOT_IMPLEMENTED; }
