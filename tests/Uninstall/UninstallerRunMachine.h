// The uninstaller run as a real process of a fresh simulated machine, installed as the suite
// installs it: the program in "<install root>\InstallUpdate", "setup.config" in the root.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "wsi/machine.h"
#include "wsi/presenter.h"
#include "wsi/testkit.h"
#include "wsi/testkit_programs.h"

namespace uninstallerrun {

namespace fs = std::filesystem;
using wsi::testkit::MachineBuilder;

inline const std::u16string root = u"C:\\Program Files\\MALVO";
inline const std::u16string installFolder = root + u"\\InstallUpdate";
inline const std::u16string program = installFolder + u"\\Uninstall.exe";
inline const std::u16string suiteKey = u"SOFTWARE\\WOW6432Node\\MALVO";
inline const std::u16string launcherKey = u"SOFTWARE\\WOW6432Node\\MALVO\\MALVO_Launcher\\UI";

inline std::string setupConfig(const std::string& items) {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root version=\"1\">\r\n" + items + "</root>\r\n";
}

inline std::string identityObject(const std::string& oem, const std::string& cert = "0") {
    return "  <setup type=\"object\" key=\"1\">\r\n    <oem type=\"int32\" key=\"1\">" + oem +
           "</oem>\r\n    <type type=\"int32\" key=\"2\">1</type>\r\n    <cert type=\"uint32\" key=\"3\">" + cert + "</cert>\r\n"
           "  </setup>\r\n";
}

// A quiet run goes on to the removal: the update service's package is removed.
inline const char* const removedLine = "BaseQpv::uninstall [UpdateService]";

class UninstallerRun : public ::testing::Test {
protected:
    // The suite as installed: its key with "Path", the launcher's identity values, the program.
    static MachineBuilder installed() {
        // The real clock: the log's last lines get their full second to reach the file at exit.
        return MachineBuilder()
            .regString("HKLM", suiteKey, u"Path", root)
            .regDword("HKLM", suiteKey, u"ProgramTypes", 128)
            .regDword("HKLM", launcherKey, u"OEM", 1012)
            .folder(installFolder);
    }
    void build(MachineBuilder builder, const std::u16string& at = program) {
        machine = builder.build();
        const std::string image = machine->hostPath(at);
        fs::create_directories(fs::path(image).parent_path());
        ASSERT_TRUE(fs::copy_file(UNINSTALLER_EXE, image));
        programPath = at;
    }
    void TearDown() override { machine.reset(); }

    DWORD run(const std::u16string& arguments = {}) {
        return wsi::testkit::runAndWait(u"\"" + programPath + u"\"" + (arguments.empty() ? u"" : u" " + arguments));
    }
    // Every uninstall log file of the install folder, joined.
    std::string log() const {
        std::string text;
        const fs::path folder = machine->hostPath(installFolder);
        if (!fs::exists(folder)) return text;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("uninstall_log_", 0) == 0)
                text += wsi::readWholeFile(entry.path());
        return text;
    }
    std::string transcript() const { return wsi::readWholeFile(wsi::presenter::transcriptPath()); }
    std::string skinRecord() const { return wsi::readWholeFile(machine->root() / "ui" / "skin.ini"); }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    std::u16string programPath;
};

}  // namespace uninstallerrun
