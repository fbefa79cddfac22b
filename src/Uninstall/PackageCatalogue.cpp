/*
 * Turns constant tables into one heap-allocated record per package and answers questions about
 * which packages belong together. buildCatalogue creates the records from the identity rows, then
 * fills their program and relation sets, and last adjusts type masks and tiers for the OEM code
 * and certification flags; each stage relies on the one before. The slot vector holds owning raw
 * pointers, so releaseCatalogue has to run before the vector is dropped. The selection functions
 * read the built slots, while the two suite-wide sets read the constant rows directly and need no
 * built catalogue.
 */
#include "Uninstall/PackageCatalogue.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "Uninstall/PackageWorkers.h"

namespace Morv {

namespace Qpv {

// The entry starts with a plain worker made from the same id, so worker is not null even before
// other workers are bound.
QpvInfo::QpvInfo(int32_t id, const Q7String& name, const Command& command, int32_t typeMask, int32_t groupFlags,
                 int32_t serviceType, int32_t displayNameId, const Q7String& upgradeCode)
    : id(id),
      name(name),
      command(command),
      typeMask(typeMask),
      groupFlags(groupFlags),
      serviceType(serviceType),
      displayNameId(displayNameId),
      upgradeCode(upgradeCode),
      worker(new BaseQpv(id)) {}

QpvInfo::~QpvInfo() = default;

// The new worker is created before the old reference is dropped. Code that still holds the old
// shared pointer keeps a working object, but no longer the one this entry uses.
void QpvInfo::resetWorker() { worker.reset(new BaseQpv(id)); }

// Only the scalar values and the command are set here. The name and id sets start empty and are
// filled by addPrograms and addRelations.
ZelboQpvInfo::ZelboQpvInfo(int32_t id, const Q7String& name, int32_t typeMask, int32_t groupFlags,
                           int32_t serviceType, int32_t displayNameId, const Q7String& upgradeCode, int32_t tier,
                           bool extraFlag1, bool extraFlag2, const Command& command, bool extraFlag3)
    : QpvInfo(id, name, command, typeMask, groupFlags, serviceType, displayNameId, upgradeCode),
      tier(tier),
      extraFlag1(extraFlag1),
      extraFlag2(extraFlag2),
      extraFlag3(extraFlag3) {}

ZelboQpvInfo::~ZelboQpvInfo() = default;

// Goes through this method rather than a direct insert so that the program list and the step bit
// cannot drift apart. A repeated name leaves both unchanged.
void ZelboQpvInfo::addFirewallProgram(const Q7String& program) {
    firewallPrograms.insert(program);
    // The OR keeps the other step bits. In the present rows each package with firewall programs
    // already has bit 0x1, so 0x11 stays 0x11; a new row without it would gain it here.
    command.steps |= stepFirewallRules;
}

namespace {

// The names of the person-matching engine's programs and of the analytics-engine package, as
// those packages install them.
constexpr const char16_t* kPersonMatchServer = u"Q7PersonMatchServer";
constexpr const char16_t* kPersonMatchReid = u"Q7PersonMatchReid";
// The client, search and viewer programs go to package 23, while the server and reid programs
// above go to package 21.
constexpr const char16_t* kPersonMatchClient = u"Q7PersonMatchClient";
constexpr const char16_t* kPersonMatchSearch = u"Q7PersonMatchSearch";
constexpr const char16_t* kPersonMatchViewer = u"Q7PersonMatchViewer";

// Field order must match the table's columns, because the rows are filled by position and several
// neighbouring fields share a type, so a swap would still compile.
struct IdentityRow {
    // Used directly as the slot index, so the ids must be unique and run from 0 to 29. A duplicate
    // would overwrite an entry and leave another slot null, which the later build stages
    // dereference.
    int32_t id;
    const char16_t* name;
    // A package with mask 0, such as 24 to 29, is not picked by a type bit itself; it is selected
    // only when a picked package requires it. A mask may match several bits: 0x6 answers to both
    // 0x2 and 0x4.
    int32_t typeMask;
    int32_t groupFlags;
    int32_t serviceType;
    int32_t displayNameId;
    const char16_t* upgradeCode;
    int32_t tier;
    bool extraFlag1;
    bool extraFlag2;
    // Bits tested by ZelboBaseQpv::installPrerequisites. For example, 0x3 on package 2 runs the
    // 2005 x86 and the 2015_2019 runtime installers, and 0x8 on package 23 deletes the older
    // person-matching libraries.
    int32_t prerequisites;
    // Package 24 has 0x2, which lacks the MSI bit 0x1, so the worker skips preparing and running
    // an installer package for it.
    int32_t installMethod;
    // For example, 0x19 on package 2 is 0x1 + 0x8 + 0x10: firewall rules, Bonjour and service
    // manager.
    int32_t steps;  // as stored once the firewall programs are in
    bool extraFlag3;
};

// id, name, typeMask, groupFlags, serviceType, displayNameId, upgradeCode, tier, extraFlag1,
// extraFlag2, {prerequisites, installMethod, steps}, extraFlag3
const IdentityRow kIdentityRows[packageCount] = {
    {0, u"VideoWallAgent", 0x800, 1, 0, 3130, u"{88906ADC-701E-41FD-B40E-D0476DE86702}", 0, false, false, 0, 0x1, 0x100011, true},
    {1, u"UpdateService", 0x80, 1, 0, 2536, u"{EF02F536-D558-4315-A768-E3079F669666}", 0, false, false, 0x2, 0x1, 0x11, true},
    {2, u"Malvo", 0x1, 1, 0, -1, u"{453B05B4-EF45-432F-BBC2-D0F9726B32E4}", 0, false, false, 0x3, 0x1, 0x19, true},
    {3, u"AdministrationService", 0x2, 10, 1, 690, u"{F7B956DE-B6F5-4D92-909A-ADC68D82567A}", 1, true, false, 0, 0x1, 0x21, true},
    {4, u"FederationService", 0x4, 10, 11, 2214, u"{ADAC07F9-84EA-4152-8E6E-F3CB1DADE420}", 1, true, false, 0, 0x1, 0x21, true},
    {5, u"RecordingService", 0x2, 2, 3, 1317, u"{923D33B2-CBF0-42E1-971E-820B3FCC7EC8}", 2, false, false, 0, 0x1, 0x1, true},
    {6, u"MonitoringService", 0x6, 10, 7, 1132, u"{2A383D46-1BEB-4124-AD91-07ABCC3AF53B}", 2, false, false, 0, 0x1, 0xC0001, true},
    {7, u"MonitoringFederationService", 0, 10, 21, 3186, u"{8F91F324-9176-4B28-B670-2CECF60FF154}", 2, false, false, 0, 0x1, 0x1, true},
    {8, u"StreamingService", 0x2, 6, 6, 1455, u"{925AFB4C-1975-4418-84AB-317224FF4E6E}", 2, false, false, 0, 0x1, 0x1, true},
    {9, u"VideoAnalyticsService", 0x2, 6, 13, 2683, u"{64A60215-C643-45F5-9BE3-F099F071731F}", 2, false, true, 0, 0x1, 0x1, true},
    {10, u"BackupService", 0x6, 6, 5, 798, u"{99CF8AE2-A75D-4DA6-A7DF-765AE64262A4}", 2, true, false, 0, 0x1, 0x1, true},
    {11, u"VideoWallService", 0x6, 2, 15, 2915, u"{52836883-D6D4-407E-96DD-FE332C47DF32}", 2, true, false, 0, 0x1, 0x1, true},
    {12, u"AdminFailoverService", 0x2, 12, 2, 2553, u"{0C747C7B-E2FA-4BF5-A11B-2A25FDAC4731}", 2, true, false, 0, 0x1, 0x1, true},
    {13, u"FederationFailoverService", 0x4, 12, 17, 4051, u"{9DAA2530-C72F-47A9-8302-21ED7AFA8FD0}", 2, true, false, 0, 0x1, 0x1, true},
    {14, u"RecordingFailoverService", 0x2, 4, 4, 2529, u"{DB353B0C-E6BF-48F7-BE5F-39C76AD93A17}", 2, true, false, 0, 0x1, 0x1, true},
    {15, u"RecordingRedundantService", 0x2, 4, 12, 2530, u"{3EFA976E-4563-46DB-B5A7-595C00AD860D}", 2, true, false, 0, 0x1, 0x1, true},
    {16, u"MonitoringFailoverService", 0x6, 12, 8, 2719, u"{0580A8D9-9D43-4C5F-A00A-E8571171A11B}", 2, false, false, 0, 0x1, 0xC0001, true},
    {17, u"VideoWallFailoverService", 0x6, 4, 16, 3646, u"{C9DA2AFA-FAF4-42F8-8C02-21B1D1EBD57D}", 2, true, false, 0, 0x1, 0x1, true},
    {18, u"StreamingFailoverService", 0x2, 4, 20, 3661, u"{BF467D79-7303-4A21-9F89-38F3E8CF821F}", 2, false, false, 0, 0x1, 0x1, true},
    {19, u"MobileService", 0x2, 6, 19, 4130, u"{A95D3573-87BF-4A3E-B9B4-97804DC5793B}", 2, false, false, 0, 0x1, 0x1, true},
    {20, u"WebService", 0x6, 14, 10, 2726, u"{365B3DC9-44E3-493E-AD19-69E92F60DD15}", 2, false, false, 0, 0x1, 0x1, true},
    {21, u"PersonMatchService", 0x6, 6, 22, 5492, u"{261B5782-93A5-4615-9F31-BD0B347ECC8A}", 2, false, true, 0, 0x1, 0x401, true},
    {22, u"RTPService", 0x2, 6, 14, 5869, u"{0373381C-DE21-44B7-B8E6-3DBFC5A57D3C}", 2, false, false, 0, 0x1, 0x1, true},
    {23, u"MalvoClient", 0x40006, 6, 0, 830, u"{AB922CFF-6CF0-4C91-B48C-F5941345A09A}", 0, false, false, 0x8, 0x1, 0x100A01, true},
    {24, u"AdditionalPrograms", 0, 1, 0, -1, u"", 0, false, false, 0, 0x2, 0x80, false},
    {25, u"CommonPrograms", 0, 1, 0, -1, u"{9B791AF1-7005-4B2E-8D8A-97D188AA976E}", 0, false, false, 0x3, 0x1, 0x9, true},
    {26, u"ServiceManager", 0, 1, 0, -1, u"{CC3370D9-A10F-447C-BB49-ABD5170F51C6}", 0, false, false, 0, 0x1, 0x10, true},
    {27, u"PreinstalledService", 0, 1, 0, -1, u"{1239B07C-66E9-41AE-B293-523D0832E1BB}", 0, false, false, 0, 0x1, 0x101, true},
    {28, u"VideoAnalyticsEngine", 0, 1, 0, -1, u"{743E6FBB-ADFA-4FD2-A652-5DF490AF8369}", 0, false, false, 0x4, 0x1, 0x3E000, true},
    {29, u"MalvoClientCommon", 0, 1, 0, -1, u"{8528B805-F244-479C-B552-BFE3896635AA}", 0, false, false, 0, 0x1, 0, true},
};

using Names = std::vector<const char16_t*>;
using Programs = std::vector<std::pair<const char16_t*, const char16_t*>>;

// A row for the packages first to last; ownName adds the package's own name as firewall
// program and as program hosted by "Q7Service" (the server services).
struct ProgramRow {
    // Both ends are inclusive: 3 and 22 cover twenty packages with one row.
    int32_t first;
    int32_t last;
    bool ownName;
    Names firewallPrograms;
    Names terminatePrograms;
    // ServiceInfo compares by name only, so if a package is given the same program twice, the
    // first host stays and the second is ignored.
    Programs programs;  // (name, host); host "" for a standalone program
    Names services;
};

// Rows add up, so a package may appear in several: 21 gets its own name from the 3 to 22 row and
// two more firewall programs from its own. Packages 24, 28 and 29 have no row and keep empty sets.
// The rows hold vectors and are built during static initialisation, so the catalogue must not be
// built from another file's static initialiser.
const ProgramRow kProgramRows[] = {
    {0, 0, false, {u"Q7Client", u"Q7ConfTool", u"Q7RVNservice", u"Q7PlayService", u"VideoWallAgentManager"}, {}, {{u"Q7Client", u""}, {u"Q7ConfTool", u""}, {u"Q7PlayService", u""}, {u"VideoWallAgentManager", u"VideoWallAgentService"}, {u"VideoWallAgentService", u"VideoWallAgentService"}}, {u"Q7Client.Service.RVNlayer", u"VideoWallAgentService"}},
    {1, 1, false, {u"Q7UpgradeServerService"}, {u"LanguageSelector", u"Q7UpgradeClient"}, {{u"Q7UpgradeManager", u""}, {u"Q7UpgradeServerService", u"Q7UpdateServer"}}, {u"Q7UpdateServer"}},
    {2, 2, false, {u"AdministrationService", u"MonitoringService", u"Q7Client", u"Q7ConfTool", u"Q7ProblemReporter", u"Q7RemoteSetup", u"RecordingService"}, {u"LanguageSelector", u"Q7ProblemReporter"}, {{u"AdministrationService", u"Q7Service"}, {u"MonitoringService", u"Q7Service"}, {u"Q7Client", u""}, {u"Q7ConfTool", u""}, {u"RecordingService", u"Q7Service"}, {u"ServiceManager.exe", u""}}, {u"Q7Service"}},
    {3, 22, true, {}, {}, {}, {}},
    {21, 21, false, {kPersonMatchServer, kPersonMatchReid}, {}, {}, {}},
    {23, 23, false, {u"Q7Client", u"Q7DumpFileUploader", u"Q7RVNservice", u"Q7PlayService", kPersonMatchClient, kPersonMatchSearch, kPersonMatchViewer}, {}, {{u"Q7Client", u""}, {u"Q7ClipLauncher", u""}, {u"Q7PlayService", u""}}, {u"Q7Client.Service.RVNlayer"}},
    {25, 25, false, {u"Q7ConfTool", u"Q7LauncherAppLink", u"Q7ProblemReporter", u"Q7RemoteSetup", u"Q7UpgradeClient"}, {u"LanguageSelector", u"Q7LauncherAppLink", u"Q7ProblemReporter", u"Q7UpgradeClient"}, {{u"Q7ConfTool", u""}}, {}},
    {26, 26, false, {}, {}, {{u"ClipToVideoCli.exe", u""}, {u"FrameToJpegCli.exe", u""}, {u"IpAddressChecker.exe", u""}, {u"Q7CLPtranscoder.exe", u""}, {u"Q7WindowService.exe", u"Q7Service"}, {u"ServiceManager.exe", u""}, {u"ffmpeg.exe", u""}}, {u"Q7Service"}},
    {27, 27, false, {u"PreinstalledService"}, {}, {}, {u"PreinstalledService"}},
};

// Id lists as the rows write them: "24, 25, 29" or "45 to 53".
struct RelationRow {
    int32_t id;
    // Followed by selectPackagesByTypeBit, so an id added here pulls that package into each
    // selection that contains this one.
    const char* requiredPackages;
    // The present pairs are listed on both sides: 8 with 18, and 14 with 15.
    const char* partnerPackages;
    const char* adminPackages;
    const char* extraFileIds;
    const char* fileIds;
    const char* oemFileIds;  // file ids that only some OEM builds carry
};

// The array size is fixed at 30. A surplus row fails to compile, but a dropped one leaves a zeroed
// row whose null list pointers addIds cannot turn into a string, so keep one row per package.
const RelationRow kRelationRows[packageCount] = {
    {0, "24, 25, 29", "", "", "", "37, 138, 153, 154, 161, 168", "28"},
    {1, "24", "", "", "", "12, 15, 16, 17, 18, 31, 36, 42, 52, 63, 64, 131, 137, 159", "28"},
    {2, "24", "", "", "", "10, 12, 29, 41, 43, 45 to 53, 55 to 60, 84, 88 to 93, 99, 100, 102, 103, 131, 133, 134, 135, 154 to 158, 170, 175, 178 to 181, 186, 187", "28"},
    {3, "24, 25, 26, 27", "", "", "", "133", ""},
    {4, "24, 25, 26, 27", "", "", "", "140", ""},
    {5, "24, 25, 26, 27", "", "", "", "46, 102, 135", ""},
    {6, "24, 25, 26, 27", "", "3, 4", "172", "8, 105, 106, 107, 109, 110, 111, 132, 134", ""},
    {7, "24, 25, 26, 27", "", "4", "", "150", ""},
    {8, "24, 25, 26, 27", "18", "", "", "136", ""},
    {9, "24, 25, 26, 27, 28", "", "", "", "27, 46, 101, 102, 141", ""},
    {10, "24, 25, 26, 27", "", "", "", "139", ""},
    {11, "24, 25, 26, 27", "", "", "", "142", ""},
    {12, "24, 25, 26, 27", "", "", "", "143", ""},
    {13, "24, 25, 26, 27", "", "", "", "144", ""},
    {14, "24, 25, 26, 27", "15", "", "", "46, 102, 146", ""},
    {15, "24, 25, 26, 27", "14", "", "", "46, 102, 147", ""},
    {16, "24, 25, 26, 27", "", "12, 13", "172", "8, 105, 106, 107, 109, 110, 111, 132, 145", ""},
    {17, "24, 25, 26, 27", "", "", "", "149", ""},
    {18, "24, 25, 26, 27", "8", "", "", "148", ""},
    {19, "24, 25, 26, 27", "", "", "", "152", ""},
    {20, "24, 25, 26, 27", "", "3, 4, 12, 13", "", "46, 102, 108, 151", "25, 26"},
    {21, "24, 25, 26, 27, 28", "", "", "", "13, 66, 67, 108, 162, 163", ""},
    {22, "24, 25, 26, 27", "", "", "", "164", ""},
    {23, "24, 25, 29", "", "", "", "65, 68 to 74, 153, 154, 165, 168", ""},
    {24, "", "", "", "", "9", ""},
    {25, "", "", "", "", "10, 12, 14, 16, 18, 29, 32 to 35, 39, 41, 43, 45 to 53, 63, 64, 75 to 95, 97 to 100, 102, 103, 112 to 123, 130, 131, 157, 170, 175 to 179", "28"},
    {26, "", "", "", "", "19 to 24, 84, 127, 128, 129, 156, 158, 171, 180 to 184", ""},
    {27, "", "", "", "", "0, 1, 2, 185", ""},
    {28, "", "", "", "", "5, 6, 7, 11, 124, 125, 126", ""},
    {29, "", "", "", "", "54 to 62, 104, 155, 160, 166, 167, 169", ""},
};

// OEM builds that carry the file ids of the OEM rule; the OEM whose type-mask rule adds the
// standard server installation to the federation packages; the certified builds.
constexpr int32_t kOemsWithExtraFiles[] = {41, 42, 47, 52, 54, 1012, 1022};
constexpr int32_t kOemWithFederationInStandard = 46;
constexpr int32_t kOemWithCertifiedAnalytics = 1021;
// Either bit alone is enough, since the build tests the masked value against zero.
constexpr uint32_t kCertifiedFlags = 0x40 | 0x80;

// Splits the list at commas and adds each number or inclusive range to what the set already holds.
// An empty list adds nothing. Text without a number would count as id 0, which is a real id, so
// the lists must be well formed.
void addIds(std::set<int32_t>& to, const char* list) {
    const std::string text(list);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        // atoi skips the blank left after a comma and stops at the first non-digit, so " 45 to 53"
        // gives 45.
        const int32_t from = std::atoi(item.c_str());
        const size_t to_ = item.find(" to ");
        // The offset 4 steps over " to ". In " 45 to 53" the match is at 3, so the number is read
        // from 7 and gives 53; the loop then adds nine ids. A range whose end is below its start
        // adds none.
        const int32_t last = to_ == std::string::npos ? from : std::atoi(item.c_str() + to_ + 4);
        for (int32_t id = from; id <= last; ++id) to.insert(id);
        // After the last item this is one past the text's size, which ends the loop.
        start = end + 1;
    }
}

// The caller owns the result; buildCatalogue stores it in a slot, and releaseCatalogue deletes it.
ZelboQpvInfo* newEntry(const IdentityRow& row) {
    return new ZelboQpvInfo(row.id, Q7String(row.name), row.typeMask, row.groupFlags, row.serviceType,
                            row.displayNameId, Q7String(row.upgradeCode), row.tier, row.extraFlag1,
                            row.extraFlag2, QpvInfo::Command(row.prerequisites, row.installMethod, row.steps),
                            row.extraFlag3);
}

void addPrograms(ZelboQpvInfo& entry, const ProgramRow& row) {
    if (row.ownName) {
        entry.addFirewallProgram(entry.name);
        entry.programs.insert(ServiceInfo(entry.name, Q7String(u"Q7Service")));
    }
    // Added one by one through the method so that the firewall step is selected too.
    for (const char16_t* name : row.firewallPrograms) entry.addFirewallProgram(Q7String(name));
    for (const char16_t* name : row.terminatePrograms) entry.terminatePrograms.insert(Q7String(name));
    for (const auto& [name, host] : row.programs) entry.programs.insert(ServiceInfo(Q7String(name), Q7String(host)));
    for (const char16_t* name : row.services) entry.services.insert(Q7String(name));
}

void addRelations(ZelboQpvInfo& entry, const RelationRow& row, bool oemFiles) {
    addIds(entry.requiredPackages, row.requiredPackages);
    addIds(entry.partnerPackages, row.partnerPackages);
    addIds(entry.adminPackages, row.adminPackages);
    addIds(entry.extraFileIds, row.extraFileIds);
    addIds(entry.fileIds, row.fileIds);
    // The OEM ids join the ordinary file ids and cannot be told apart afterwards. Package 20 gains
    // 25 and 26; packages 0, 1, 2 and 25 gain 28.
    if (oemFiles) addIds(entry.fileIds, row.oemFileIds);
}

// A wrong size or a single null slot counts as not built, so a partly filled catalogue is rebuilt
// in full rather than patched.
bool hasEntries(const CatalogueSlots& slots) {
    if (slots.size() != packageCount) return false;
    for (const ZelboQpvInfo* entry : slots)
        if (entry == nullptr) return false;
    return true;
}

}  // namespace

void buildCatalogue(CatalogueSlots& slots, int32_t oemCode, uint32_t certFlags) {
    // A later call with another OEM code or other flags changes nothing until releaseCatalogue has
    // emptied the slots.
    if (hasEntries(slots)) return;
    // Deletes what a partial catalogue still holds and sizes the vector to 30, which makes the
    // indexing below valid.
    releaseCatalogue(slots);
    // All entries must exist before the next loops, which dereference the slots without a null
    // check.
    for (const IdentityRow& row : kIdentityRows) slots[row.id] = newEntry(row);
    for (const ProgramRow& row : kProgramRows)
        for (int32_t id = row.first; id <= row.last; ++id) addPrograms(*slots[id], row);
    bool oemFiles = false;
    for (int32_t oem : kOemsWithExtraFiles) oemFiles |= oem == oemCode;
    for (const RelationRow& row : kRelationRows) addRelations(*slots[row.id], row, oemFiles);
    // Package 4 goes from 0x4 to 0x6 and package 7 from 0 to 0x2, so a selection by bit 0x2 now
    // includes both.
    if (oemCode == kOemWithFederationInStandard) {
        slots[FederationServicePackage]->typeMask |= 0x2;
        slots[7]->typeMask |= 0x2;
    }
    // Runs after the OEM rule and overrides it: with OEM 46 and flag 0x40, packages 4 and 7 end
    // with mask 0 again.
    if ((certFlags & kCertifiedFlags) != 0) {
        for (int32_t id = 0; id <= MalvoClientPackage; ++id) {
            ZelboQpvInfo& entry = *slots[id];
            // Affects packages 3 and 4, the two whose rows have tier 1.
            if (entry.tier == 1) entry.tier = 0;
            const bool keepsType = id == 3 || id == 5 || id == 6 || id == 8 || id == MalvoClientPackage ||
                                   (id == 9 && oemCode == kOemWithCertifiedAnalytics);
            // The entry stays in its slot but no longer matches a type bit. This includes package
            // 1, the sole holder of 0x80, so program type 2 selects nothing in these builds.
            if (!keepsType) entry.typeMask = 0;
        }
    }
}

// Pointers taken from the slots earlier dangle after this call. Calling it again is harmless,
// because the slots are null by then.
void releaseCatalogue(CatalogueSlots& slots) {
    for (ZelboQpvInfo*& entry : slots) {
        delete entry;
        entry = nullptr;
    }
    // Comes after the deletion so that shrinking an oversized vector cannot drop an entry that was
    // not deleted.
    slots.resize(packageCount, nullptr);
}

// An unknown program type gives no bits, and so an empty package selection.
std::set<int32_t> programTypeBits(int32_t programType) {
    if (programType == 1) return {0x1, 0x2, 0x4, 0x800};
    if (programType == 2) return {0x80};
    return {};
}

// Picks the direct matches first, then grows the same set with their requirements. For bit 0x80
// with the unadjusted masks, package 1 matches and brings 24, giving {1, 24}.
std::set<int32_t> selectPackagesByTypeBit(const CatalogueSlots& slots, int32_t bit) {
    std::set<int32_t> selected;
    for (int32_t id = 0; id < packageCount && id < static_cast<int32_t>(slots.size()); ++id)
        if (slots[id] != nullptr && (slots[id]->typeMask & bit) != 0) selected.insert(id);
    // Ids added above the current one are visited in their turn.
    for (auto it = selected.begin(); it != selected.end(); ++it) {
        // An id outside the slots, or one with a null slot, stays selected but brings in nothing
        // further.
        const ZelboQpvInfo* entry = *it >= 0 && *it < static_cast<int32_t>(slots.size()) ? slots[*it] : nullptr;
        // Inserting into a std::set leaves its iterators valid, so the walk may continue. An id
        // inserted below the current one is not visited, so a required package needs a higher id
        // than the package that requires it; the relation rows keep to this, with requirements
        // from 24 to 28 or 29 and owners up to 23.
        if (entry != nullptr) selected.insert(entry->requiredPackages.begin(), entry->requiredPackages.end());
    }
    return selected;
}

std::set<int32_t> selectPackagesForType(const CatalogueSlots& slots, int32_t programType) {
    std::set<int32_t> selected;
    // merge moves over only ids not yet present, so a package matching several bits, such as one
    // with mask 0x6, appears once.
    for (int32_t bit : programTypeBits(programType)) selected.merge(selectPackagesByTypeBit(slots, bit));
    return selected;
}

// Independent of the OEM code and certification flags. Services named by several rows collapse
// into one: "Q7Service" is in the rows of packages 2 and 26.
NameSet suiteServiceNames() {
    NameSet names;
    for (const ProgramRow& row : kProgramRows)
        for (const char16_t* name : row.services) names.insert(Q7String(name));
    return names;
}

// Covers the identity rows whatever their type mask, so packages that a certified build no longer
// selects are still included.
NameSet suiteUpgradeCodes() {
    NameSet codes;
    for (const IdentityRow& row : kIdentityRows) codes.insert(Q7String(row.upgradeCode));
    return codes;
}

}  // namespace Qpv

}  // namespace Morv
