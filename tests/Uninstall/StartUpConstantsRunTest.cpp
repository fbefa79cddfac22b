// The uninstaller as a process of a fresh simulated machine: the process-wide constants of every
// library are in the program and in place when its run reads them, and the exit that destroys
// them in reverse order leaves AddressSanitizer, its leak checker and UndefinedBehaviorSanitizer
// nothing to report (without the sanitizers the reports folder simply stays empty).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "Q7Foundation/Q7String.h"
#include "UninstallerRunMachine.h"

namespace {

using namespace uninstallerrun;

// Sets a sanitizer's options for the processes this test starts, and gives the old ones back.
class SanitizerOptions {
public:
    SanitizerOptions(const char* name, const std::string& reportPath) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        const std::string options = (m_old ? *m_old + ":" : std::string()) + "log_path=" + reportPath;
        ::setenv(name, options.c_str(), 1);
    }
    ~SanitizerOptions() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::string utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

class StartUpConstantsRun : public UninstallerRun {
protected:
    void SetUp() override {
        reports = fs::temp_directory_path() / ("startup-constants-" + std::to_string(::getpid()));
        fs::remove_all(reports);
        fs::create_directories(reports);
    }
    void TearDown() override {
        UninstallerRun::TearDown();
        fs::remove_all(reports);
    }
    std::string sanitizerReports() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(reports)) text += wsi::readWholeFile(entry.path());
        return text;
    }

    fs::path reports;
};

// One row of each table and of the names no code of the program reads: the linker kept them.
TEST_F(StartUpConstantsRun, TheProgramHoldsTheConstantsOfEveryLibrary) {
    const std::string image = wsi::readWholeFile(UNINSTALLER_EXE);
    for (const char16_t* text : {u"UpdateNamvoInfo", u"AnalyticsDeviceInCharge", u"Monitoring_Failover_ActionAckLog.db",
                                 u"x-rtsp-tunnelled", u"Q7_APP_SETUP_UPDATE_HOTSETUP", u"Middle Level Administrators",
                                 u"BackgroundSubtraction", u"signremote.exe", u"~!@#$%^&*()_+MALVOROOT"})
        EXPECT_NE(image.find(utf16Bytes(text)), std::string::npos) << Morv::Q7String(text).toStdString();
}

// The empty install folders go by their names, the root stays for the file left in it, and the
// run and its exit end cleanly.
TEST_F(StartUpConstantsRun, AQuietRunReadsThemAndExitsWithoutAReport) {
    const SanitizerOptions asan("ASAN_OPTIONS", (reports / "asan").string());
    const SanitizerOptions ubsan("UBSAN_OPTIONS", (reports / "ubsan").string());
    build(installed()
              .folder(root + u"\\Server")
              .folder(root + u"\\Client")
              .folder(root + u"\\Install")
              .file(root + u"\\keep.txt", "k"),
          u"C:\\Temp\\Copy\\Uninstall.exe");
    EXPECT_EQ(run(u"/quiet"), 0u);
    for (const char16_t* folder : {u"\\Server", u"\\Client", u"\\Install"})
        EXPECT_FALSE(machine->exists(root + folder)) << Morv::Q7String(folder).toStdString();
    EXPECT_EQ(machine->readFile(root + u"\\keep.txt"), "k");
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
