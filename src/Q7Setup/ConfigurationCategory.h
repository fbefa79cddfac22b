// The category table of a configuration set: which configuration categories a product has
// and, below each, which sub-categories. The set writes a record only for the categories the
// table lists, and a selective record stores only the sub-categories its entry lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class ConfigurationCategory : public Q7Object {
public:
    // One node of the table: a category id at the top level, a sub-category id below.
    class Category : public Q7Object {
    public:
        Category() = default;
        explicit Category(uint8_t id) : type(id) {}
        // Copies share the nodes below.
        Category(const Category&) = default;
        Category& operator=(const Category&) = default;

        std::shared_ptr<Category> findSub(uint8_t id) const;
        std::shared_ptr<Category> addSubCategory(uint8_t id);
        bool containsPath(std::initializer_list<uint8_t> path) const;
        bool containsPath(const std::vector<uint8_t>& path) const;
        bool equals(const Category& other) const;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        uint8_t type = 0;
        std::vector<std::shared_ptr<Category>> subCategories;
    };

    using SubCategoryList = std::vector<std::shared_ptr<Category>>;

    // Further setup facts. Only the five named members are stored; the others are held in
    // memory and copied with the record.
    class ExtraInfo : public Q7Object {
    public:
        ExtraInfo() = default;
        ExtraInfo(const ExtraInfo&) = default;
        ExtraInfo& operator=(const ExtraInfo&) = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool SupportVarLenValidValue = false;
        int8_t ValidValueIndex = 0;
        Q7String heldText;
        int32_t heldIndex = -1;
        bool RequestStreamValidValueSet = false;
        bool SupportIPv6 = true;
        bool IgnoreCategoriesOfImporting = false;
        uint8_t heldByte = 0;
        int32_t heldValue = 0;
        std::shared_ptr<Q7Object> heldFirst;
        std::shared_ptr<Q7Object> heldSecond;
    };

    ConfigurationCategory() = default;
    ConfigurationCategory(const ConfigurationCategory&) = default;
    ConfigurationCategory& operator=(const ConfigurationCategory&) = default;

    // The first entry with the id, or null.
    Category* find(uint8_t id);
    const Category* find(uint8_t id) const;
    bool contains(uint8_t id, std::initializer_list<uint8_t> path = {}) const;
    bool contains(uint8_t id, const std::vector<uint8_t>& path) const;
    void add(uint8_t id, std::initializer_list<uint8_t> path = {});
    void add(uint8_t id, const std::vector<uint8_t>& path);
    void remove(uint8_t id, std::initializer_list<uint8_t> path = {});
    void remove(uint8_t id, const std::vector<uint8_t>& path);
    void clear();

    // Writing completes the video category's legacy pairs on this table first.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Each legacy video sub-category with its current counterpart: a table that lists one
    // lists both.
    void completeLegacyPairs();
    // A copy without the sub-categories that older readers do not know.
    ConfigurationCategory pruned() const;

    bool DefaultSetup = false;
    std::vector<Category> categories;
    ExtraInfo extraInfo;
};

}  // namespace Morv
