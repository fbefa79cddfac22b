// Whether a machine adjusts its clock for daylight saving time shows in the registry where
// its Windows version keeps it.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "wsi/testkit.h"

namespace {

using wsi::testkit::MachineBuilder;

// Reads one DWORD from the time zone key. A value that is absent gives nullopt, which the table
// below needs to tell apart from a value of 0.
std::optional<DWORD> currentZoneValue(const char16_t* name) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 0;
    // Goes in as the room available and comes back as the bytes stored.
    DWORD size = sizeof value;
    DWORD type = 0;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // The type is checked only after a successful query, as a failed one has no type to report.
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    return value;
}

// From major version 6 on, DynamicDaylightTimeDisabled is present and holds 0 or 1. Version 5 uses
// DisableAutoDaylightTimeSet instead, which is 1 when adjustment is off and absent otherwise.
TEST(TimeZoneSettings, DaylightAdjustmentFlagFollowsTheWindowsVersion) {
    struct Case {
        uint32_t major;
        std::optional<bool> disabled;  // nullopt: as a fresh machine has it
        std::optional<DWORD> dynamicDaylightTimeDisabled;
        std::optional<DWORD> disableAutoDaylightTimeSet;
    };
    const Case cases[] = {
        {10, std::nullopt, 0, std::nullopt},
        {10, false, 0, std::nullopt},
        {10, true, 1, std::nullopt},
        {6, true, 1, std::nullopt},
        {5, false, std::nullopt, std::nullopt},
        {5, true, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Windows " << c.major << ", disabled " << c.disabled.value_or(false));
        MachineBuilder builder;
        builder.timeZone("Europe/Berlin", "W. Europe Standard Time").windowsVersion(c.major, c.major == 5 ? 1 : 0, 0);
        // The setter is left out for the row without a value, so that row tests the builder's own
        // default.
        if (c.disabled) builder.dynamicDaylightDisabled(*c.disabled);
        auto machine = builder.build();
        EXPECT_EQ(currentZoneValue(u"DynamicDaylightTimeDisabled"), c.dynamicDaylightTimeDisabled);
        EXPECT_EQ(currentZoneValue(u"DisableAutoDaylightTimeSet"), c.disableAutoDaylightTimeSet);
    }
}

}  // namespace
