// The package catalogue against the suite's package tables, row by row, and the selection of
// packages by program type, OEM code and certification flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/PackageWorkers.h"
#include "ui/StringTable.h"

using namespace Morv;
using namespace Morv::Qpv;

namespace {

// The package tables as the suite documents them: identity, command words and carried
// values, relations and files.
const char kIdentityTable[] = R"(
| 0 | "VideoWallAgent" | video-wall agent: its service and manager program | 0x800 | 3130 "Video Wall Agent" |
| 1 | "UpdateService" | update service of the suite | 0x80 | 2536 "Update Service" |
| 2 | "Malvo" | main product package: server programs, configuration and client tools | 0x1 | -1 |
| 3 | "AdministrationService" | administration service | 0x2 | 690 "Administration Service" |
| 4 | "FederationService" | federation service | 0x4 | 2214 "Federation Service" |
| 5 | "RecordingService" | recording service | 0x2 | 1317 "Recording Service" |
| 6 | "MonitoringService" | monitoring service | 0x6 | 1132 "Monitoring Service" |
| 7 | "MonitoringFederationService" | federation monitoring service | 0 | 3186 "Federation Monitoring Service" |
| 8 | "StreamingService" | streaming service | 0x2 | 1455 "Streaming Service" |
| 9 | "VideoAnalyticsService" | video-analytics service | 0x2 | 2683 "Video Analytics Service" |
| 10 | "BackupService" | backup service | 0x6 | 798 "Backup Service" |
| 11 | "VideoWallService" | video-wall service | 0x6 | 2915 "Video Wall Service" |
| 12 | "AdminFailoverService" | administration failover service | 0x2 | 2553 "Administration Failover Service" |
| 13 | "FederationFailoverService" | federation failover service | 0x4 | 4051 "Federation Failover Service" |
| 14 | "RecordingFailoverService" | recording failover service | 0x2 | 2529 "Recording Failover Service" |
| 15 | "RecordingRedundantService" | redundant recording service | 0x2 | 2530 "Redundant Recording Service" |
| 16 | "MonitoringFailoverService" | monitoring failover service | 0x6 | 2719 "Monitoring Failover Service" |
| 17 | "VideoWallFailoverService" | video-wall failover service | 0x6 | 3646 "Video Wall Failover Service" |
| 18 | "StreamingFailoverService" | streaming failover service | 0x2 | 3661 "Streaming Failover Service" |
| 19 | "MobileService" | mobile service | 0x2 | 4130 "Mobile Service" |
| 20 | "WebService" | web service | 0x6 | 2726 "Web Service" |
| 21 | "PersonMatchService" | person-matching service | 0x6 | 5492 "Person Match Service" |
| 22 | "RTPService" | RTP streaming service | 0x2 | 5869 "RTP Streaming Service" |
| 23 | "MalvoClient" | client | 0x40006 | 830 "Client" |
| 24 | "AdditionalPrograms" | additional programs without an installer package | 0 | -1 |
| 25 | "CommonPrograms" | tools shared by server and client | 0 | -1 |
| 26 | "ServiceManager" | the service host and its companion programs | 0 | -1 |
| 27 | "PreinstalledService" | preinstalled RTC and watchdog manager service | 0 | -1 |
| 28 | the analytics-engine package | shared libraries of the video-analytics engine | 0 | -1 |
| 29 | "MalvoClientCommon" | libraries shared by the client programs | 0 | -1 |
)";

