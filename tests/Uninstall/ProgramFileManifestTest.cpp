// The program file manifest against the distribution's roles: every id's target folder and
// attribute word, the two client tools the install side looks for, and the empty row.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Uninstall/ProgramFileManifest.h"

using namespace Morv;

namespace {

// One expected outcome shared by many manifest ids. A row belongs to a role when its id falls in
// one of the ranges, and it must then match both the folder and the attribute word.
struct Role {
    // Both ends count, so a single id is written as an equal pair: {9, 9} covers just id 9, while
    // {5, 8} covers 5, 6, 7 and 8.
    std::vector<std::pair<int, int>> ranges;  // inclusive
    const char16_t* target;
    // Compared as a whole word, so a row with one bit more or less than its role fails.
    int32_t attributes;
};

const char16_t* const kDist = u"\\..\\DistributePackage";
const char16_t* const kBin = u"\\..\\DistributePackage\\Bin";
const char16_t* const kProt = u"\\..\\DistributePackage\\_protected";
const char16_t* const kProt64 = u"\\..\\DistributePackage\\_protected\\x64";

// The roles as the distribution lists them; ids in none of them are free rows.
const std::vector<Role> kRoles = {
    {{{0, 2}, {5, 8}}, u"", 0},
    {{{9, 9}}, u"\\dotnetfx", 0},
    {{{10, 11}}, u"\\vcredist_2005", 0},
    {{{12, 12}}, u"\\vcredist_2015_2019", 0},
    {{{13, 13}}, u"\\..\\PersonMatchService\\extern", 0},
    {{{14, 14}, {33, 37}}, kDist, 4},
    {{{15, 17}}, u"\\..\\ClientSelfUpgrader", 4},
    {{{18, 18}}, u"\\..\\ClientSelfUpgrader\\Bin", 4},
    {{{19, 26}}, u"\\..\\DistributePackage\\_utility", 4},
    {{{27, 28}}, kBin, 0},
    {{{29, 29}, {31, 31}}, kBin, 12},
    {{{32, 32}}, kBin, 4},
    {{{39, 39}}, kProt, 0},
    {{{41, 43}, {45, 45}, {47, 52}, {55, 57}, {60, 63}}, kProt, 5},
    {{{46, 46}, {53, 54}, {58, 59}, {66, 95}, {97, 98}}, kProt, 4},
    {{{64, 65}, {99, 101}, {103, 104}, {108, 108}, {133, 164}, {166, 171}}, kProt64, 5},
    {{{102, 102}, {105, 107}, {109, 132}, {165, 165}}, kProt64, 4},
    {{{172, 172}}, kProt64, 20},
    {{{173, 173}}, kProt64, 16},
};

// Walks the roles first, then every row, so that free rows too are held to the general limits on
// attributes and target folders.
TEST(ProgramFileManifest, EveryIdHasTheTargetFolderAndAttributesOfItsRole) {
    const ProgramFileEntry* manifest = programFileManifest();
    std::set<int> covered;
    for (const Role& role : kRoles)
        for (const auto& [first, last] : role.ranges)
            for (int id = first; id <= last; ++id) {
                // Names the id in any failure below, since these expectations don't print it
                // themselves.
                SCOPED_TRACE(id);
                covered.insert(id);
                EXPECT_EQ(manifest[id].targetFolder.str(), role.target);
                EXPECT_EQ(manifest[id].attributes, role.attributes);
                // An empty source path yields an empty prefix and fails here, so a row with a role
                // can't be blank.
                EXPECT_EQ(manifest[id].sourcePath.str().substr(0, 1), u"\\");
            }
    // The set counts an id once, and the ranges add up to 167, so an id listed twice or dropped
    // from the table changes the total. Of ids 0 to 173, seven are free: 3, 4, 30, 38, 40, 44 and
    // 96.
    EXPECT_EQ(covered.size(), 167u);
    for (int id = 0; id < programFileCount; ++id) {
        const int32_t a = manifest[id].attributes;
        EXPECT_TRUE(a == 0 || a == 4 || a == 5 || a == 12 || a == 16 || a == 20) << id;
        const std::u16string& target = manifest[id].targetFolder.str();
        // An empty target is allowed, as for ids 0 to 2; any other must begin with a backslash.
        EXPECT_TRUE(target.empty() || target[0] == u'\\') << id;
    }
    // The suite's own programs lie under "\Bin\" (x86) and "\Bin\x64\".
    EXPECT_EQ(manifest[41].sourcePath.str().substr(0, 5), u"\\Bin\\");
    EXPECT_EQ(manifest[133].sourcePath.str().substr(0, 9), u"\\Bin\\x64\\");
    EXPECT_EQ(manifest[9].sourcePath.str(), u"\\MALVO_Builder\\SystemSetup\\dotnetfx\\*.*");
    EXPECT_EQ(manifest[10].sourcePath.str(), u"\\MALVO_Builder\\SystemSetup\\vcredist_2005\\vcredist_x86.exe");
    EXPECT_EQ(manifest[11].sourcePath.str(), u"\\MALVO_Builder\\SystemSetup\\vcredist_2005\\vcredist_x64.exe");
    EXPECT_EQ(manifest[12].sourcePath.str(), u"\\MALVO_Builder\\SystemSetup\\vcredist_2015_2019\\*.*");
}

TEST(ProgramFileManifest, TheClientToolsAndTheArchivesAreWhereTheInstallStepsLook) {
    const ProgramFileEntry* manifest = programFileManifest();
    EXPECT_EQ(manifest[154].sourcePath.str(), u"\\Bin\\x64\\Q7Client.exe");
    EXPECT_EQ(manifest[157].sourcePath.str(), u"\\Bin\\x64\\Q7ConfTool.exe");
    EXPECT_EQ(manifest[154].attributes, 5);
    EXPECT_EQ(manifest[157].targetFolder.str(), kProt64);
    // The expected name is the last path component in lower case: "\Bin\x64\Q7Client.exe" gives
    // "q7client.exe". The search through the other rows below compares against this lower-case
    // form.
    EXPECT_EQ(programFileName(154).str(), u"q7client.exe");
    EXPECT_EQ(programFileName(157).str(), u"q7conftool.exe");
    const std::pair<int, const char16_t*> archives[] = {
        {5, u"cuda_win10.zip"},
        {6, u"opensource.zip"},
        {7, u"network.zip"},
        {8, u"cp210x_windows_drivers_with_serial_enumeration.zip"}};
    for (const auto& [id, name] : archives) EXPECT_EQ(programFileName(id).str(), name) << id;
    // No other row names a client tool, so no other id gets the browser emulation.
    for (int id = 0; id < programFileCount; ++id) {
        const std::u16string name = programFileName(id).str();
        if (id == 154 || id == 157) continue;
        EXPECT_TRUE(name != u"q7client.exe" && name != u"q7conftool.exe") << id;
    }
}

TEST(ProgramFileManifest, TheEmptyRowAndIdsOutsideTheManifest) {
    const ProgramFileEntry& empty = programFileManifest()[38];
    EXPECT_TRUE(empty.sourcePath.isEmpty());
    EXPECT_TRUE(empty.targetFolder.isEmpty());
    EXPECT_EQ(empty.attributes, 0);
    EXPECT_TRUE(programFileName(38).isEmpty());
    // Ids past the last role and a negative one must give an empty name, so callers can pass them
    // without a range check.
    for (int id : {174, 175, 187, -1}) EXPECT_TRUE(programFileName(id).isEmpty()) << id;
}

TEST(ProgramFileManifest, LaterCallsReturnTheSameRowsWithoutRebuilding) {
    const ProgramFileEntry* first = programFileManifest();
    // Held across the second call, because an unchanged table address alone would not reveal rows
    // refilled in place.
    const char16_t* text = first[154].sourcePath.c_str();
    const ProgramFileEntry* second = programFileManifest();
    // Compares addresses, not contents.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second[154].sourcePath.c_str(), text);  // not rebuilt: the same storage
}

}  // namespace
