// The registry's hives: one text file per hive in the machine's registry/ folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Removes a key with everything below it; false when it does not exist.
    bool remove(std::u16string_view path);

    // The text form (see store.cpp); parse answers false for a text that is not one.
    std::string text() const;
    static bool parse(const std::string& text, Hive& hive, std::string* error = nullptr);

private:
    std::unique_ptr<Key> root_;
};

// The hive files of the current machine: "HKLM" and "HKCU" (the user's hive).
// Reads take a shared lock and see the last complete write; writes take the exclusive
// lock, change a fresh copy and replace the file atomically.
std::shared_ptr<const Hive> readHive(const std::string& name, bool* corrupt = nullptr);
// The change function answers whether it changed anything; the result is the change
// function's result code, or ERROR_REGISTRY_CORRUPT / ERROR_CANTWRITE from the store.
long writeHive(const std::string& name, const std::function<long(Hive&, bool& changed)>& change);

}  // namespace wsi::reg