// Columns after the id, in the order the test reads them: prerequisites, install method, steps,
// group flags, service type, tier, then the three extra flags as the words true or false. A new
// column has to go at the end or the cell indexes in the test shift.
const char kCommandTable[] = R"(
| 0 | 0 | 0x1 | 0x100011 | 1 | 0 | 0 | false | false | true |
| 1 | 0x2 | 0x1 | 0x11 | 1 | 0 | 0 | false | false | true |
| 2 | 0x3 | 0x1 | 0x19 | 1 | 0 | 0 | false | false | true |
| 3 | 0 | 0x1 | 0x21 | 10 | 1 | 1 | true | false | true |
| 4 | 0 | 0x1 | 0x21 | 10 | 11 | 1 | true | false | true |
| 5 | 0 | 0x1 | 0x1 | 2 | 3 | 2 | false | false | true |
| 6 | 0 | 0x1 | 0xC0001 | 10 | 7 | 2 | false | false | true |
| 7 | 0 | 0x1 | 0x1 | 10 | 21 | 2 | false | false | true |
| 8 | 0 | 0x1 | 0x1 | 6 | 6 | 2 | false | false | true |
| 9 | 0 | 0x1 | 0x1 | 6 | 13 | 2 | false | true | true |
| 10 | 0 | 0x1 | 0x1 | 6 | 5 | 2 | true | false | true |
| 11 | 0 | 0x1 | 0x1 | 2 | 15 | 2 | true | false | true |
| 12 | 0 | 0x1 | 0x1 | 12 | 2 | 2 | true | false | true |
| 13 | 0 | 0x1 | 0x1 | 12 | 17 | 2 | true | false | true |
| 14 | 0 | 0x1 | 0x1 | 4 | 4 | 2 | true | false | true |
| 15 | 0 | 0x1 | 0x1 | 4 | 12 | 2 | true | false | true |
| 16 | 0 | 0x1 | 0xC0001 | 12 | 8 | 2 | false | false | true |
| 17 | 0 | 0x1 | 0x1 | 4 | 16 | 2 | true | false | true |
| 18 | 0 | 0x1 | 0x1 | 4 | 20 | 2 | false | false | true |
| 19 | 0 | 0x1 | 0x1 | 6 | 19 | 2 | false | false | true |
| 20 | 0 | 0x1 | 0x1 | 14 | 10 | 2 | false | false | true |
| 21 | 0 | 0x1 | 0x401 | 6 | 22 | 2 | false | true | true |
| 22 | 0 | 0x1 | 0x1 | 6 | 14 | 2 | false | false | true |
| 23 | 0x8 | 0x1 | 0x100A01 | 6 | 0 | 0 | false | false | true |
| 24 | 0 | 0x2 | 0x80 | 1 | 0 | 0 | false | false | false |
| 25 | 0x3 | 0x1 | 0x9 | 1 | 0 | 0 | false | false | true |
| 26 | 0 | 0x1 | 0x10 | 1 | 0 | 0 | false | false | true |
| 27 | 0 | 0x1 | 0x101 | 1 | 0 | 0 | false | false | true |
| 28 | 0x4 | 0x1 | 0x3E000 | 1 | 0 | 0 | false | false | true |
| 29 | 0 | 0x1 | 0 | 1 | 0 | 0 | false | false | true |
)";

