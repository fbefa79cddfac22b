// A fresh machine with the system tools (sc, msiexec, netsh) on a fast virtual clock; the
// programs a test started are ended with it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "wsi/testkit_programs.h"

class ProgramMachineTest : public ::testing::Test {
protected:
    // Virtual milliseconds per real millisecond, inverted: 0.01 runs 100 virtual seconds a second.
    virtual double clockScale() const { return 0.01; }
    void SetUp() override {
        machine_ = wsi::testkit::MachineBuilder().clockScale(clockScale()).build();
        wsi::testkit::systemTools(*machine_);
    }
    void TearDown() override {
        wsi::testkit::endStartedPrograms();
        machine_.reset();
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
};
