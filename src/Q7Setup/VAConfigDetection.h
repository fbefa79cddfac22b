// The detection rules of the video-analytics record: object detection, intrusion, line
// crossing, loitering and face detection. The five rules have one shape and differ only in
// what they watch, a list of zones or of lines; the zone and line records here serve only them.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/VAConfigLists.h"

namespace Morv {

// A zone with the direction of entry that counts.
class VAConfigIntrusionZone : public GeneralVAZoneInfo {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t Direction = 0;

    // After the zone's own items.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigIntrusionZone::Direction, 80, u"Direction"),
    };
};

// A zone with the time an object must stay in it.
class VAConfigLoiteringZone : public GeneralVAZoneInfo {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t Type = 2;
    uint32_t MinTime = 0;

    // After the zone's own items.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigLoiteringZone::Type, 80, u"Type"),
        record::field(&VAConfigLoiteringZone::MinTime, 81, u"MinTime"),
    };
};

// A crossing line.
class VAConfigGeneralLineInfo : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7LineF32 Line;
    Q7String Name;
    int32_t Id = -1;
    uint32_t Classification = 0;
    uint8_t Direction = 0;
    uint8_t BoxBaseType = 0;

    static constexpr auto fields = std::tuple{
        record::field(&VAConfigGeneralLineInfo::Line, 1, u"Line"),
        record::field(&VAConfigGeneralLineInfo::Name, 2, u"Name"),
        record::field(&VAConfigGeneralLineInfo::Id, 3, u"Id"),
        record::field(&VAConfigGeneralLineInfo::Classification, 4, u"Classification"),
        record::field(&VAConfigGeneralLineInfo::Direction, 5, u"Direction"),
        record::field(&VAConfigGeneralLineInfo::BoxBaseType, 6, u"BoxBaseType"),
    };
};

namespace va {

// What a detection rule watches, as its list at key 3: zones are written only when there are
// some and read resized in place; lines are listed also when empty and kept when absent.
template <typename Zone>
struct Zones {
    using Element = Zone;
    template <typename Class>
    static constexpr auto row(std::vector<Zone> Class::*member) {
        return list<Empty::Omitted, Reading::ResizedInPlace>(member, 3, u"Zone");
    }
};

struct Lines {
    using Element = VAConfigGeneralLineInfo;
    template <typename Class>
    static constexpr auto row(std::vector<Element> Class::*member) {
        return list<Empty::Listed, Reading::KeptWhenAbsent>(member, 3, u"Line");
    }
};

// One detection rule. Of its ignore condition only the interval is stored, at key 5.
template <typename Watched>
class DetectionRule : public Q7Object {
public:
    using Geometry = typename Watched::Element;

    void archive(Q7Archive& archive) const override { setup::archiveTable(archive, *this); }
    void unarchive(Q7Archive& archive) override { setup::unarchiveTable(archive, *this); }

    bool Use = false;
    uint8_t TriggerEvent = 0;
    uint32_t Confidence = 0;
    Q7SetupEventIgnoreCondition condition;
    std::vector<Geometry> geometry;
    uint16_t HighlightOption = 0;

    static constexpr auto fields = std::tuple{
        record::field(&DetectionRule::Use, 1, u"Use"),
        record::field(&DetectionRule::TriggerEvent, 2, u"TriggerEvent"),
        Watched::row(&DetectionRule::geometry),
        record::field(&DetectionRule::Confidence, 4, u"Confidence"),
        setup::ignoreCondition(&DetectionRule::condition, 5, 0, 0, 0),
        record::field(&DetectionRule::HighlightOption, 6, u"HighlightOption"),
    };
};

inline constexpr char16_t objectDetectionItemName[] = u"ObjectDetectionItem";
inline constexpr char16_t intrusionItemName[] = u"IntrusionItem";
inline constexpr char16_t lineCrossingItemName[] = u"LineCrossingItem";
inline constexpr char16_t loiteringItemName[] = u"LoiteringItem";
inline constexpr char16_t faceDetectionItemName[] = u"FaceDetectionItem";

}  // namespace va

class VAConfigObjectDetectionItem : public va::DetectionRule<va::Zones<GeneralVAZoneInfo>> {};
class VAConfigFaceDetectionItem : public va::DetectionRule<va::Zones<GeneralVAZoneInfo>> {};
class VAConfigIntrusionItem : public va::DetectionRule<va::Zones<VAConfigIntrusionZone>> {};
class VAConfigLoiteringItem : public va::DetectionRule<va::Zones<VAConfigLoiteringZone>> {};
class VAConfigLineCrossingItem : public va::DetectionRule<va::Lines> {};

extern template class va::DetectionRule<va::Zones<GeneralVAZoneInfo>>;
extern template class va::DetectionRule<va::Zones<VAConfigIntrusionZone>>;
extern template class va::DetectionRule<va::Zones<VAConfigLoiteringZone>>;
extern template class va::DetectionRule<va::Lines>;

using VAConfigObjectDetection = va::Section<VAConfigObjectDetectionItem, va::NamedList<va::objectDetectionItemName>>;
using VAConfigIntrusion = va::Section<VAConfigIntrusionItem, va::NamedList<va::intrusionItemName>>;
using VAConfigLineCrossing = va::Section<VAConfigLineCrossingItem, va::NamedList<va::lineCrossingItemName>>;
using VAConfigLoitering = va::Section<VAConfigLoiteringItem, va::NamedList<va::loiteringItemName>>;
using VAConfigFaceDetection = va::Section<VAConfigFaceDetectionItem, va::NamedList<va::faceDetectionItemName>>;

}  // namespace Morv
