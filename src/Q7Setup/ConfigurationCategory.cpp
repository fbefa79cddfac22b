/*
 * Keeps the tree of category and sub-category ids that decides what a configuration set stores,
 * and edits, compares, writes and reads it. Top-level entries are held by value and the nodes
 * below by shared pointers, so copying a table copies the entries with their pointer lists but
 * shares the nodes themselves. Edits walk a path of ids downward from the first entry with the
 * given id. Writing and reading both complete the legacy pairs of the video category, and archives
 * that are not trees receive a pruned list besides the full one.
 */
#include "Q7Setup/ConfigurationCategory.h"

#include <algorithm>
#include <tuple>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/RecordStorage.h"

namespace Morv {

namespace {

constexpr uint8_t videoConfig = 14;

// The video category's legacy sub-categories with their current counterparts, in the order
// they are completed: streaming, camera, Mat.
constexpr std::pair<uint8_t, uint8_t> legacyPairs[] = {{2, 7}, {1, 8}, {4, 10}};

// What older readers do not know, left out of the pruned copy: category and sub-categories.
struct PrunedSubCategories {
    uint8_t category;
    uint8_t first;
    uint8_t last;
};
// Both ends of a range are included: {13, 11, 20} drops sub-categories 11 to 20 of category 13.
// The row {14, 7, 10} takes out the current counterparts 7, 8 and 10 and leaves the legacy ids 2,
// 1 and 4.
constexpr PrunedSubCategories prunedSubCategories[] = {
    {3, 4, 4}, {5, 22, 26}, {13, 11, 20}, {14, 7, 10}, {8, 4, 4}, {6, 3, 3},
};

constexpr auto extraInfoFields = std::tuple{
    record::field(&ConfigurationCategory::ExtraInfo::SupportVarLenValidValue, 2, u"SupportVarLenValidValue"),
    record::row(&ConfigurationCategory::ExtraInfo::ValidValueIndex, 3, u"ValidValueIndex").absentAs(-1),
    record::row(&ConfigurationCategory::ExtraInfo::RequestStreamValidValueSet, 4, u"RequestStreamValidValueSet").absentAs(false),
    record::row(&ConfigurationCategory::ExtraInfo::SupportIPv6, 5, u"SupportIPv6").absentAs(false),
    record::row(&ConfigurationCategory::ExtraInfo::IgnoreCategoriesOfImporting, 6, u"IgnoreCategoriesOfImporting").absentAs(false),
};

constexpr uint8_t prunedKey = 1;
constexpr uint8_t defaultSetupKey = 2;
constexpr uint8_t categoriesKey = 3;
constexpr uint8_t extraInfoKey = 201;

}  // namespace

// ---------------------------------------------------------------------------------------
// Category

std::shared_ptr<ConfigurationCategory::Category> ConfigurationCategory::Category::findSub(uint8_t id) const {
    for (const auto& sub : subCategories)
        if (sub->type == id) return sub;
    return nullptr;
}

// An id already present yields its existing node, so adding a path twice creates no duplicates.
std::shared_ptr<ConfigurationCategory::Category> ConfigurationCategory::Category::addSubCategory(uint8_t id) {
    if (auto sub = findSub(id)) return sub;
    subCategories.push_back(std::make_shared<Category>(id));
    return subCategories.back();
}

bool ConfigurationCategory::Category::containsPath(std::initializer_list<uint8_t> path) const {
    return containsPath(std::vector<uint8_t>(path));
}

// An empty path gives true, which lets contains(id) ask for the entry alone. The raw pointer may
// outlive the local shared pointer because the parent's list still owns the node.
bool ConfigurationCategory::Category::containsPath(const std::vector<uint8_t>& path) const {
    const Category* node = this;
    for (uint8_t id : path) {
        const auto sub = node->findSub(id);
        if (!sub) return false;
        node = sub.get();
    }
    return true;
}

// Order counts: children are compared position by position, so 1, 2 and 2, 1 are unequal.
bool ConfigurationCategory::Category::equals(const Category& other) const {
    if (type != other.type || subCategories.size() != other.subCategories.size()) return false;
    for (size_t i = 0; i < subCategories.size(); ++i)
        if (!subCategories[i]->equals(*other.subCategories[i])) return false;
    return true;
}

void ConfigurationCategory::Category::archive(Q7Archive& archive) const {
    archive.write<uint8_t>(1, type, u"Type");
    setup::archiveList(archive, 2, subCategories, u"SubCategory");
}

void ConfigurationCategory::Category::unarchive(Q7Archive& archive) {
    archive.read<uint8_t>(1, type, u"Type");
    setup::unarchiveFreshList(archive, 2, subCategories, u"SubCategory");
}

// ---------------------------------------------------------------------------------------
// ExtraInfo

void ConfigurationCategory::ExtraInfo::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, extraInfoFields);
}

void ConfigurationCategory::ExtraInfo::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, extraInfoFields);
}

// ---------------------------------------------------------------------------------------
// The table

ConfigurationCategory::Category* ConfigurationCategory::find(uint8_t id) {
    for (Category& category : categories)
        if (category.type == id) return &category;
    return nullptr;
}

const ConfigurationCategory::Category* ConfigurationCategory::find(uint8_t id) const {
    return const_cast<ConfigurationCategory*>(this)->find(id);
}

