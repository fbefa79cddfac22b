// The database code's start-up constants: the 77 file names and its own locale, lock and tables.
#include <gtest/gtest.h>

#include <string>

#include "Quarnel/DatabaseFileNames.h"
#include "Quarnel/DatabaseStartupObjects.h"

namespace {

using namespace Morv;

std::u16string text(const Q7ConstString& name) { return std::u16string(name.text(), name.length()); }

std::u16string lowered(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

TEST(DatabaseFileNames, CountEndsAndTellingRows) {
    ASSERT_EQ(std::size(databaseFileNames), 77u);
    EXPECT_EQ(text(databaseFileNames[0]), u"Admin_AuditLog.db");
    EXPECT_EQ(text(databaseFileNames[76]), u"Web_SystemLog.db");
    const struct {
        size_t index;
        const char16_t* name;
    } rows[] = {
        {5, u"AdminConfDb"},
        {25, u"Monitoring_Failover_ActionAckLog.db"},
        {39, u"RecordingChannelConfig.conf"},
        {47, u"RecordingFailoverScope.db"},
        {57, u"RTP_Configuration.db"},
        {66, u"TempFederationConfDB.db"},
    };
    for (const auto& row : rows) EXPECT_EQ(text(databaseFileNames[row.index]), row.name) << row.index;
}

// Listed in the order of their names ignoring case, each once, and each record's length is
// that of its text.
TEST(DatabaseFileNames, OrderedDistinctAndWhole) {
    for (size_t i = 0; i < std::size(databaseFileNames); ++i) {
        const Q7ConstString& name = databaseFileNames[i];
        EXPECT_EQ(std::char_traits<char16_t>::length(name.text()), name.length()) << i;
        EXPECT_EQ(name.toString().str(), text(name));
        if (i > 0) {
            EXPECT_LT(lowered(text(databaseFileNames[i - 1])), lowered(text(name))) << i;
        }
    }
}

// The audit log's name is the table's row itself, not a second copy of the text.
TEST(DatabaseFileNames, TheAuditLogNameIsItsRow) {
    EXPECT_EQ(&auditLogDatabaseFileName, &databaseFileNames[0]);
    EXPECT_EQ(auditLogDatabaseFileName.length(), 17u);
}

TEST(DatabaseStartupObjects, UtfEightLocaleRecursiveLockAndEmptyTables) {
    EXPECT_EQ(Q7String(u"\u00E9\u20AC").encode(databaseUtf8Locale), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Q7String(u"\u00E9\u20AC").encode(databaseUtf8Locale), Q7String(u"\u00E9\u20AC").encode(*utf8Locale));
    databaseLock.lock();
    EXPECT_TRUE(databaseLock.tryLock());
    databaseLock.unlock();
    databaseLock.unlock();
    EXPECT_TRUE(databaseAgentTable.empty());
    EXPECT_TRUE(databaseAgentNames.empty());
}

}  // namespace