// Columns after the id: required packages, partner packages, admin packages, extra file ids, file
// ids. An empty cell is a claim too, as the catalogue's set must then be empty. Ids marked "(OEM
// rule)" are expected only for some OEM codes.
const char kRelationTable[] = R"(
| 0 | 24, 25, 29 | | | | 28 (OEM rule), 37, 138, 153, 154, 161, 168 |
| 1 | 24 | | | | 12, 15, 16, 17, 18, 28 (OEM rule), 31, 36, 42, 52, 63, 64, 131, 137, 159 |
| 2 | 24 | | | | 10, 12, 28 (OEM rule), 29, 41, 43, 45 to 53, 55 to 60, 84, 88 to 93, 99, 100, 102, 103, 131, 133, 134, 135, 154 to 158, 170, 175, 178 to 181, 186, 187 |
| 3 | 24, 25, 26, 27 | | | | 133 |
| 4 | 24, 25, 26, 27 | | | | 140 |
| 5 | 24, 25, 26, 27 | | | | 46, 102, 135 |
| 6 | 24, 25, 26, 27 | | 3, 4 | 172 | 8, 105, 106, 107, 109, 110, 111, 132, 134 |
| 7 | 24, 25, 26, 27 | | 4 | | 150 |
| 8 | 24, 25, 26, 27 | 18 | | | 136 |
| 9 | 24, 25, 26, 27, 28 | | | | 27, 46, 101, 102, 141 |
| 10 | 24, 25, 26, 27 | | | | 139 |
| 11 | 24, 25, 26, 27 | | | | 142 |
| 12 | 24, 25, 26, 27 | | | | 143 |
| 13 | 24, 25, 26, 27 | | | | 144 |
| 14 | 24, 25, 26, 27 | 15 | | | 46, 102, 146 |
| 15 | 24, 25, 26, 27 | 14 | | | 46, 102, 147 |
| 16 | 24, 25, 26, 27 | | 12, 13 | 172 | 8, 105, 106, 107, 109, 110, 111, 132, 145 |
| 17 | 24, 25, 26, 27 | | | | 149 |
| 18 | 24, 25, 26, 27 | 8 | | | 148 |
| 19 | 24, 25, 26, 27 | | | | 152 |
| 20 | 24, 25, 26, 27 | | 3, 4, 12, 13 | | 25 (OEM rule), 26 (OEM rule), 46, 102, 108, 151 |
| 21 | 24, 25, 26, 27, 28 | | | | 13, 66, 67, 108, 162, 163 |
| 22 | 24, 25, 26, 27 | | | | 164 |
| 23 | 24, 25, 29 | | | | 65, 68 to 74, 153, 154, 165, 168 |
| 24 | | | | | 9 |
| 25 | | | | | 10, 12, 14, 16, 18, 28 (OEM rule), 29, 32 to 35, 39, 41, 43, 45 to 53, 63, 64, 75 to 95, 97 to 100, 102, 103, 112 to 123, 130, 131, 157, 170, 175 to 179 |
| 26 | | | | | 19 to 24, 84, 127, 128, 129, 156, 158, 171, 180 to 184 |
| 27 | | | | | 0, 1, 2, 185 |
| 28 | | | | | 5, 6, 7, 11, 124, 125, 126 |
| 29 | | | | | 54 to 62, 104, 155, 160, 166, 167, 169 |
)";

// Strips spaces only, not tabs.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // A cell of nothing but spaces gives an empty string. Without this return, substr would be
    // called with npos as its start and throw.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of each row, by the id in the first cell.
std::map<int, std::vector<std::string>> rowsOf(const char* table) {
    // Keyed by id, so a row whose id is repeated replaces the earlier one. The row counts asserted
    // in the tests would then come out below 30.
    std::map<int, std::vector<std::string>> rows;
    const std::string text(table);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may end without a line break.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The raw literals open with a line break, so their first line is empty and is passed over
        // here, as is any line that does not start with a bar.
        if (line.size() < 2 || line[0] != '|') continue;
        std::vector<std::string> cells;
        // Starts behind the leading bar, so that cells[0] is the id and not an empty cell.
        size_t cell = 1;
        while (cell < line.size()) {
            const size_t bar = line.find('|', cell);
            // Text behind the last bar is dropped, so a row has to close with a bar or its last
            // cell is lost.
            if (bar == std::string::npos) break;
            cells.push_back(trim(line.substr(cell, bar - cell)));
            cell = bar + 1;
        }
        // Needs at least one closed cell in the row, since cells[0] is read without a check.
        rows[std::atoi(cells[0].c_str())] = cells;
    }
    return rows;
}

// Base 0 lets one function read both notations: "0x21" gives 33 and "10" gives 10, but a leading
// zero would mean octal. Reading stops at the first character that is no digit, so the cell 3130
// "Video Wall Agent" gives 3130, and "-1" stays -1.
int32_t number(const std::string& cell) { return static_cast<int32_t>(std::strtol(cell.c_str(), nullptr, 0)); }

