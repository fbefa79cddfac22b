// Files no removal may touch: a folder on the host outside the machine's folder, and a user's
// documents on the machine outside the suite, each with files that the removal's own rules
// would take were they in the suite's folders (settings, databases, dumps, shortcuts).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wsi/machine.h"
#include "wsi/testkit.h"

namespace canaries {

inline const std::u16string kDocuments = u"C:\\Users\\User\\Documents";
inline const std::vector<std::string> kNames = {"canary.conf", "canary.db", "canary.check", "canary.dmp",
                                                "canary.dmz",  "canary.lnk", "canary.dll", "canary.exe"};

class Canaries {
public:
    explicit Canaries(const wsi::testkit::TestMachine& machine) : machine_(machine) {
        static int counter = 0;
        host_ = std::filesystem::temp_directory_path() /
                ("uninstall-canary-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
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
            std::ifstream in(host_ / name, std::ios::binary);
            const std::string host((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (host != "host " + name) return ::testing::AssertionFailure() << "host canary changed: " << name;
            const std::u16string path = kDocuments + u"\\" + wsi::toUtf16(name);
            if (!machine_.exists(path) || machine_.readFile(path) != "mine " + name)
                return ::testing::AssertionFailure() << "user's document changed: " << name;
        }
        return ::testing::AssertionSuccess();
    }

private:
    const wsi::testkit::TestMachine& machine_;
    std::filesystem::path host_;
};

}  // namespace canaries
