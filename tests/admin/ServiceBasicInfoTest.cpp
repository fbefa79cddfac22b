/*
 * Checks the fixed table of service types, which is indexed by type. One test compares the names,
 * program files and numbers of the rows with a second table written out here; another checks the
 * file names, flags and the relation of kind to index through sets of row numbers. The last one
 * checks that callers on several threads get the same table. A new service type therefore needs a
 * row in the expected table and, where it applies, an entry in the sets.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "admin/ServiceBasicInfo.h"
#include "ui/StringTable.h"

using namespace Morv;

namespace {

// Goes through the current string table, so the expected names hold while that table is the
// English one.
Q7String text(int32_t id) { return Q7String(currentStringTable[id]); }

TEST(ServiceBasicInfoTable, EveryRowWithItsEnglishNameAndFiles) {
    struct Expected {
        const char16_t* name;
        const char16_t* program;
        int32_t kind, firstCode, secondCode, order, lastCode;
    };
    // The position in the list is the type. More rows than serviceTypeCount do not compile, while
    // too few leave zeroed rows with null names at the end, so both have to change together.
    const Expected expected[serviceTypeCount] = {
        {u"Please enter Service Name.", u"", 0, 0, 0, 0, 0},
        {u"Administration Service", u"AdministrationService.exe", 1, 1, 2, 20, 0},
        {u"Administration Failover Service", u"AdminFailoverService.exe", 2, 20, 21, 20, 2},
        {u"Recording Service", u"RecordingService.exe", 3, 101, 104, 30, 3},
        {u"Recording Failover Service", u"RecordingFailoverService.exe", 4, 111, 114, 70, 2},
        {u"Backup Service", u"BackupService.exe", 5, 401, 403, 50, 6},
        {u"Streaming Service", u"StreamingService.exe", 6, 201, 202, 60, 2},
        {u"Monitoring Service", u"MonitoringService.exe", 7, 301, 303, 40, -1},
        {u"Monitoring Failover Service", u"MonitoringFailoverService.exe", 8, 311, 313, 40, 6},
        {u"Please enter Service Name.", u"TranscodingService.exe", 9, 501, 502, 0, 0},
        {u"Web Service", u"WebService.exe", 10, 601, 602, 100, 6},
        {u"Federation Service", u"FederationService.exe", 11, 10, 11, 20, 0},
        {u"Redundant Recording Service", u"RecordingRedundantService.exe", 12, 121, 124, 80, 2},
        {u"Video Analytics Service", u"VideoAnalyticsService.exe", 13, 701, 702, 90, 2},
        {u"RTP Streaming Service", u"RTPService.exe", 14, 801, 802, 110, 2},
        {u"Video Wall Service", u"VideoWallService.exe", 15, 901, 902, 120, 6},
        {u"Video Wall Failover Service", u"VideoWallFailoverService.exe", 17, 911, 912, 120, 6},
        {u"Federation Failover Service", u"FederationFailoverService.exe", 11, 30, 31, 20, 4},
        {u"Media Service", u"MediaService.exe", 1, 30, 31, 130, 0},
        {u"Mobile Service", u"MobileService.exe", 6, 921, 922, 140, 2},
        {u"Streaming Failover Service", u"StreamingFailoverService.exe", 6, 1101, 1102, 150, 2},
        {u"Federation Monitoring Service", u"MonitoringFederationService.exe", 7, 321, 323, 40, 4},
        {u"Person Match Service", u"PersonMatchService.exe", 13, 1201, 1202, 90, 6},
    };
    const ServiceBasicInfo* table = serviceBasicInfoTable();
    for (int32_t type = 0; type < serviceTypeCount; ++type) {
        const ServiceBasicInfo& row = table[type];
        const Expected& e = expected[type];
        // Adds the type to a failure message; without it a failing row could not be told from the
        // others.
        SCOPED_TRACE(type);
        EXPECT_EQ(text(row.displayNameTextId), Q7String(e.name));
        EXPECT_EQ(row.programFileName, Q7String(e.program));
        EXPECT_EQ(row.kind, e.kind);
        EXPECT_EQ(row.firstCode, e.firstCode);
        EXPECT_EQ(row.secondCode, e.secondCode);
        EXPECT_EQ(row.orderValue, e.order);
        EXPECT_EQ(row.lastCode, e.lastCode);
    }
}

TEST(ServiceBasicInfoTable, PropertiesOfTheData) {
    const ServiceBasicInfo* table = serviceBasicInfoTable();
    const ServiceBasicInfo& empty = table[0];
    EXPECT_EQ(empty.displayNameTextId, 911);
    for (const Q7String* name : {&empty.keyFileName, &empty.configFileName, &empty.programFileName, &empty.cacheFileName})
        EXPECT_TRUE(name->isEmpty());
    // The bitwise OR is zero only when all of the numbers are zero; a single -1 or 1 would show.
    EXPECT_EQ(empty.kind | empty.firstCode | empty.secondCode | empty.orderValue | empty.failoverFlag1 |
                  empty.failoverFlag2 | empty.lastCode,
              0);

    EXPECT_EQ(table[serviceTypeAdministration].configFileName, Q7String(u"AdministrationServiceRegistry.dat"));
    EXPECT_EQ(table[serviceTypeFederation].configFileName, Q7String(u"FederationServiceRegistry.dat"));
    // Row 9 shares the text of row 0, the request to enter a name, although it has a program file
    // of its own.
    EXPECT_EQ(table[9].displayNameTextId, 911);
    EXPECT_EQ(table[7].keyFileName, Q7String(u"monitoringserviceKey.dat"));
    EXPECT_EQ(table[9].configFileName, Q7String(u"TransServiceconfig.conf"));

    // Rows are named by type, not by kind: 17 is the row of the Federation Failover Service, whose
    // kind is 11.
    const std::set<int32_t> failoverRows = {2, 4, 8, 16, 17, 20};
    const std::set<int32_t> commonCacheRows = {1, 2, 11, 17};
    const std::set<int32_t> registryRows = {1, 2, 11, 17, 19};
    for (int32_t type = 1; type < serviceTypeCount; ++type) {
        const ServiceBasicInfo& row = table[type];
        SCOPED_TRACE(type);
        // Up to type 15 kind and index agree. After that they part: row 16 has kind 17 and row 18
        // has kind 1, so a kind must not be used as an index into the table.
        if (type <= 15) EXPECT_EQ(row.kind, type);
        else EXPECT_NE(row.kind, type);
        const uint8_t flag = failoverRows.count(type) ? 1 : 0;
        EXPECT_EQ(row.failoverFlag1, flag);
        EXPECT_EQ(row.failoverFlag2, flag);
        // Comparing two booleans checks both directions: a listed row must have the common file
        // name and a row not listed must not.
        EXPECT_EQ(row.cacheFileName == Q7String(u"ServiceCommonConfig.conf"), commonCacheRows.count(type) == 1);
        const std::u16string& config = row.configFileName.str();
        // "Registry.dat" has 12 characters. The size check comes first because size() - 12 would
        // wrap around for a shorter name and make compare throw; it also asks for at least one
        // character before the ending.
        const bool registry = config.size() > 12 && config.compare(config.size() - 12, 12, u"Registry.dat") == 0;
        EXPECT_EQ(registry, registryRows.count(type) == 1);
    }
}

TEST(ServiceBasicInfoTable, OneTableForEveryCallerAndThread) {
    // A null pointer ends the test here, since eight threads that all saw null would otherwise
    // agree with it.
    ASSERT_NE(serviceTable, nullptr);
    EXPECT_EQ(serviceTable, serviceBasicInfoTable());
    std::vector<const ServiceBasicInfo*> seen(8);
    std::vector<std::thread> threads;
    // Each thread fills its own element of a vector that no longer grows, so the threads share
    // nothing but the table under test.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = serviceBasicInfoTable(); });
    for (auto& t : threads) t.join();
    for (const ServiceBasicInfo* table : seen) EXPECT_EQ(table, serviceTable);
}

}  // namespace