// "24, 25, 29", "45 to 53", "28 (OEM rule)": the plain ids, and apart those of the OEM rule.
void idsOf(const std::string& cell, std::set<int32_t>& plain, std::set<int32_t>* oem = nullptr) {
    // Ids are added to the sets and nothing is cleared, so the caller passes empty sets. An empty
    // cell leaves them as they are.
    size_t start = 0;
    while (start < cell.size()) {
        size_t end = cell.find(',', start);
        if (end == std::string::npos) end = cell.size();
        const std::string item = trim(cell.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        // atoi stops at the first space, so "45 to 53" gives 45 here and "28 (OEM rule)" gives 28.
        const int32_t from = std::atoi(item.c_str());
        const size_t to = item.find(" to ");
        // The 4 is the length of " to ": in "45 to 53" it is found at index 2, and reading goes on
        // at index 6 with 53. An item without it is a range of one id.
        const int32_t last = to == std::string::npos ? from : std::atoi(item.c_str() + to + 4);
        // Without a second set, marked ids would be counted among the plain ones. The relation
        // test therefore passes one for the file column, the only column with such marks.
        std::set<int32_t>& into = item.find("OEM rule") != std::string::npos && oem != nullptr ? *oem : plain;
        for (int32_t id = from; id <= last; ++id) into.insert(id);
    }
}

// Widens char by char, which is right for ASCII only. Table text that is compared through it must
// stay within that.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A catalogue of its own for each case, released at the end.
class Catalogue : public ::testing::Test {
protected:
    // Releases first because buildCatalogue keeps entries that already exist. Without the release,
    // a test that builds again with other codes would go on looking at the entries of its first
    // build.
    void build(int32_t oem = 0, uint32_t cert = 0) {
        releaseCatalogue(slots_);
        buildCatalogue(slots_, oem, cert);
    }
    // Runs also when an ASSERT has ended the test early, so the entries are released in that case
    // too.
    void TearDown() override { releaseCatalogue(slots_); }
    // Dereferences the slot without a check, so build has to come first.
    const ZelboQpvInfo& at(int32_t id) const { return *slots_[id]; }
    CatalogueSlots slots_;
};

// The ids from 0 up to packageCount - 1 that are not in the given set. It keeps the expectation
// short where nearly the whole catalogue is selected.
std::set<int32_t> allBut(std::set<int32_t> left) {
    std::set<int32_t> ids;
    for (int32_t id = 0; id < packageCount; ++id)
        if (left.count(id) == 0) ids.insert(id);
    return ids;
}

TEST_F(Catalogue, IdentityRowsAreTheSuitesOwn) {
    build();
    const auto rows = rowsOf(kIdentityTable);
    ASSERT_EQ(rows.size(), 30u);
    // Asserted before the loop, as at(id) indexes the slots with the ids of the table.
    ASSERT_EQ(slots_.size(), 30u);
    for (const auto& [id, cells] : rows) {
        SCOPED_TRACE(id);
        const ZelboQpvInfo& entry = at(id);
        EXPECT_EQ(entry.id, id);
        // The name of row 28 is described in words, not quoted, so the row is passed over here and
        // its name is checked at the end of the test.
        if (cells[1].front() == '"') {
            // Takes the quotes off: "Malvo" with its quotes is 7 characters, of which 5 are kept
            // from index 1.
            EXPECT_EQ(entry.name.str(), wide(cells[1].substr(1, cells[1].size() - 2)));
        }
        EXPECT_EQ(entry.typeMask, number(cells[3]));
        EXPECT_EQ(entry.displayNameId, number(cells[4]));
        // The display name is the English text of the string table.
        const size_t quote = cells[4].find('"');
        // Rows whose id is -1 have no quoted text. Skipping them also keeps -1 from being used as
        // an index into the string table.
        if (quote != std::string::npos) {
            EXPECT_EQ(std::u16string(stringTables[17][entry.displayNameId]),
                      wide(cells[4].substr(quote + 1, cells[4].size() - quote - 2)));
        }
        // Brace-enclosed upper-case GUIDs, one per package but the additional programs.
        if (id == AdditionalProgramsPackage) {
            // Package 24 has no installer package and so no upgrade code. The continue keeps it
            // from the GUID checks, which an empty code would fail.
            EXPECT_TRUE(entry.upgradeCode.isEmpty());
            continue;
        }
        const std::u16string& code = entry.upgradeCode.str();
        // 32 digits, 4 dashes and 2 braces make 38. It is asserted, not expected, because the loop
        // below indexes up to 36.
        ASSERT_EQ(code.size(), 38u);
        EXPECT_EQ(code.front(), u'{');
        EXPECT_EQ(code.back(), u'}');
        for (size_t i = 1; i < 37; ++i) {
            const char16_t c = code[i];
            // Groups of 8, 4, 4, 4 and 12 digits behind the opening brace: 8 digits fill 1 to 8,
            // so the first dash is at 9, the others follow at 14, 19 and 24, and the last group
            // fills 25 to 36.
            const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
            EXPECT_TRUE(dash ? c == u'-' : (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << i;
        }
    }
    std::set<std::u16string> codes;
    // A set drops duplicates, so a size equal to the number of slots proves that no two packages
    // share an upgrade code.
    for (const ZelboQpvInfo* entry : slots_) codes.insert(entry->upgradeCode.str());
    EXPECT_EQ(codes.size(), 30u);  // 29 codes and the empty one
    EXPECT_EQ(at(AnalyticsEnginePackage).name.str(), u"VideoAnalyticsEngine");
}

TEST_F(Catalogue, CommandWordsAndCarriedValuesAreTheSuitesOwn) {
    build();
    const auto rows = rowsOf(kCommandTable);
    ASSERT_EQ(rows.size(), 30u);
    for (const auto& [id, cells] : rows) {
        SCOPED_TRACE(id);
        const ZelboQpvInfo& entry = at(id);
        EXPECT_EQ(entry.command.prerequisites, number(cells[1]));
        EXPECT_EQ(entry.command.installMethod, number(cells[2]));
        // Package 5 has only bit 0x1 here and does have a firewall program, so the firewall check
        // below can hold only if stepFirewallRules includes that bit.
        EXPECT_EQ(entry.command.steps, number(cells[3]));
        EXPECT_EQ(entry.groupFlags, number(cells[4]));
        EXPECT_EQ(entry.serviceType, number(cells[5]));
        EXPECT_EQ(entry.tier, number(cells[6]));
        EXPECT_EQ(entry.extraFlag1, cells[7] == "true");
        EXPECT_EQ(entry.extraFlag2, cells[8] == "true");
        EXPECT_EQ(entry.extraFlag3, cells[9] == "true");
        // Every package with a firewall program has the firewall step.
        EXPECT_TRUE(entry.firewallPrograms.empty() || (entry.command.steps & stepFirewallRules) != 0);
    }
    // With no firewall programs the check in the loop passes for this package whatever its steps
    // are, so its steps are pinned on their own.
    EXPECT_TRUE(at(AdditionalProgramsPackage).firewallPrograms.empty());
    EXPECT_EQ(at(AdditionalProgramsPackage).command.steps, 0x80);
}

TEST_F(Catalogue, RelationsAndFilesWithAndWithoutTheOemRule) {
    const auto rows = rowsOf(kRelationTable);
    ASSERT_EQ(rows.size(), 30u);
    // The first code is no OEM at all, the next seven bring the marked files in, and 46 and 1021
    // are OEM codes that do not.
    for (int32_t oem : {0, 41, 42, 47, 52, 54, 1012, 1022, 46, 1021}) {
        const bool oemFiles = oem != 0 && oem != 46 && oem != 1021;
        // A fresh catalogue for each code, so that files added for one code cannot show up under
        // the next.
        build(oem);
        for (const auto& [id, cells] : rows) {
            SCOPED_TRACE(testing::Message() << "oem " << oem << " id " << id);
            const ZelboQpvInfo& entry = at(id);
            std::set<int32_t> required, partners, admins, extra, files, oemFiles_;
            idsOf(cells[1], required);
            idsOf(cells[2], partners);
            idsOf(cells[3], admins);
            idsOf(cells[4], extra);
            idsOf(cells[5], files, &oemFiles_);
            // Row 1 marks file 28: under code 41 the expected set holds it, under 0, 46 or 1021 it
            // does not. Since the sets are compared whole, a marked file that turns up under the
            // wrong code fails as well.
            if (oemFiles) files.insert(oemFiles_.begin(), oemFiles_.end());
            EXPECT_EQ(entry.requiredPackages, required);
            EXPECT_EQ(entry.partnerPackages, partners);
            EXPECT_EQ(entry.adminPackages, admins);
            EXPECT_EQ(entry.extraFileIds, extra);
            EXPECT_EQ(entry.fileIds, files);
        }
    }
}

using NameList = std::vector<std::u16string>;

// Keeps the order of the set, so comparing with a list checks the order of the names as well as
// the names.
NameList names(const NameSet& set) {
    NameList out;
    for (const Q7String& name : set) out.push_back(name.str());
    return out;
}

// Pairs of program and host in the order of the set. An empty second part means the program has no
// host.
std::vector<std::pair<std::u16string, std::u16string>> programsOf(const ZelboQpvInfo& entry) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const ServiceInfo& program : entry.programs) out.emplace_back(program.name.str(), program.host.str());
    return out;
}

// Each set in code-unit order: upper-case letters before lower-case ones.
TEST_F(Catalogue, ProgramsAndServicesOfEachPackage) {
    build();
    struct Case {
        int32_t id;
        NameList firewall;
        NameList terminate;
        std::vector<std::pair<std::u16string, std::u16string>> programs;
        NameList services;
    };
    // The packages outside the run of server services, and 21, whose firewall list is longer than
    // its own name. The loop further down covers 3 to 22, so together they reach each id.
    const Case cases[] = {
        {0, {u"Q7Client", u"Q7ConfTool", u"Q7PlayService", u"Q7RVNservice", u"VideoWallAgentManager"}, {},
         {{u"Q7Client", u""}, {u"Q7ConfTool", u""}, {u"Q7PlayService", u""}, {u"VideoWallAgentManager", u"VideoWallAgentService"},
          {u"VideoWallAgentService", u"VideoWallAgentService"}},
         {u"Q7Client.Service.RVNlayer", u"VideoWallAgentService"}},
        {1, {u"Q7UpgradeServerService"}, {u"LanguageSelector", u"Q7UpgradeClient"},
         {{u"Q7UpgradeManager", u""}, {u"Q7UpgradeServerService", u"Q7UpdateServer"}}, {u"Q7UpdateServer"}},
        {2, {u"AdministrationService", u"MonitoringService", u"Q7Client", u"Q7ConfTool", u"Q7ProblemReporter", u"Q7RemoteSetup", u"RecordingService"},
         {u"LanguageSelector", u"Q7ProblemReporter"},
         {{u"AdministrationService", u"Q7Service"}, {u"MonitoringService", u"Q7Service"}, {u"Q7Client", u""}, {u"Q7ConfTool", u""},
          {u"RecordingService", u"Q7Service"}, {u"ServiceManager.exe", u""}},
         {u"Q7Service"}},
        {21, {u"PersonMatchService", u"Q7PersonMatchReid", u"Q7PersonMatchServer"}, {}, {{u"PersonMatchService", u"Q7Service"}}, {}},
        {23, {u"Q7Client", u"Q7DumpFileUploader", u"Q7PersonMatchClient", u"Q7PersonMatchSearch", u"Q7PersonMatchViewer", u"Q7PlayService", u"Q7RVNservice"}, {},
         {{u"Q7Client", u""}, {u"Q7ClipLauncher", u""}, {u"Q7PlayService", u""}}, {u"Q7Client.Service.RVNlayer"}},
        {24, {}, {}, {}, {}},
        {25, {u"Q7ConfTool", u"Q7LauncherAppLink", u"Q7ProblemReporter", u"Q7RemoteSetup", u"Q7UpgradeClient"},
         {u"LanguageSelector", u"Q7LauncherAppLink", u"Q7ProblemReporter", u"Q7UpgradeClient"}, {{u"Q7ConfTool", u""}}, {}},
        {26, {}, {},
         {{u"ClipToVideoCli.exe", u""}, {u"FrameToJpegCli.exe", u""}, {u"IpAddressChecker.exe", u""}, {u"Q7CLPtranscoder.exe", u""},
          {u"Q7WindowService.exe", u"Q7Service"}, {u"ServiceManager.exe", u""}, {u"ffmpeg.exe", u""}},
         {u"Q7Service"}},
        {27, {u"PreinstalledService"}, {}, {}, {u"PreinstalledService"}},
        {28, {}, {}, {}, {}},
        {29, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(names(at(c.id).firewallPrograms), c.firewall);
        EXPECT_EQ(names(at(c.id).terminatePrograms), c.terminate);
        EXPECT_EQ(programsOf(at(c.id)), c.programs);
        EXPECT_EQ(names(at(c.id).services), c.services);
    }
    // The server services: their own name, hosted by the service host.
    for (int32_t id = 3; id <= 22; ++id) {
        SCOPED_TRACE(id);
        const std::u16string own = at(id).name.str();
        // This package opens the firewall for three programs, which the cases above list. Its
        // other sets follow the same pattern as the rest and are still checked here.
        if (id != PersonMatchServicePackage) {
            EXPECT_EQ(names(at(id).firewallPrograms), NameList{own});
        }
        EXPECT_EQ(programsOf(at(id)), (std::vector<std::pair<std::u16string, std::u16string>>{{own, u"Q7Service"}}));
        EXPECT_TRUE(at(id).terminatePrograms.empty());
        // The host Q7Service is listed as a service by packages 2 and 26, not by the server
        // services that run in it.
        EXPECT_TRUE(at(id).services.empty());
    }
}

// ServiceInfo is ordered by name alone. The second insert differs only in its host, so std::set
// takes it for a duplicate and keeps the first element with its empty host. In the catalogue, the
// order of the inserts therefore decides which host a program has.
TEST_F(Catalogue, AProgramNameIsHeldOnceAndTheFirstHostStays) {
    std::set<ServiceInfo> programs;
    programs.insert(ServiceInfo(Q7String(u"Q7Client"), Q7String(u"")));
    programs.insert(ServiceInfo(Q7String(u"Q7Client"), Q7String(u"Q7Service")));
    programs.insert(ServiceInfo(Q7String(u"Q7Clien"), Q7String(u"")));
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs.begin()->name.str(), u"Q7Clien");  // a prefix comes first
    EXPECT_TRUE(std::next(programs.begin())->host.isEmpty());
}

TEST_F(Catalogue, SelectionByProgramType) {
    EXPECT_EQ(programTypeBits(1), (std::set<int32_t>{0x1, 0x2, 0x4, 0x800}));
    EXPECT_EQ(programTypeBits(2), (std::set<int32_t>{0x80}));
    EXPECT_TRUE(programTypeBits(0).empty());
    // A type that is not known gives no bits, and so the cases below expect an empty selection for
    // types 0 and 3.
    EXPECT_TRUE(programTypeBits(3).empty());
    struct Case {
        int32_t oem;
        uint32_t cert;
        int32_t type;
        std::set<int32_t> selected;
    };
    // Package 1 has only bit 0x80, so type 2 selects it and 24, which it requires. For type 1 it
    // is left out, and so is 7 with its mask of 0, while 24 to 29 also have mask 0 but come in as
    // required packages. OEM 46 gives 7 a mask, so only 1 is left out. With certification bits
    // 0x40 or 0x80 package 28 goes because 9 does, and OEM 1021 keeps both. 0x3F has neither bit
    // and changes nothing.
    const Case cases[] = {
        {0, 0, 2, {1, 24}},
        {0, 0, 1, allBut({1, 7})},
        {46, 0, 1, allBut({1})},
        {0, 0, 0, {}},
        {0, 0, 3, {}},
        {0, 0x80, 1, {3, 5, 6, 8, 23, 24, 25, 26, 27, 29}},
        {0, 0x40, 1, {3, 5, 6, 8, 23, 24, 25, 26, 27, 29}},
        {1021, 0x40, 1, {3, 5, 6, 8, 9, 23, 24, 25, 26, 27, 28, 29}},
        {0, 0x80, 2, {}},
        {0, 0x3F, 2, {1, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "oem " << c.oem << " cert " << c.cert << " type " << c.type);
        build(c.oem, c.cert);
        EXPECT_EQ(selectPackagesForType(slots_, c.type), c.selected);
    }
    // Required packages of required packages come too, and once.
    build();
    // Only package 0 has this bit; the other three ids are the ones it requires. In the same way
    // 0x40000 is found only in the mask 0x40006 of package 23.
    EXPECT_EQ(selectPackagesByTypeBit(slots_, 0x800), (std::set<int32_t>{0, 24, 25, 29}));
    EXPECT_EQ(selectPackagesByTypeBit(slots_, 0x40000), (std::set<int32_t>{23, 24, 25, 29}));
}

TEST_F(Catalogue, TheCertificationRuleChangesTiersAndTypesOfTheSuitesPackagesOnly) {
    // Both administration packages go from tier 1 to 0, while package 5 keeps its 2. Packages 3
    // and 23 keep their masks, and 9 and 1 lose theirs, which were 0x2 and 0x80.
    build(0, 0x80);
    EXPECT_EQ(at(3).tier, 0);
    EXPECT_EQ(at(4).tier, 0);
    EXPECT_EQ(at(5).tier, 2);
    EXPECT_EQ(at(3).typeMask, 0x2);
    EXPECT_EQ(at(23).typeMask, 0x40006);
    EXPECT_EQ(at(9).typeMask, 0);
    EXPECT_EQ(at(1).typeMask, 0);
    // These masks are 0 in the identity table already, so the rule must not give them any bit.
    for (int32_t id = 24; id < packageCount; ++id) EXPECT_EQ(at(id).typeMask, 0) << id;
    build(1021, 0x40);
    // Under OEM 1021 the certification rule leaves the mask of package 9 as the identity table has
    // it.
    EXPECT_EQ(at(9).typeMask, 0x2);
    build(46, 0);
    // The OEM rule alone, without certification: package 4 goes from 0x4 to 0x6 and package 7 from
    // 0 to 0x2.
    EXPECT_EQ(at(4).typeMask, 0x6);
    EXPECT_EQ(at(7).typeMask, 0x2);
}

// A built catalogue is kept: the identity rules are applied once.
TEST_F(Catalogue, ASecondBuildKeepsTheEntries) {
    build(46, 0x80);
    const ZelboQpvInfo* first = slots_[4];
    // Calls buildCatalogue directly, since build would release the entries first and the test
    // would prove nothing.
    buildCatalogue(slots_, 0, 0);
    EXPECT_EQ(slots_[4], first);
    // Entries made anew for codes 0 and 0 would show 0x4 here, the mask of the identity table.
    EXPECT_EQ(at(4).typeMask, 0);  // the certification rule came after the OEM rule, once
    // OEM 46 alone gives this package 0x2, so 0 shows that the certification rule had the last
    // word.
    EXPECT_EQ(at(7).typeMask, 0);
}

TEST_F(Catalogue, EachEntryStartsWithAPlainWorkerForItsId) {
    build();
    for (int32_t id = 0; id < packageCount; ++id) {
        // Asserted because the next lines dereference the worker.
        ASSERT_NE(at(id).worker, nullptr);
        EXPECT_EQ(at(id).worker->catalogueId, id);
        // On a pointer, dynamic_cast gives null when the object is not of that type, so this
        // proves that the worker is not yet the one that installs.
        EXPECT_EQ(dynamic_cast<ZelboBaseQpv*>(at(id).worker.get()), nullptr);
    }
    // Kept only to compare addresses. It must not be dereferenced once resetWorker has replaced
    // the worker.
    const BaseQpv* before = at(5).worker.get();
    slots_[5]->resetWorker();
    EXPECT_NE(at(5).worker.get(), before);
    // The new worker has to carry the id of its entry again, or it would act for another package.
    EXPECT_EQ(at(5).worker->catalogueId, 5);
}

}  // namespace
