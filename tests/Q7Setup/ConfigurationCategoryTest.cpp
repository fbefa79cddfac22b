/*
 * Checks how a ConfigurationCategory table is stored, read back, completed and edited, by
 * comparing it with forms laid out by hand. The item builders return Fill functions, so one layout
 * serves both as the output a table must produce and as the input it must read. sampleTable builds
 * the matching table through add. Writing changes the table: it completes pairs of sub-categories
 * under category 14, which is why several tests inspect a table after writing it. Other tests
 * cover search, comparison and removal in memory, and reads into tables and nodes that already
 * hold data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Q7Setup/ConfigurationCategory.h"
#include "SetupTestSupport.h"

namespace Morv::testing {
namespace {

using Category = ConfigurationCategory::Category;

// A category node as its items: key 1 "Type", key 2 "SubCategory".
Fill categoryItems(uint8_t type, const std::vector<uint8_t>& subs) {
    // The lambda captures by value because it runs later, when the caller's braced list of ids is
    // already gone. Each sub-category is laid out as a full category node with an empty list of
    // its own, so this builder describes two levels and no deeper ones.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, type, u"Type");
        std::vector<Fill> elements;
        for (uint8_t sub : subs) elements.push_back(categoryItems(sub, {}));
        list(a, 2, u"SubCategory", elements);
    };
}

// SupportIPv6 is the one value that varies: a new table writes true, while the other four items
// stay at false or 0.
Fill extraInfoItems(bool supportIPv6) {
    return [=](Q7Archive& a) {
        a.write<bool>(2, false, u"SupportVarLenValidValue");
        a.write<int8_t>(3, 0, u"ValidValueIndex");
        a.write<bool>(4, false, u"RequestStreamValidValueSet");
        a.write<bool>(5, supportIPv6, u"SupportIPv6");
        a.write<bool>(6, false, u"IgnoreCategoriesOfImporting");
    };
}

// The items of the table 5 {1, 22}, 14 {1, 7}, 3 {4} once written: the video pairs add 2 and
// 8, and the pruned copy (binary only) leaves out 22, 7, 8 and 4.
Fill tableItems(bool tree) {
    return [=](Q7Archive& a) {
        // A tree archive has no pruned copy. In a binary one it comes before the full list, and
        // since the forms are compared byte for byte, the order of these calls (keys 1, 3, 2, 201)
        // is part of what is tested. Category 3 loses its only sub-category, 4, and still keeps
        // its node.
        if (!tree)
            list(a, 1, u"PrunedCategory", {categoryItems(5, {1}), categoryItems(14, {1, 2}), categoryItems(3, {})});
        list(a, 3, u"SubCategory",
             {categoryItems(5, {1, 22}), categoryItems(14, {1, 7, 2, 8}), categoryItems(3, {4})});
        a.write<bool>(2, false, u"DefaultSetup");
        a.writeObject(201, Items(extraInfoItems(true)), u"ExtraInfo");
    };
}

// Adding to an id that is already present extends its entry, so these five calls give three
// categories, in the order in which the ids first appear: 5, 14, 3.
ConfigurationCategory sampleTable() {
    ConfigurationCategory table;
    table.add(5, {1});
    table.add(5, {22});
    table.add(14, {1});
    table.add(14, {7});
    table.add(3, {4});
    return table;
}

// Flattens one level to ids and keeps their order, so that comparisons also notice a sub-category
// in the wrong place; deeper levels are not looked at.
std::vector<uint8_t> subsOf(const Category& category) {
    std::vector<uint8_t> ids;
    for (const auto& sub : category.subCategories) ids.push_back(sub->type);
    return ids;
}

// Expects the table after its pairs are complete, with 2 and 8 appended behind 1 and 7 rather than
// sorted in. The size is asserted first because the checks below index three entries.
void expectCompletedSample(const ConfigurationCategory& table) {
    ASSERT_EQ(table.categories.size(), 3u);
    EXPECT_EQ(table.categories[0].type, 5);
    EXPECT_EQ(subsOf(table.categories[0]), (std::vector<uint8_t>{1, 22}));
    EXPECT_EQ(table.categories[1].type, 14);
    EXPECT_EQ(subsOf(table.categories[1]), (std::vector<uint8_t>{1, 7, 2, 8}));
    EXPECT_EQ(table.categories[2].type, 3);
    EXPECT_EQ(subsOf(table.categories[2]), (std::vector<uint8_t>{4}));
    EXPECT_TRUE(table.extraInfo.SupportIPv6);
}

TEST(ConfigurationCategoryTest, StoredFormsMatchTheItemTablesByteForByte) {
    ConfigurationCategory table = sampleTable();
    EXPECT_EQ(binaryOf(table), binaryOf(tableItems(false)));
    EXPECT_EQ(xmlOf(table), xmlOf(tableItems(true)));
    // Writing completed the pairs on the table itself.
    expectCompletedSample(table);
}

TEST(ConfigurationCategoryTest, ReadsBackFromBothArchiveKinds) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        ConfigurationCategory table;
        // Starts opposite to the stored value, so the final check proves that the item was really
        // applied.
        table.extraInfo.SupportIPv6 = false;
        readFrom(xml, tableItems(xml), table);
        expectCompletedSample(table);
        // A table that was never written still has 14 {1, 7}, so the pairs must be completed
        // explicitly before it can equal the one read from the completed form.
        ConfigurationCategory written = sampleTable();
        written.completeLegacyPairs();
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(table.categories[i].equals(written.categories[i]));
    }
}

struct LegacyCase {
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

class LegacyPairTest : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyPairTest, WritingCompletesTheVideoPairs) {
    ConfigurationCategory table;
    // Creates the entry even when no sub-category follows; without it find(14) would return null
    // in the case with the empty list.
    table.add(14, {});
    for (uint8_t sub : GetParam().before) table.add(14, {sub});
    // Called only for its effect on the table; the bytes are not needed.
    binaryOf(table);
    EXPECT_EQ(subsOf(*table.find(14)), GetParam().after);
}

// The pairs are 1 with 8, 2 with 7 and 4 with 10. A missing partner is appended at the end, so {8}
// becomes {8, 1}; a pair that is already complete, such as {10, 4}, keeps its order, and ids
// outside the pairs add nothing.
INSTANTIATE_TEST_SUITE_P(Pairs, LegacyPairTest,
                         ::testing::Values(LegacyCase{{1, 7}, {1, 7, 2, 8}}, LegacyCase{{2}, {2, 7}},
                                           LegacyCase{{8}, {8, 1}}, LegacyCase{{4}, {4, 10}},
                                           LegacyCase{{10, 4}, {10, 4}}, LegacyCase{{}, {}},
                                           LegacyCase{{3, 5}, {3, 5}}));

TEST(ConfigurationCategoryTest, PrunedCopyKeepsCategoriesThatLostEverySubCategory) {
    ConfigurationCategory table;
    table.add(3, {4});
    const Bytes bytes = binaryOf(table);
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    ASSERT_TRUE(archive.itemInfo(1));
    EXPECT_EQ(archive.readArrayCount(1), 1u);
    // Key 1 of a list group holds the count and the elements start at key 2, so the two steps lead
    // into the first pruned category. Its own key 2 must then be absent, because an empty list
    // leaves nothing in a binary archive.
    archive.pathInto(1);
    archive.pathInto(2);
    uint8_t type = 0;
    EXPECT_TRUE(archive.read<uint8_t>(1, type));
    EXPECT_EQ(type, 3);
    EXPECT_FALSE(archive.itemInfo(2));
}

TEST(ConfigurationCategoryTest, ReadsThePrunedListWhenTheFullOneIsMissing) {
    for (bool xml : {false, true}) {
        ConfigurationCategory table;
        // With key 3 absent, the list at key 1 becomes the table as it stands, including category
        // 13, which has no sub-categories.
        readFrom(xml,
                 [](Q7Archive& a) { list(a, 1, u"PrunedCategory", {categoryItems(5, {1}), categoryItems(13, {})}); },
                 table);
        ASSERT_EQ(table.categories.size(), 2u);
        EXPECT_EQ(subsOf(table.categories[0]), (std::vector<uint8_t>{1}));
        EXPECT_EQ(table.categories[1].type, 13);
    }
}

TEST(ConfigurationCategoryTest, NoListLeavesTheCategoriesAndAMissingExtraInfoResetsIt) {
    ConfigurationCategory table = sampleTable();
    table.DefaultSetup = true;
    auto first = std::make_shared<Category>(1);
    table.extraInfo.heldFirst = first;
    table.extraInfo.SupportIPv6 = false;
    table.extraInfo.ValidValueIndex = 4;
    table.extraInfo.heldIndex = 9;
    // Reads an archive without a single item. The categories and DefaultSetup keep their earlier
    // values, whereas the missing ExtraInfo object puts SupportIPv6 back to true, ValidValueIndex
    // to 0 and heldIndex to -1. heldFirst survives that reset.
    readBinary(binaryOf([](Q7Archive&) {}), table);
    EXPECT_EQ(table.categories.size(), 3u);
    EXPECT_TRUE(table.DefaultSetup);
    EXPECT_TRUE(table.extraInfo.SupportIPv6);
    EXPECT_EQ(table.extraInfo.ValidValueIndex, 0);
    EXPECT_EQ(table.extraInfo.heldIndex, -1);
    EXPECT_EQ(table.extraInfo.heldFirst, first);
}

struct ExtraInfoCase {
    const char* what;
    Fill items;
    bool supportVarLen;
    int8_t validValueIndex;
    bool supportIPv6;
};

// An ExtraInfo object that exists but lacks items is treated differently from one that is missing
// altogether: here an absent key 5 gives SupportIPv6 false, not true, and an absent key 3 gives
// -1, not 0.
TEST(ConfigurationCategoryTest, ExtraInfoMissingItemsTakeTheirValues) {
    const ExtraInfoCase cases[] = {
        {"nothing stored", [](Q7Archive&) {}, true, -1, false},
        {"key 5 missing",
         [](Q7Archive& a) {
             a.write<bool>(2, false);
             a.write<int8_t>(3, 7);
         },
         false, 7, false},
        {"all stored", extraInfoItems(true), false, 0, true},
    };
    for (const ExtraInfoCase& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            ConfigurationCategory::ExtraInfo info;
            // These flags start as true so that a false afterwards must come from the read. The
            // last two end up false in each case, whether their items are stored as false or
            // absent.
            info.SupportVarLenValidValue = true;
            info.RequestStreamValidValueSet = true;
            info.IgnoreCategoriesOfImporting = true;
            readFrom(xml, c.items, info);
            EXPECT_EQ(info.SupportVarLenValidValue, c.supportVarLen);
            EXPECT_EQ(info.ValidValueIndex, c.validValueIndex);
            EXPECT_EQ(info.SupportIPv6, c.supportIPv6);
            EXPECT_FALSE(info.RequestStreamValidValueSet);
            EXPECT_FALSE(info.IgnoreCategoriesOfImporting);
        }
    }
}

TEST(ConfigurationCategoryTest, FindContainsAndAdd) {
    ConfigurationCategory table;
    table.add(14, {8});
    // Repeating a path must not create a second node.
    table.add(14, {8});
    EXPECT_EQ(subsOf(*table.find(14)), (std::vector<uint8_t>{8}));
    table.add(9, {1, 2, 3});
    EXPECT_TRUE(table.contains(9));
    // A path is followed from the category downwards, so each leading part of 1, 2, 3 is
    // contained, while {2} is not, because 2 is no direct child of 9.
    EXPECT_TRUE(table.contains(9, {1, 2}));
    EXPECT_TRUE(table.contains(9, {1, 2, 3}));
    EXPECT_FALSE(table.contains(9, {2}));
    EXPECT_FALSE(table.contains(10));
    EXPECT_EQ(table.find(10), nullptr);
    EXPECT_TRUE(table.find(9)->containsPath({}));
    EXPECT_EQ(table.find(9)->findSub(1)->findSub(2)->type, 2);
    EXPECT_EQ(table.find(9)->findSub(4), nullptr);
    table.clear();
    EXPECT_TRUE(table.categories.empty());
    EXPECT_FALSE(table.DefaultSetup);
}

TEST(ConfigurationCategoryTest, EqualsComparesTypesAndSubCategoriesInOrder) {
    Category a(5), b(5);
    a.addSubCategory(1)->addSubCategory(2);
    b.addSubCategory(1)->addSubCategory(2);
    EXPECT_TRUE(a.equals(b));
    // Changes a node two levels down, which shows that the comparison covers the whole subtree.
    b.subCategories[0]->subCategories[0]->type = 3;
    EXPECT_FALSE(a.equals(b));
    Category c(5);
    // The same two ids in the opposite order make the categories unequal.
    c.addSubCategory(2);
    c.addSubCategory(1);
    Category d(5);
    d.addSubCategory(1);
    d.addSubCategory(2);
    EXPECT_FALSE(c.equals(d));
    EXPECT_FALSE(Category(5).equals(Category(6)));
}

struct RemoveCase {
    const char* what;
    std::vector<std::vector<uint8_t>> adds;  // id then path
    uint8_t id;
    std::vector<uint8_t> path;
    // Each remaining entry: id then its first-level sub-categories.
    std::vector<std::vector<uint8_t>> remaining;
};

class RemoveTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveTest, RemovesThePathAndPrunesUpwards) {
    const RemoveCase& c = GetParam();
    ConfigurationCategory table;
    // The first number of a row is the category id and the rest is one path downwards, so {9, 1,
    // 2, 3} nests 3 in 2 in 1.
    for (const auto& add : c.adds) table.add(add[0], std::vector<uint8_t>(add.begin() + 1, add.end()));
    table.remove(c.id, c.path);
    std::vector<std::vector<uint8_t>> remaining;
    for (const Category& category : table.categories) {
        std::vector<uint8_t> row{category.type};
        for (uint8_t sub : subsOf(category)) row.push_back(sub);
        remaining.push_back(row);
    }
    EXPECT_EQ(remaining, c.remaining);
}

// Removal deletes the node at the end of the path and then each parent left empty, but stops at
// the category itself. Taking 1, 2, 3 out of 9 therefore leaves a bare 9; if 1 also holds 4, only
// 3 and 2 go. An empty path removes the category.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTest,
    ::testing::Values(RemoveCase{"last sub-category keeps its category", {{13, 11}}, 13, {11}, {{13}}},
                      RemoveCase{"whole category", {{13, 11}, {5, 1}}, 13, {}, {{5, 1}}},
                      RemoveCase{"missing path changes nothing", {{13, 11}}, 13, {12}, {{13, 11}}},
                      RemoveCase{"missing category changes nothing", {{13, 11}}, 14, {11}, {{13, 11}}},
                      RemoveCase{"emptied levels go", {{9, 1, 2, 3}}, 9, {1, 2, 3}, {{9}}},
                      RemoveCase{"a level with siblings stays", {{9, 1, 2, 3}, {9, 1, 4}}, 9, {1, 2, 3}, {{9, 1}}},
                      RemoveCase{"inner node with its subtree", {{9, 1, 2, 3}, {9, 5}}, 9, {1}, {{9, 5}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ConfigurationCategoryTest, RemoveWithoutPathRemovesEveryEntryWithTheId) {
    ConfigurationCategory table;
    // Assigned directly because add would put the second 4 into the existing entry, and the test
    // needs two entries with one id.
    table.categories = {Category(4), Category(5), Category(4)};
    table.remove(4);
    ASSERT_EQ(table.categories.size(), 1u);
    EXPECT_EQ(table.categories[0].type, 5);
}

TEST(ConfigurationCategoryTest, ReadingACategoryReplacesItsSubCategoryNodes) {
    Category category(5);
    const auto kept = category.addSubCategory(7);
    kept->addSubCategory(9);
    // Copying a category shares its sub-category nodes instead of cloning them, so a read that
    // overwrote the nodes in place would also change the copy.
    const Category copy(category);
    EXPECT_EQ(copy.subCategories[0], kept);
    readBinary(binaryOf(categoryItems(5, {1, 2})), category);
    EXPECT_EQ(subsOf(category), (std::vector<uint8_t>{1, 2}));
    // The node shared with the copy was replaced, not overwritten.
    EXPECT_EQ(kept->type, 7);
    EXPECT_EQ(subsOf(*kept), (std::vector<uint8_t>{9}));
    // A category without key 2 keeps its sub-categories.
    readBinary(binaryOf([](Q7Archive& a) { a.write<uint8_t>(1, 6); }), category);
    EXPECT_EQ(category.type, 6);
    EXPECT_EQ(subsOf(category), (std::vector<uint8_t>{1, 2}));
}

TEST(ConfigurationCategoryTest, AHostileSubCategoryCountIsRefusedBeforeAllocating) {
    ConfigurationCategory table;
    // Builds by hand a list whose count claims 3,000,000 elements while a single empty one
    // follows. Reading must end with the Corrupt failure from the item search.
    const Bytes bytes = binaryOf([](Q7Archive& a) {
        a.createGroup(3);
        a.pathInto(3);
        a.write<uint32_t>(1, 3000000u);
        a.createGroup(2);
        a.pathOut();
    });
    expectFailure([&] { readBinary(bytes, table); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
}

}  // namespace
}  // namespace Morv::testing
