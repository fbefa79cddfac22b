// The crash dumps a test program leaves beside its own executable (whose Windows path lies
// in the simulated machine).
#pragma once

#include <filesystem>
#include <set>
#include <string>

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

}  // namespace testing_dumps
