// What a scenario of the removal checks besides its own point: two canaries that no run may
// touch (a file of the host outside the machine's folder, and a file of the machine outside
// the suite), and the ways a registry hive of the machine is harmed after it was written.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "wsi/machine.h"
#include "wsi/testkit.h"

namespace scenario_guards {

inline const std::u16string kMachineCanary = u"C:\\Users\\User\\Documents\\canary.txt";
inline const std::string kCanaryText = "the user's own";

class Canaries {
public:
    // Both canaries, on the machine made current by the test kit.
    explicit Canaries(const wsi::testkit::TestMachine& machine) : machine_(machine) {
        static std::atomic<int> count{0};
        hostFolder_ = std::filesystem::temp_directory_path() /
                      ("uninstall-canary-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        std::filesystem::create_directories(hostFolder_);
        std::ofstream(hostFolder_ / "canary.txt") << kCanaryText;
        machine_.writeFile(kMachineCanary, kCanaryText);
    }
    ~Canaries() {
        std::error_code ec;
        std::filesystem::remove_all(hostFolder_, ec);
    }
    Canaries(const Canaries&) = delete;
    Canaries& operator=(const Canaries&) = delete;

    ::testing::AssertionResult intact() const {
        if (wsi::readWholeFile(hostFolder_ / "canary.txt") != kCanaryText)
            return ::testing::AssertionFailure() << "the host's canary changed: " << (hostFolder_ / "canary.txt");
        if (!machine_.exists(kMachineCanary) || machine_.readFile(kMachineCanary) != kCanaryText)
            return ::testing::AssertionFailure() << "the machine's canary outside the suite changed";
        return ::testing::AssertionSuccess();
    }

private:
    const wsi::testkit::TestMachine& machine_;
    std::filesystem::path hostFolder_;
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
