// The test kit's whole-machine snapshot: every file and folder of the machine's drives (size
// and content hash; shortcut files with their target), every key and value of its registry
// hives, and its services, installed products and firewall rules as the stores report them.
// Two snapshots compare into a readable difference, one line per item added, removed or
// changed, so that a scenario test can show that nothing outside what it expects changed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wsi/testkit.h"

namespace wsi::testkit {

// Items by their key "<kind> <name>" (UTF-8); the value is the item's state in one line.
// Kinds and names:
//   folder   C:\Program Files
//   file     C:\Program Files\MALVO\a.dll            "size 3, hash 0123456789abcdef" (FNV-1a), and
//            ", read-only" when it is; for a shortcut file (".lnk") ", shortcut to \"<target>\""
//            with its arguments when it has some
//   link     C:\Data\Current                         "to <host link text>"
//   regkey   HKLM\SOFTWARE\WOW6432Node\MALVO
//   regvalue HKLM\SOFTWARE\WOW6432Node\MALVO|Path    "REG_SZ \"C:\Program Files\MALVO\""
//            (the name "@" for the key's default value)
//   hive     HKCU                                    "damaged" (a hive that cannot be read)
//   service  MalvoServer                             display name, image, start type, state
//   product  {PRODUCT-CODE}                          name and upgrade code
//   firewall <rule name>|<program>                   direction, action, enabled
struct MachineSnapshot {
    struct Item {
        // What the item belongs to, for SnapshotDifference::outside: its path, the key of a
        // registry value, the name of a service or rule, the code of a product.
        std::u16string owner;
        std::string state;
        bool operator==(const Item&) const = default;
    };
    std::map<std::string, Item> items;
};

// Every item of the machine this process uses now (the one the TestMachine made current).
MachineSnapshot snapshotMachine(const TestMachine& machine);

// One item that differs.
struct SnapshotChange {
    enum Kind { Added, Removed, Changed };
    Kind kind = Changed;
    std::string key;
    std::u16string owner;
    std::string before;  // empty for an added item
    std::string after;   // empty for a removed item
    // "added <key>: <state>", "removed <key>: <state>", "changed <key>: <before> -> <after>"
    // (": <state>" left out for an item without a state).
    std::string line() const;
};

struct SnapshotDifference {
    // In key order.
    std::vector<SnapshotChange> changes;

    bool empty() const { return changes.empty(); }
    std::vector<std::string> lines() const;
    // Every line, each ended by a line feed; empty when nothing differs.
    std::string text() const;
    // The difference without the items whose owner is one of the names or lies below one
    // (compared without regard to case; below means after a "\"): a path, a registry key
    // ("HKLM\..."), a service name, a product code or a rule name.
    SnapshotDifference outside(const std::vector<std::u16string>& names) const;
};

SnapshotDifference compareSnapshots(const MachineSnapshot& before, const MachineSnapshot& after);

}  // namespace wsi::testkit
