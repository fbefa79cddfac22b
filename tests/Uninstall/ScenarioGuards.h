// What a scenario of the removal checks besides its own point: canaries that no run may touch
// (files of the host outside the machine's folder, and a user's documents on the machine outside
// the suite), and the ways a registry hive of the machine is harmed after it was written.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wsi/machine.h"
#include "wsi/testkit.h"

namespace scenario_guards {

// The user's documents on the machine, and the files put there and on the host: names that the
// removal's own rules would take were they in the suite's folders (settings, databases, dumps,
// shortcuts, programs).
inline const std::u16string kDocuments = u"C:\\Users\\User\\Documents";
inline const std::vector<std::string> kNames = {"canary.conf", "canary.db", "canary.check", "canary.dmp",
                                                "canary.dmz",  "canary.lnk", "canary.dll", "canary.exe"};

class Canaries {
public:
    // Both sets of canaries, on the machine made current by the test kit.
    explicit Canaries(const wsi::testkit::TestMachine& machine) : machine_(machine) {
        static std::atomic<int> count{0};
        host_ = std::filesystem::temp_directory_path() /
                ("uninstall-canary-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        std::filesystem::create_directories(host_);
        for (const std::string& name : kNames) {
            std::ofstream(host_ / name, std::ios::binary) << "host " << name;
            machine_.writeFile(kDocuments + u"\\" + wsi::toUtf16(name), "mine " + name);
        }
    }
    ~Canaries() {
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
    }
    Canaries(const Canaries&) = delete;
    Canaries& operator=(const Canaries&) = delete;

    // The host folder outside the machine, as an absolute host path (a link target).
    std::string hostFolder() const { return host_.string(); }

    ::testing::AssertionResult intact() const {
        for (const std::string& name : kNames) {
            if (wsi::readWholeFile(host_ / name) != "host " + name)
                return ::testing::AssertionFailure() << "the host's canary changed: " << (host_ / name);
            const std::u16string path = kDocuments + u"\\" + wsi::toUtf16(name);
            if (!machine_.exists(path) || machine_.readFile(path) != "mine " + name)
                return ::testing::AssertionFailure() << "the user's document changed: " << name;
        }
        return ::testing::AssertionSuccess();
    }

private:
    const wsi::testkit::TestMachine& machine_;
    std::filesystem::path host_;
};

// How a hive file is harmed: a bad value line appended, its last line cut off (a torn write),
// or the key given an access list that lets only the system read it.
enum class HiveHarm { Appended, Cut, Denied };

inline const char* harmName(HiveHarm harm) {
    return harm == HiveHarm::Appended ? "appended" : harm == HiveHarm::Cut ? "cut" : "denied";
}

// Harms the hive ("HKLM" or "HKCU") of the machine; key is the hive's own path of the key
// that Denied locks (it must exist).
inline void harmHive(const wsi::testkit::TestMachine& machine, const std::string& hive, HiveHarm harm,
                     const std::string& key = {}) {
    const std::filesystem::path file = machine.root() / "registry" / (hive + ".reg");
    std::string text = wsi::readWholeFile(file);
    switch (harm) {
        case HiveHarm::Appended:
            text += "\"Broken\"=dword:zz\n";
            break;
        case HiveHarm::Cut:
            ASSERT_GT(text.size(), 8u);
            text.resize(text.size() - 5);
            break;
        case HiveHarm::Denied: {
            const std::string line = "\n[" + key + "]\n";
            const size_t at = text.find(line);
            ASSERT_NE(at, std::string::npos) << text;
            text.insert(at + line.size(), ";dacl WSI dacl 1\n;dacl protected\n;dacl A 03 000F003F S-1-5-18\n");
            break;
        }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace scenario_guards
