// The base every top-level configuration record has besides Q7Object, and the schedule and
// zone items that many records embed or derive from.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/ConfigurationCategory.h"

namespace Morv {

class BaseConfig {
public:
    explicit BaseConfig(uint32_t programVersion = 1) : version(programVersion) {}
    BaseConfig(const BaseConfig&) = default;
    BaseConfig& operator=(const BaseConfig&) = default;
    // The bound list belongs to the table: nothing to release.
    virtual ~BaseConfig() = default;

    // 255 until the set binds the record to its category.
    uint8_t categoryType = 255;
    // The record's format version; never stored as an item of the record.
    uint32_t version;
    // The sub-categories of the record's entry in the set's table; null until bound, and
    // null means there is nothing to store selectively.
    const ConfigurationCategory::SubCategoryList* subCategories = nullptr;
};

// A time span on one day. Keys 1 to 252 stay free for the items of derived schedules.
class GeneralScheduleItem : public Q7Object {
public:
    GeneralScheduleItem() = default;
    GeneralScheduleItem(const GeneralScheduleItem&) = default;
    GeneralScheduleItem& operator=(const GeneralScheduleItem&) = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void clear();

    uint8_t Day = 255;
    uint32_t Begin = 0;
    uint32_t End = 0;

    static constexpr auto fields = std::tuple{
        record::field(&GeneralScheduleItem::Day, 253, u"Day"),
        record::field(&GeneralScheduleItem::Begin, 254, u"Begin"),
        record::field(&GeneralScheduleItem::End, 255, u"End"),
    };
};

// A named polygonal zone.
class GeneralZoneInfo : public Q7Object {
public:
    GeneralZoneInfo() = default;
    GeneralZoneInfo(const GeneralZoneInfo&) = default;
    GeneralZoneInfo& operator=(const GeneralZoneInfo&) = default;
    ~GeneralZoneInfo() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7PolygonF32 Zone;
    Q7String Name;

    static constexpr auto fields = std::tuple{
        record::field(&GeneralZoneInfo::Zone, 1, u"Zone"),
        record::field(&GeneralZoneInfo::Name, 2, u"Name"),
    };
};

// A zone of video analytics. Keys 3 to 20 stay free for derived records.
class GeneralVAZoneInfo : public GeneralZoneInfo {
public:
    GeneralVAZoneInfo() = default;
    GeneralVAZoneInfo(const GeneralVAZoneInfo&) = default;
    GeneralVAZoneInfo& operator=(const GeneralVAZoneInfo&) = default;
    ~GeneralVAZoneInfo() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    int32_t Id = -1;
    uint32_t Classification = 0;

    static constexpr auto fields = std::tuple{
        record::field(&GeneralVAZoneInfo::Zone, 1, u"Zone"),
        record::field(&GeneralVAZoneInfo::Name, 2, u"Name"),
        record::field(&GeneralVAZoneInfo::Id, 21, u"Id"),
        record::field(&GeneralVAZoneInfo::Classification, 22, u"Classification"),
    };
};

}  // namespace Morv
