// The security settings of a UWB sensing device: its modes, the user and GPS position it
// judges by, the areas it watches for people, pets and babies, its timing, and the actions it
// takes in each situation.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/VAConfigLists.h"

namespace Morv {

// The user the device judges by.
class UwbUserInfo : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7String Id;

    static constexpr auto fields = std::tuple{record::field(&UwbUserInfo::Id, 1, u"Id")};
};

class UwbGpsInfo : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    double Latitude = 0.0;
    double Longitude = 0.0;

    static constexpr auto fields = std::tuple{
        record::field(&UwbGpsInfo::Latitude, 1, u"Latitude"),
        record::field(&UwbGpsInfo::Longitude, 2, u"Longitude"),
    };
};

// A named area of the device's view, in integer coordinates.
class UwbDetectionArea : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    Q7String Name;
    Q7Polygon Area;
    uint32_t Color = 0;

    static constexpr auto fields = std::tuple{
        record::field(&UwbDetectionArea::Use, 1, u"Use"),
        record::field(&UwbDetectionArea::Name, 2, u"Name"),
        record::field(&UwbDetectionArea::Area, 3, u"Area"),
        record::field(&UwbDetectionArea::Color, 4, u"Color"),
    };
};

// What the device does in each of its nine situations.
class UwbSecurityAction : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    EventConfigActionToTake Guard;
    EventConfigActionToTake PetDetection;
    EventConfigActionToTake BabyMonitor;
    EventConfigActionToTake Privacy;
    EventConfigActionToTake Emergency;
    EventConfigActionToTake Detect;
    EventConfigActionToTake LifeMonitor;
    EventConfigActionToTake UwbModuleBad;
    EventConfigActionToTake AutoJudge;

    static constexpr auto fields = std::tuple{
        record::field(&UwbSecurityAction::Guard, 1, u"Guard"),
        record::field(&UwbSecurityAction::PetDetection, 2, u"PetDetection"),
        record::field(&UwbSecurityAction::BabyMonitor, 3, u"BabyMonitor"),
        record::field(&UwbSecurityAction::Privacy, 4, u"Privacy"),
        record::field(&UwbSecurityAction::Emergency, 5, u"Emergency"),
        record::field(&UwbSecurityAction::Detect, 6, u"Detect"),
        record::field(&UwbSecurityAction::LifeMonitor, 7, u"LifeMonitor"),
        record::field(&UwbSecurityAction::UwbModuleBad, 8, u"UwbModuleBad"),
        record::field(&UwbSecurityAction::AutoJudge, 9, u"AutoJudge"),
    };
};

class UwbSecurity : public Q7Object {
public:
    // The five modes are enumerations whose codes the device defines; they are held in 32
    // bits and stored as their low 8 bits.
    using Enumeration = uint32_t;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Enumeration Mode = 0;
    Enumeration PrivacyMode = 0;
    Enumeration AutoPrivacyMode = 0;
    UwbUserInfo UserInfo;
    Enumeration AutoJudgeMode = 0;
    Enumeration UseGps = 0;
    UwbGpsInfo GpsInfo;
    std::vector<UwbDetectionArea> DetectArea;
    std::vector<UwbDetectionArea> PetArea;
    std::vector<UwbDetectionArea> BabyArea;
    uint8_t Distance = 0;
    uint8_t SetupStatus = 0;
    uint32_t SmartMask = 0;
    int32_t DelayTime = 0;
    uint8_t DetectAreaType = 0;
    uint8_t PetAreaType = 0;
    uint8_t BabyAreaType = 0;
    UwbSecurityAction Actions;

    // In the written order: 1 to 11, 18, 12 to 17. An absent mode reads as 0; the other
    // items leave their member as it is.
    static constexpr auto fields = std::tuple{
        record::row<uint8_t>(&UwbSecurity::Mode, 1, u"Mode"),
        record::row<uint8_t>(&UwbSecurity::PrivacyMode, 2, u"PrivacyMode"),
        record::row<uint8_t>(&UwbSecurity::AutoPrivacyMode, 3, u"AutoPrivacyMode"),
        record::field(&UwbSecurity::UserInfo, 4, u"UserInfo"),
        record::row<uint8_t>(&UwbSecurity::AutoJudgeMode, 5, u"AutoJudgeMode"),
        record::row<uint8_t>(&UwbSecurity::UseGps, 6, u"UseGps"),
        record::field(&UwbSecurity::GpsInfo, 7, u"GpsInfo"),
        va::list<va::Empty::Listed, va::Reading::KeptWhenAbsent>(&UwbSecurity::DetectArea, 8, u"DetectArea"),
        va::list<va::Empty::Listed, va::Reading::KeptWhenAbsent>(&UwbSecurity::PetArea, 9, u"PetArea"),
        va::list<va::Empty::Listed, va::Reading::KeptWhenAbsent>(&UwbSecurity::BabyArea, 10, u"BabyArea"),
        record::field(&UwbSecurity::Distance, 11, u"Distance"),
        record::field(&UwbSecurity::SetupStatus, 18, u"SetupStatus"),
        record::field(&UwbSecurity::SmartMask, 12, u"SmartMask"),
        record::field(&UwbSecurity::DelayTime, 13, u"DelayTime"),
        record::field(&UwbSecurity::Actions, 14, u"Actions"),
        record::field(&UwbSecurity::DetectAreaType, 15, u"DetectAreaType"),
        record::field(&UwbSecurity::PetAreaType, 16, u"PetAreaType"),
        record::field(&UwbSecurity::BabyAreaType, 17, u"BabyAreaType"),
    };
};

}  // namespace Morv
