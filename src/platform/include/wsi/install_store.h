// Installed products (msi/products/<code>.ini) and firewall rules (firewall/rules.txt) of
// the machine, and what removing a product takes away.
#pragma once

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
    uint64_t sequence = 0;        // installation order
    std::vector<std::u16string> files;          // Windows paths deleted by the removal
    // Registry values deleted: "<root>\<key>|<value>[|32|64]", root HKLM or HKCU.
    std::vector<std::u16string> registryValues;
    std::vector<std::u16string> services;       // services stopped and deleted
    std::vector<std::u16string> firewallRules;  // rule names deleted
};

std::vector<ProductRecord> productRecords();  // in installation order
std::optional<ProductRecord> productRecord(std::u16string_view productCode);
void saveProductRecord(const ProductRecord& record);
// Removes the product with what it declared; ERROR_UNKNOWN_PRODUCT when it is not installed.
DWORD removeProduct(std::u16string_view productCode);
// Product codes removed from this machine, in order (msi/removed.txt).
std::vector<std::u16string> removedProducts();

// "{8-4-4-4-12}" of hexadecimal digits, upper-cased; empty when the text is no GUID.
std::u16string canonicalGuid(std::u16string_view text);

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
