// Installed products and firewall rules of the machine, registered where Windows registers
// them: products under HKLM "SOFTWARE\Classes\Installer" ("Products\<packed code>" with its
// "ProductName", and "UpgradeCodes\<packed upgrade code>" with one value per related product,
// in installation order); rules as values of the firewall policy's key "FirewallRules". What a
// product's removal takes away, which Windows reads from the cached package, is in
// msi/products/<code>.ini.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wsi/types.h"

namespace wsi {

// What a product's removal takes with it, as its package declared it.
struct ProductRecord {
    std::u16string productCode;   // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case
    std::u16string upgradeCode;
    std::u16string name;
    std::vector<std::u16string> files;          // Windows paths deleted by the removal
    // Registry values deleted: "<root>\<key>|<value>[|32|64]", root HKLM or HKCU.
    std::vector<std::u16string> registryValues;
    std::vector<std::u16string> services;       // services stopped and deleted
    std::vector<std::u16string> firewallRules;  // rule names deleted
    // Folders the install created, removed when the removal leaves them empty (deepest first).
    std::vector<std::u16string> folders = {};
    std::u16string version = {};
    // A removal that fails: msiexec answers this code and the product stays (0: it goes).
    DWORD removalError = 0;
};

std::vector<ProductRecord> productRecords();
std::optional<ProductRecord> productRecord(std::u16string_view productCode);
void saveProductRecord(const ProductRecord& record);
// Removes the product with what it declared; ERROR_UNKNOWN_PRODUCT when it is not installed,
// the product's removal error (and nothing removed) when it declares one.
DWORD removeProduct(std::u16string_view productCode);
// The cached copy of an installed product's package (its description and file payloads),
// which a repair reads again; removed with the product.
std::filesystem::path productCacheFolder(std::u16string_view productCode);
// The key of the product's entry in the programs list (below HKLM, 64-bit view):
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<code>".
std::u16string programsListKey(std::u16string_view productCode);
// Product codes removed from this machine, in order (msi/removed.txt).
std::vector<std::u16string> removedProducts();

// "{8-4-4-4-12}" of hexadecimal digits, upper-cased; empty when the text is no GUID.
std::u16string canonicalGuid(std::u16string_view text);
// The installer's packed form of a canonical GUID (32 digits: the first three groups
// reversed, every following byte's digits swapped), and back.
std::u16string packedGuid(std::u16string_view canonical);
std::u16string unpackedGuid(std::u16string_view packed);

// One rule of the firewall, stored as the Windows rule text
// "v2.10|Action=Allow|Active=TRUE|Dir=In|App=<program>|Name=<name>|".
struct FirewallRule {
    std::u16string name;
    std::u16string direction = u"In";
    std::u16string action = u"Allow";
    std::u16string program;
    bool enabled = true;
};

std::vector<FirewallRule> firewallRules();
void addFirewallRule(const FirewallRule& rule);
// Deletes every rule of that name (and of that program, when one is given); the count.
size_t deleteFirewallRules(std::u16string_view name, std::u16string_view program = {});

// A value may go into a rule or a tool's arguments only without quotes, "|", control
// characters or line breaks: such a value is refused, never passed on.
bool safeToolValue(std::u16string_view value);

}  // namespace wsi

namespace wsi {

// The arguments of a stand-in tool's command line (after the program name): separated by
// blanks; a value may be quoted as a whole ("x y" or key="x y"). A quote anywhere else, an
// unclosed quote, "|" or a control character makes the line unsafe: false, and nothing of it
// may be used.
bool splitToolArguments(std::u16string_view commandLine, std::vector<std::u16string>& arguments);

}  // namespace wsi
