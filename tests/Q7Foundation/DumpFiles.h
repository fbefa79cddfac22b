// The crash dumps a test program leaves beside its own executable.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "Q7Foundation/Q7FileSystem.h"

namespace testing_dumps {

// Names of the dump files, without the "<executable>." prefix.
inline std::set<std::string> dumpFiles() {
    namespace fs = std::filesystem;
    const fs::path exe(Morv::modulePath().toStdString());
    const std::string prefix = exe.filename().string() + ".";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(exe.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4 && name.substr(name.size() - 4) == ".dmp")
            names.insert(name.substr(prefix.size()));
    }
    return names;
}

inline void removeDumpFiles() {
    namespace fs = std::filesystem;
    const fs::path exe(Morv::modulePath().toStdString());
    for (const std::string& name : dumpFiles()) fs::remove(exe.parent_path() / (exe.filename().string() + "." + name));
}

}  // namespace testing_dumps
