// The crowd, social-distance and mask rules of the video-analytics record: each an enable flag,
// the event to trigger, named polygon zones and the thresholds of its rule.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/VAConfigLists.h"

namespace Morv {

class VAConfigCrowdDetectionItem : public va::ZoneRule {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t Confidence = 0;
    int32_t MaxPeople = -1;
    // The row's absentAs(-1) gives the same -1 when key 6 is missing, so an object that is read
    // into again does not keep an earlier time.
    int16_t MinStayTime = -1;

    // The shared rows come first and take keys 1 to 3, so a rule's own keys start at 4. Values are
    // stored under these keys, so a key must not be given to another field.
    static constexpr auto fields = std::tuple_cat(leadingFields, std::tuple{
        record::field(&VAConfigCrowdDetectionItem::Confidence, 4, u"Confidence"),
        record::field(&VAConfigCrowdDetectionItem::MaxPeople, 5, u"MaxPeople"),
        record::row(&VAConfigCrowdDetectionItem::MinStayTime, 6, u"MinStayTime").absentAs(-1),
    });
};

// Confidence has key 5 here and in the mask rule but key 4 in the crowd rule, so it cannot move
// into the shared leading rows without changing the stored form.
class VAConfigSocialDistanceItem : public va::ZoneRule {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    int32_t Sensitivity = 0;
    uint8_t Confidence = 0;
    // Starts at -1, which keeps a new rule distinct from one with an interval of 0.
    int32_t IgnoreInterval = -1;

    static constexpr auto fields = std::tuple_cat(leadingFields, std::tuple{
        record::field(&VAConfigSocialDistanceItem::Sensitivity, 4, u"Sensitivity"),
        record::field(&VAConfigSocialDistanceItem::Confidence, 5, u"Confidence"),
        record::field(&VAConfigSocialDistanceItem::IgnoreInterval, 6, u"IgnoreInterval"),
    });
};

// Holds an IgnoreInterval like the social-distance rule, but at key 7 instead of 6, so the two
// tables cannot stand in for each other.
class VAConfigMaskRuleItem : public va::ZoneRule {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t Condition = 0;
    uint8_t Confidence = 0;
    int32_t IgnoreInterval = -1;

    // Key 6 is not used.
    static constexpr auto fields = std::tuple_cat(leadingFields, std::tuple{
        record::field(&VAConfigMaskRuleItem::Condition, 4, u"Condition"),
        record::field(&VAConfigMaskRuleItem::Confidence, 5, u"Confidence"),
        record::field(&VAConfigMaskRuleItem::IgnoreInterval, 7, u"IgnoreInterval"),
    });
};

using VAConfigCrowdDetection = va::Section<VAConfigCrowdDetectionItem>;
using VAConfigSocialDistance = va::Section<VAConfigSocialDistanceItem>;
using VAConfigMaskRule = va::Section<VAConfigMaskRuleItem>;

}  // namespace Morv
