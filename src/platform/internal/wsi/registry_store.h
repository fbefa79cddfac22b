// The registry's hives: one text file per hive in the machine's registry/ folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "wsi/security_store.h"

namespace wsi::reg {

struct Value {
    std::u16string name;  // empty: the key's default value
    uint32_t type = 0;
    std::string data;     // the bytes as stored
};

struct Key {
    std::u16string name;
    std::vector<Value> values;  // in the order they were created
    std::map<std::u16string, std::unique_ptr<Key>> children;  // by upper-cased name
    int64_t lastWrite = 0;      // FILETIME units
    // The key's own access list; none: the hive's rules alone (see registry/api.cpp).
    std::optional<DaclRecord> dacl;

    Key* child(std::u16string_view name) const;
    Value* value(std::u16string_view name);
    const Value* value(std::u16string_view name) const;
    std::unique_ptr<Key> clone() const;
};

// Splits "A\B\C" into its components (empty ones dropped).
std::vector<std::u16string> splitPath(std::u16string_view path);

class Hive {
public:
    Hive();
    Hive(const Hive& other);
    Hive& operator=(const Hive& other);

    Key& root() { return *root_; }
    const Key& root() const { return *root_; }
    Key* find(std::u16string_view path) const;
    // Creates the key and every missing key above it; created tells whether it was new.
    Key* create(std::u16string_view path, bool& created, int64_t now);
    // Removes a key with everything below it; false when it does not exist. The removal is
    // noted with the hive's generation: a handle opened before it names a key that is gone,
    // also once another key is made under the same path.
    bool remove(std::u16string_view path);
    // Whether the key at the path, or one above it, was removed after the given generation.
    bool removedSince(std::u16string_view path, uint64_t generation) const;

    // The write count of the text this hive was read from, or that its write gives it.
    uint64_t generation = 0;
    // The text form (see store.cpp); parse answers false for a text that is not one.
    std::string text() const;
    static bool parse(const std::string& text, Hive& hive, std::string* error = nullptr);

private:
    std::unique_ptr<Key> root_;
    struct Removal {
        uint64_t generation;
        std::vector<std::u16string> parts;  // upper-cased
    };
    std::vector<Removal> removals_;
};

// The hive files of the current machine: "HKLM" and "HKCU" (the user's hive).
// Reads take a shared lock and see the last complete write; writes take the exclusive
// lock, change a fresh copy and replace the file atomically.
std::shared_ptr<const Hive> readHive(const std::string& name, bool* corrupt = nullptr);

// A hive that cannot be read: the services, installer and firewall stores fail closed with
// it (their Windows functions answer ERROR_REGISTRY_CORRUPT), never as "does not exist".
struct CorruptHive : std::runtime_error {
    explicit CorruptHive(const std::string& name) : std::runtime_error("registry hive " + name + " is damaged") {}
};
// A store's change that could not be written (a hive, a service's state file).
struct UnwritableStore : std::runtime_error {
    explicit UnwritableStore(const std::string& name) : std::runtime_error(name + " cannot be written") {}
};
// readHive and writeHive for the stores built on the registry: a damaged hive throws
// CorruptHive, a failed write UnwritableStore.
std::shared_ptr<const Hive> requireHive(const std::string& name);
long changeHive(const std::string& name, const std::function<long(Hive&, bool& changed)>& change);
// Runs a store's work for a Windows function: a damaged hive makes it set the last error to
// ERROR_REGISTRY_CORRUPT and answer failure.
template <typename Result, typename Work, typename SetError>
Result failClosed(Result failure, Work&& work, SetError setError) {
    try {
        return work();
    } catch (const CorruptHive&) {
        setError(1015);  // ERROR_REGISTRY_CORRUPT
        return failure;
    } catch (const UnwritableStore&) {
        setError(1013);  // ERROR_CANTWRITE
        return failure;
    }
}
// The change function answers whether it changed anything; the result is the change
// function's result code, or ERROR_REGISTRY_CORRUPT / ERROR_CANTWRITE from the store
// (ERROR_CANTWRITE also when the hive's lock cannot be had: a write without it could undo a
// concurrent one). The hive handed to the change carries the generation its write makes.
long writeHive(const std::string& name, const std::function<long(Hive&, bool& changed)>& change);

}  // namespace wsi::reg
