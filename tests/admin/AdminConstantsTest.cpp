// The start-up constants of the administration settings and the suite's protocols: server
// command records, protocol vocabulary, colours, user-group and client-kind names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "admin/AdminConstants.h"
#include "admin/ProtocolWords.h"
#include "admin/ServerCommands.h"

namespace {

using namespace Morv;

// Searches from the front and returns a pointer into the table itself, or null when no record has
// the name, so callers test the result before they use it. Of two records with the same name only
// the first would ever be found, which is why the test below also checks that the names differ.
const Q7CommandRecord* command(const char16_t* name) {
    for (const Q7CommandRecord& record : serverCommands)
        if (record.name == Q7String(name)) return &record;
    return nullptr;
}

TEST(ServerCommands, CountEndsAndTellingNumbers) {
    ASSERT_EQ(serverCommands.size(), 28u);
    EXPECT_EQ(serverCommands[0].name.str(), u"AnalyticsDeviceInCharge");
    EXPECT_EQ(serverCommands[27].name.str(), u"UpdateServiceStatus");
    EXPECT_EQ(serverCommands[27].number, 1);
    // The numbers follow neither the position nor the name, and they are not unique:
    // NotifyQueryItem and UpdateSystemNtp both have -4. A record can therefore be identified by
    // its name but not by its number.
    const struct {
        const char16_t* name;
        int32_t number;
    } rows[] = {
        {u"AnalyticsDeviceInCharge", 2051},
        {u"AssignDeviceToRecordingService", 2559},
        {u"DumpDebugInfo", -1},
        {u"NotifyQueryItem", -4},
        {u"ObjectAutoTrackingManualModeOperations", 1},
        {u"ReqUploadFile", 0},
        {u"UpdateNamvoInfo", -2},
        {u"UpdateSystemNtp", -4},
    };
    for (const auto& row : rows) {
        const Q7CommandRecord* record = command(row.name);
        ASSERT_NE(record, nullptr) << Q7String(row.name).toStdString();
        EXPECT_EQ(record->number, row.number) << Q7String(row.name).toStdString();
    }
    // A set drops duplicates, so its size equals the table's only if no name occurs twice.
    std::set<Q7String> names;
    for (const Q7CommandRecord& record : serverCommands) names.insert(record.name);
    EXPECT_EQ(names.size(), serverCommands.size());
}

TEST(ProtocolWords, EachListWithItsEnds) {
    const struct {
        const char* list;
        const Q7StringConstants& words;
        size_t count;
        const char16_t* first;
        const char16_t* last;
    } lists[] = {
        {"http", httpWords, 13, u" ", u"/onvif/device_service"},
        {"months", monthAbbreviations, 12, u"Jan", u"Dec"},
        {"days", dayAbbreviations, 7, u"SUN", u"SAT"},
        {"changes", configurationChangeNames, 6, u"Q7_APP_SETUP_CONFIGURATIONSET_CHANGED", u"tempKey"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list);
        // Stops the test on a wrong count, because the index count - 1 below could otherwise lie
        // past the end of the list.
        ASSERT_EQ(l.words.size(), l.count);
        EXPECT_EQ(l.words[0].str(), l.first);
        EXPECT_EQ(l.words[l.count - 1].str(), l.last);
    }
    // The blank line that ends a header comes before the line end it contains.
    EXPECT_EQ(httpWords[1].str(), u"\r\n\r\n");
    EXPECT_EQ(httpWords[2].str(), u"\r\n");
    // Indexes start at 0, so 4 is the fifth month, and 3 is Wednesday because the days start with
    // Sunday. These look inside the lists, where the checks of the ends would miss two swapped
    // words.
    EXPECT_EQ(monthAbbreviations[4].str(), u"May");
    EXPECT_EQ(dayAbbreviations[3].str(), u"WED");
}

TEST(AdminConstants, TheNineOpaqueColours) {
    // Rows are red, green, blue. A colour added to the table without a row here would be compared
    // with zeros, since missing initialisers are zero-filled.
    const uint8_t expected[adminColorCount][3] = {
        {0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0}, {255, 255, 0},
        {0, 255, 0}, {0, 0, 255}, {255, 0, 102}, {165, 42, 42},
    };
    for (size_t i = 0; i < adminColorCount; ++i) {
        SCOPED_TRACE(i);
        const Q7RgbColor& color = adminColors[i];
        EXPECT_EQ(color.red, expected[i][0]);
        EXPECT_EQ(color.green, expected[i][1]);
        EXPECT_EQ(color.blue, expected[i][2]);
        EXPECT_EQ(color.alpha, 255);
    }
    // Ties the named indexes to their rows: only row 7 has a blue of 102 and only row 8 a red of
    // 165.
    EXPECT_EQ(adminColors[colorRose].blue, 102);
    EXPECT_EQ(adminColors[colorBrown].red, 165);
}

TEST(AdminConstants, GroupAndClientKindNamesAndTheEmptyIdentityProvider) {
    const struct {
        const Q7ConstString& record;
        const char16_t* text;
    } names[] = {
        {administratorsGroupName, u"Administrators"},
        {middleLevelAdministratorsGroupName, u"Middle Level Administrators"},
        {lowLevelAdministratorsGroupName, u"Low Level Administrators"},
        {acuClientKind, u"ACU"},
        {cmsClientKind, u"CMS"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(n.record.toString().str(), n.text);
        // The stored length counts UTF-16 units without the terminating zero, so "ACU" has 3.
        EXPECT_EQ(n.record.length(), std::char_traits<char16_t>::length(n.text));
    }
    EXPECT_EQ(defaultIdentityProviderSetting.selectedKind, AdminExtraSetupSections::IAMSetting::noneKind);
    EXPECT_TRUE(defaultIdentityProviderSetting.settings.empty());
    EXPECT_EQ(emptyIdentityProviderSetting, nullptr);
}

}  // namespace
