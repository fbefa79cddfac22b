// Serials handed out to window helper objects and the set of those in use.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/gr1/serial_registry.h"

using namespace Morv;

namespace {

TEST(SerialRegistry, NextSkipsZeroWhenTheCounterWraps) {
    gr1::serial_registry registry(UINT64_MAX);
    EXPECT_EQ(registry.next(), UINT64_MAX);
    EXPECT_EQ(registry.next(), 1u);
    EXPECT_EQ(registry.next(), 2u);
}

TEST(SerialRegistry, AcquireReplacesTheVariablesOldSerial) {
    gr1::serial_registry registry;
    uint64_t serial = 0;
    EXPECT_TRUE(registry.acquire(serial));
    const uint64_t first = serial;
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(registry.contains(first));
    EXPECT_TRUE(registry.acquire(serial));
    EXPECT_NE(serial, first);
    EXPECT_FALSE(registry.contains(first));
    EXPECT_TRUE(registry.contains(serial));
    EXPECT_EQ(registry.size(), 1u);
}

TEST(SerialRegistry, ReleaseAndErase) {
    gr1::serial_registry registry;
    uint64_t none = 0;
    EXPECT_TRUE(registry.release(none));
    EXPECT_FALSE(registry.erase(5));  // empty set
    uint64_t serial = 0;
    registry.acquire(serial);
    const uint64_t held = serial;
    EXPECT_FALSE(registry.erase(held + 100));
    EXPECT_TRUE(registry.release(serial));
    EXPECT_EQ(serial, 0u);
    EXPECT_FALSE(registry.contains(held));
    // A variable whose serial was already erased still ends at 0, and says it was not there.
    uint64_t other = 0;
    registry.acquire(other);
    uint64_t copy = other;
    EXPECT_TRUE(registry.erase(other));
    EXPECT_FALSE(registry.release(copy));
    EXPECT_EQ(copy, 0u);
}

TEST(SerialRegistry, TheProcessRegistryIsOne) {
    EXPECT_EQ(&gr1::serial_registry::instance(), &gr1::serial_registry::instance());
    EXPECT_NE(gr1::serial_registry::instance().next(), 0u);
}

}  // namespace
