// Per-camera records of the video configuration: the on-screen display texts keyed by OSD id,
// a fish-eye camera's mounting, dewarped regions and stream assignment, and the Mat settings.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Color.h"
#include "Q7Foundation/Q7Mask.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/EventItemNames.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// A camera's on-screen texts by OSD id. An empty map writes nothing; a stored map replaces it
// only when both halves are there, and halves of different lengths leave it empty.
class VideoConfigOSDInfo : public setup::TableRecord<VideoConfigOSDInfo> {
public:
    class Item : public setup::TableRecord<Item> {
    public:
        Q7String OSDString;
        int32_t FontSize = 10;
        Q7RgbColor FontColor{0, 0, 0, 255};
        Q7RgbColor BackgroundColor{255, 255, 255, 255};
        int32_t PositionTop = 0;
        int32_t PositionLeft = 0;

        static constexpr auto fields = std::tuple{
            record::field(&Item::OSDString, 1, u"OSDString"),
            record::field(&Item::FontSize, 2, u"FontSize"),
            record::field(&Item::FontColor, 3, u"FontColor"),
            record::field(&Item::BackgroundColor, 4, u"BackgroundColor"),
            record::field(&Item::PositionTop, 5, u"PositionTop"),
            record::field(&Item::PositionLeft, 6, u"PositionLeft"),
        };
    };

    std::map<int32_t, Item> Items;

    static constexpr auto fields = std::tuple{
        setup::numberMap(&VideoConfigOSDInfo::Items, 1, u"OSDID", 2, u"OSDItems").keptWhenAHalfIsMissing(),
    };
};

// A fish-eye camera. Its stream map, stream id to region index, is replaced only when both
// arrays are stored; arrays of different lengths leave it empty.
class VideoConfigFishEyeInfo : public setup::TableRecord<VideoConfigFishEyeInfo> {
public:
    class RegionInfo : public setup::TableRecord<RegionInfo> {
    public:
        uint32_t TransMode = 0;
        int32_t TopAngle = 0;
        int32_t BottomAngle = 0;
        int32_t PanValue = 0;
        int32_t TiltValue = 0;
        int32_t RoiX = 0;
        int32_t RoiY = 0;
        int32_t Orientation = 0;
        int32_t HorRange = 0;
        Q7RectangleMask OutputRect;
        int32_t ZoomNum = 0;
        int32_t ZoomDenom = 0;

        static constexpr auto fields = std::tuple{
            record::field(&RegionInfo::TransMode, 2, u"TransMode"),
            record::field(&RegionInfo::TopAngle, 3, u"TopAngle"),
            record::field(&RegionInfo::BottomAngle, 4, u"BottomAngle"),
            record::field(&RegionInfo::PanValue, 5, u"PanValue"),
            record::field(&RegionInfo::TiltValue, 6, u"TiltValue"),
            record::field(&RegionInfo::RoiX, 7, u"RoiX"),
            record::field(&RegionInfo::RoiY, 8, u"RoiY"),
            record::field(&RegionInfo::Orientation, 9, u"Orientation"),
            record::field(&RegionInfo::HorRange, 10, u"HorRange"),
            record::field(&RegionInfo::OutputRect, 11, u"OutputRect"),
            record::field(&RegionInfo::ZoomNum, 12, u"ZoomNum"),
            record::field(&RegionInfo::ZoomDenom, 13, u"ZoomDenom"),
        };
    };

    bool Use = false;
    uint32_t MountedPosition = 0;
    uint16_t RegionComposition = 0;
    std::vector<RegionInfo> Region;
    std::map<int32_t, int32_t> StreamRegions;
    uint16_t Width = 0;
    uint16_t Height = 0;

    // In the written order.
    static constexpr auto fields = std::tuple{
        record::field(&VideoConfigFishEyeInfo::Use, 19, u"Use"),
        record::field(&VideoConfigFishEyeInfo::MountedPosition, 12, u"MountedPosition"),
        record::field(&VideoConfigFishEyeInfo::RegionComposition, 13, u"RegionComposition"),
        setup::list(&VideoConfigFishEyeInfo::Region, 14, u"Region"),
        setup::numberMap(&VideoConfigFishEyeInfo::StreamRegions, 15, u"StreamId", 16, u"RegionIndex")
            .emptyInTree()
            .keptWhenAHalfIsMissing(),
        record::field(&VideoConfigFishEyeInfo::Width, 17, u"Width"),
        record::field(&VideoConfigFishEyeInfo::Height, 18, u"Height"),
    };
};

// The Mat settings of one camera.
class VideoConfigCameraMat : public setup::TableRecord<VideoConfigCameraMat> {
public:
    uint8_t MatOn = 0;
    uint32_t SensitivityDay = 0;
    uint32_t InactivityPeriod = 0;
    uint32_t SensitivityNight = 0;
    uint32_t DayTimeBegin = 0;
    uint32_t DayTimeEnd = 0;
    std::vector<uint32_t> StreamFrameRate;

    // In the written order.
    static constexpr auto fields = std::tuple{
        record::field(&VideoConfigCameraMat::MatOn, 1, u"MatOn"),
        record::field(&VideoConfigCameraMat::SensitivityDay, 2, itemText::SensitivityDay),
        record::field(&VideoConfigCameraMat::InactivityPeriod, 3, u"InactivityPeriod"),
        record::field(&VideoConfigCameraMat::SensitivityNight, 6, itemText::SensitivityNight),
        record::field(&VideoConfigCameraMat::DayTimeBegin, 7, itemText::DayTimeBegin),
        record::field(&VideoConfigCameraMat::DayTimeEnd, 8, itemText::DayTimeEnd),
        setup::emptyInTree(record::row(&VideoConfigCameraMat::StreamFrameRate, 4, u"StreamFrameRate").keepWhenAbsent()),
    };
};

// One Mat record per camera. Unlike the other video lists, the list is written only when it
// has elements, in either archive kind, and reading starts from none.
class VideoConfigMat : public setup::TableRecord<VideoConfigMat> {
public:
    std::vector<VideoConfigCameraMat> CameraMats = std::vector<VideoConfigCameraMat>(1);

    static constexpr auto fields = std::tuple{
        setup::freshList(&VideoConfigMat::CameraMats, 1, u"CameraMats").whenNotEmpty(),
    };
};

}  // namespace Morv
