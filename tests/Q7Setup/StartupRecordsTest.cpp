// The configuration records' start-up objects: the video-analytics setting keys, which are the
// shared item names, and the default user records.
#include <gtest/gtest.h>

#include "Q7Setup/EventItemNames.h"
#include "Q7Setup/UserConfigDefaults.h"

namespace {

using namespace Morv;

// Compares each shared name with a text typed out here. Stored records are found under such names,
// so a changed spelling has to show up as a failure.
TEST(VideoAnalyticsSettingKeys, AllTwentyFourAreSharedItemNames) {
    const struct {
        // Held by reference, so the rows refer to the shared names without copying them.
        const Q7String& name;
        const char16_t* text;
    } keys[] = {
        {itemName::Action, u"Action"},
        {itemName::ActivationTime, u"ActivationTime"},
        {itemName::BackgroundSubtraction, u"BackgroundSubtraction"},
        {itemName::BeginTime, u"BeginTime"},
        {itemName::Confidence, u"Confidence"},
        {itemName::DayTimeBegin, u"DayTimeBegin"},
        {itemName::DayTimeEnd, u"DayTimeEnd"},
        {itemName::EndTime, u"EndTime"},
        {itemName::GridSizeX, u"GridSizeX"},
        {itemName::GridSizeY, u"GridSizeY"},
        {itemName::IgnoreInterval, u"IgnoreInterval"},
        {itemName::IgnoreTimeBegin, u"IgnoreTimeBegin"},
        {itemName::IgnoreTimeEnd, u"IgnoreTimeEnd"},
        {itemName::ImageSizeX, u"ImageSizeX"},
        {itemName::ImageSizeY, u"ImageSizeY"},
        {itemName::MinBlockDay, u"MinBlockDay"},
        {itemName::MinBlockNight, u"MinBlockNight"},
        {itemName::PortDevice, u"PortDevice"},
        {itemName::SensitivityDay, u"SensitivityDay"},
        {itemName::SensitivityNight, u"SensitivityNight"},
        {itemName::TimeOut, u"TimeOut"},
        {itemName::TriggerEvent, u"TriggerEvent"},
        {itemName::Use, u"Use"},
        {itemName::UseIgnoreTime, u"UseIgnoreTime"},
    };
    // Catches a row dropped from or added to the table, which the loop below would not notice.
    EXPECT_EQ(std::size(keys), 24u);
    for (const auto& key : keys) EXPECT_EQ(key.name.str(), key.text);
}

// Covers the objects that exist from program start: one default user, one default group, an empty
// table and a null holder.
TEST(UserConfigDefaults, DefaultRecordsAndEmptyHolders) {
    // The greatest 32-bit value, used for the user's GroupId and the group's Id alike, so the
    // default user's group number equals the default group's.
    EXPECT_EQ(defaultUserConfigUser.GroupId, 0xFFFFFFFFu);
    EXPECT_TRUE(defaultUserConfigUser.Name.isEmpty());
    EXPECT_TRUE(defaultUserConfigUser.Password.isEmpty());
    EXPECT_EQ(defaultUserConfigGroup.Id, 0xFFFFFFFFu);
    EXPECT_TRUE(defaultUserConfigGroup.Authority.empty());
    EXPECT_TRUE(defaultUserConfigGroup.AppAuthority.empty());
    EXPECT_TRUE(defaultUserConfigGroup.AuthoritiesI32.empty());
    EXPECT_TRUE(emptyUserConfigTable.empty());
    // The holder is a null pointer and not a pointer to an empty table, so code using it has to
    // test it first.
    EXPECT_EQ(emptyUserConfigHolder, nullptr);
}

}  // namespace