bool ConfigurationCategory::contains(uint8_t id, std::initializer_list<uint8_t> path) const {
    return contains(id, std::vector<uint8_t>(path));
}

bool ConfigurationCategory::contains(uint8_t id, const std::vector<uint8_t>& path) const {
    const Category* category = find(id);
    return category && category->containsPath(path);
}

void ConfigurationCategory::add(uint8_t id, std::initializer_list<uint8_t> path) {
    add(id, std::vector<uint8_t>(path));
}

// The walk reuses the nodes it finds and creates the missing ones. Appending a new entry can move
// the others in memory, so pointers from find and addresses of entry lists must be renewed
// afterwards.
void ConfigurationCategory::add(uint8_t id, const std::vector<uint8_t>& path) {
    Category* category = find(id);
    if (!category) {
        Category entry(id);
        std::shared_ptr<Category> node;
        for (uint8_t sub : path) node = node ? node->addSubCategory(sub) : entry.addSubCategory(sub);
        categories.push_back(std::move(entry));
        return;
    }
    std::shared_ptr<Category> node;
    for (uint8_t sub : path) node = node ? node->addSubCategory(sub) : category->addSubCategory(sub);
}

void ConfigurationCategory::remove(uint8_t id, std::initializer_list<uint8_t> path) {
    remove(id, std::vector<uint8_t>(path));
}

// Without a path, every entry with the id goes; with one, a missing step leaves the table
// untouched. For remove(14, {8, 2}) where 8 holds only 2, nodes is 14, 8, 2: node 2 is erased from
// 8, then the emptied 8 from 14, and entry 14 stays.
void ConfigurationCategory::remove(uint8_t id, const std::vector<uint8_t>& path) {
    if (path.empty()) {
        std::erase_if(categories, [id](const Category& category) { return category.type == id; });
        return;
    }
    Category* category = find(id);
    if (!category) return;
    // The nodes along the path, the category entry first.
    std::vector<Category*> nodes{category};
    for (uint8_t sub : path) {
        const auto next = nodes.back()->findSub(sub);
        if (!next) return;
        nodes.push_back(next.get());
    }
    // The last node goes; then every emptied node above it, but never the entry itself.
    for (size_t i = nodes.size() - 1; i >= 1; --i) {
        if (i != nodes.size() - 1 && !nodes[i]->subCategories.empty()) break;
        auto& siblings = nodes[i - 1]->subCategories;
        const Category* gone = nodes[i];
        siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                    [gone](const std::shared_ptr<Category>& sub) { return sub.get() == gone; }));
    }
}

void ConfigurationCategory::clear() {
    DefaultSetup = false;
    categories.clear();
}

// For a video entry listing 1 and 10, the pair {2, 7} adds nothing, {1, 8} adds 8 and {4, 10} adds
// 4. Something is added only where one half is present, so no top-level entry is created here.
void ConfigurationCategory::completeLegacyPairs() {
    for (const auto& [legacy, current] : legacyPairs) {
        const bool hasLegacy = contains(videoConfig, {legacy});
        const bool hasCurrent = contains(videoConfig, {current});
        if (hasLegacy && !hasCurrent) add(videoConfig, {current});
        else if (hasCurrent && !hasLegacy) add(videoConfig, {legacy});
    }
}

ConfigurationCategory ConfigurationCategory::pruned() const {
    ConfigurationCategory copy(*this);
    for (const PrunedSubCategories& pruned : prunedSubCategories)
        for (uint32_t sub = pruned.first; sub <= pruned.last; ++sub)
            copy.remove(pruned.category, {static_cast<uint8_t>(sub)});
    return copy;
}

void ConfigurationCategory::archive(Q7Archive& archive) const {
    // Writing completes the pairs on the table itself, as readers of the table expect.
    const_cast<ConfigurationCategory*>(this)->completeLegacyPairs();
    const ConfigurationCategory copy = pruned();
    if (!archive.isTreeArchive() && !copy.categories.empty())
        setup::archiveList(archive, prunedKey, copy.categories, u"PrunedCategory");
    setup::archiveList(archive, categoriesKey, categories, u"SubCategory");
    archive.write<bool>(defaultSetupKey, DefaultSetup, u"DefaultSetup");
    archive.writeObject(extraInfoKey, extraInfo, u"ExtraInfo");
}

void ConfigurationCategory::unarchive(Q7Archive& archive) {
    // The pruned list serves only when the full one is not read. Completing the pairs at the end
    // then restores counterparts that pruning took: a video entry with 1 and 2 gains 7 and 8
    // again.
    if (!setup::unarchiveList(archive, categoriesKey, categories, u"SubCategory"))
        setup::unarchiveList(archive, prunedKey, categories, u"PrunedCategory");
    archive.read<bool>(defaultSetupKey, DefaultSetup, u"DefaultSetup");
    // A missing record resets the values to those of a new object, except the two held pointers. A
    // record that is present but lacks single items differs: SupportIPv6 becomes true here but
    // false there.
    if (!archive.readObject(extraInfoKey, extraInfo, u"ExtraInfo")) {
        ExtraInfo reset;
        reset.heldFirst = extraInfo.heldFirst;
        reset.heldSecond = extraInfo.heldSecond;
        extraInfo = reset;
    }
    completeLegacyPairs();
}

}  // namespace Morv
