// The crash dumps a test program leaves beside its own executable (whose Windows path lies
// in the simulated machine).
#pragma once

#include <alloca.h>
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "Q7Foundation/Q7CrashDump.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "wsi/testkit.h"

namespace testing_dumps {

// Names of the dump files whose name holds tag, without the "<executable>." prefix. Tests
// run side by side in one folder, so each looks only at the dumps named after its own tag.
inline std::set<std::string> dumpFiles(const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path exe(wsi::testkit::hostPathOf(Morv::modulePath().str()));
    const std::string prefix = exe.filename().string() + ".";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(exe.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4 && name.substr(name.size() - 4) == ".dmp" &&
            name.find(tag, prefix.size()) != std::string::npos)
            names.insert(name.substr(prefix.size()));
    }
    return names;
}

inline void removeDumpFiles(const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path exe(wsi::testkit::hostPathOf(Morv::modulePath().str()));
    for (const std::string& name : dumpFiles(tag)) fs::remove(exe.parent_path() / (exe.filename().string() + "." + name));
}

// The bytes of the crash dump the program writes now from the calling thread, named after
// tag; the file is removed again. Empty when no single dump was written.
inline std::string crashDumpNow(const std::string& tag) {
    namespace fs = std::filesystem;
    removeDumpFiles(tag);
    const std::u16string name(tag.begin(), tag.end());
    Morv::writeCrashDumpNamed(nullptr, name.c_str());
    const std::set<std::string> names = dumpFiles(tag);
    std::string bytes;
    if (names.size() == 1) {
        const fs::path exe(wsi::testkit::hostPathOf(Morv::modulePath().str()));
        std::ifstream file(exe.parent_path() / (exe.filename().string() + "." + *names.begin()), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    removeDumpFiles(tag);
    return bytes;
}

// The same, written from below a frame that keeps untouched what earlier calls left on the
// stack beneath the caller, as a fault deep in a later call with large buffers of its own
// would find it: every byte those calls left there is in the dump.
__attribute__((noinline)) inline std::string crashDumpOverStaleStack(const std::string& tag) {
    constexpr size_t staleBytes = 256 * 1024;
    void* untouched = alloca(staleBytes);
    asm volatile("" : : "r"(untouched) : "memory");
    return crashDumpNow(tag);
}

// A secret made at run time and kept on the heap only, so that the test's own frames never
// hold it: letters and digits, as passphrases and passwords are typed.
inline std::unique_ptr<std::string> freshSecret(size_t length) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto secret = std::make_unique<std::string>(length, '\0');
    auto random = std::make_unique<unsigned char[]>(length);
    EXPECT_EQ(RAND_bytes(random.get(), static_cast<int>(length)), 1);
    for (size_t i = 0; i < length; ++i) (*secret)[i] = alphabet[random[i] % (sizeof alphabet - 1)];
    return secret;
}

// Whether the bytes hold the secret as UTF-8 or as UTF-16.
inline bool holdsSecret(const std::string& bytes, const std::string& secret) {
    auto wide = std::make_unique<std::string>();
    for (char c : secret) {
        wide->push_back(c);
        wide->push_back('\0');
    }
    return bytes.find(secret) != std::string::npos || bytes.find(*wide) != std::string::npos;
}

}  // namespace testing_dumps
