// A simulated machine with the suite's install root, the run's settings, the default product
// identity and a running uninstall log, whose lines a test reads back after the step.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallInfo.h"
#include "ui/ProductIdentity.h"
#include "wsi/testkit.h"

class RemovalMachineTest : public ::testing::Test {
protected:
    static constexpr const char16_t* root = u"C:\\Program Files\\MALVO";
    static constexpr const char16_t* logFolder = u"C:\\Logs";
    // The suite's HKLM key as a 32-bit program sees it, where the hive stores it.
    static constexpr const char16_t* suiteKey32 = u"SOFTWARE\\WOW6432Node\\MALVO";

    void start(wsi::testkit::MachineBuilder builder) {
        log.reset();
        info.reset();
        machine.reset();
        machine = builder.folder(logFolder).build();
        // What an earlier test found remaining is no part of this one's run.
        Morv::resetRemovalOutcome();
        Morv::productIdentity = Morv::ProductIdentity{};
        info = std::make_unique<UninstallInfo>();
        info->installRoot = Morv::Q7String(root);
        info->programType = 2;
        log = std::make_unique<Morv::InstallFileLog>();
        ASSERT_TRUE(log->start(Morv::Q7String(logFolder), u"uninstall", 0));
    }
    void TearDown() override {
        log.reset();
        info.reset();
        machine.reset();
        Morv::productIdentity = Morv::ProductIdentity{};
    }
    // Stops the log and gives every line it wrote.
    std::string logText() {
        log->stop();
        std::vector<Morv::Q7String> names;
        Morv::listFiles(Morv::Q7String(logFolder), u"txt", &names);
        std::string text;
        for (const auto& name : names) text += machine->readFile(std::u16string(logFolder) + u"\\" + name.str());
        return text;
    }
    static std::string narrow(const std::u16string& text) { return Morv::Q7String(text).toStdString(); }
    // Whether the log text holds a line that begins with the given text.
    static ::testing::AssertionResult logHolds(const std::string& text, const std::string& line) {
        if (text.find("]" + line) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no line \"" << line << "\" in the log:\n" << text;
    }

    // Keeps the file open without delete sharing while it lives, so that deleting it fails
    // with ERROR_SHARING_VIOLATION.
    class HeldOpen {
    public:
        explicit HeldOpen(const std::u16string& path)
            : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
        ~HeldOpen() {
            if (isOpen()) CloseHandle(handle_);
        }
        HeldOpen(const HeldOpen&) = delete;
        HeldOpen& operator=(const HeldOpen&) = delete;
        bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    private:
        HANDLE handle_;
    };

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    std::unique_ptr<UninstallInfo> info;
    std::unique_ptr<Morv::InstallFileLog> log;
};
