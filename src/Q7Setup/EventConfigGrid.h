// The event records that detect on a grid of cells over the camera image: motion, trip zones,
// face detection and PTZ auto tracking. Each holds the image and grid size its items share
// and a list of items, each with its own grid of cells and the action to take.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// The keys of an ignore condition and of the day-time window that goes with it.
struct EventWindowKeys {
    uint8_t interval, use, begin, end, dayBegin, dayEnd;
};

// The motion record keeps two generations of grid: one byte per cell ("NewGridArea") and,
// for older readers, a bitmap ("ZoneInfo"). Older stored forms kept the ignore condition and
// day-time window once for the record; the first item's are still written there.
class EventConfigMotion : public Q7Object {
public:
    class MotionItem : public Q7SetupEventConfigZoneItem<GeneralZoneInfo> {
    public:
        MotionItem() = default;
        // On the record's grid, all cells off.
        MotionItem(uint16_t columns, uint16_t rows) : Q7SetupEventConfigZoneItem(columns, rows) {}

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;
        // Cells that hold anything but 0 and 1 came from a bitmap: they become one byte per
        // cell of the grid. Once so, the cells are stored under the bitmap's key as they are.
        void unpackGridBitmap();
        // Whether unpackGridBitmap takes the cells for a bitmap.
        bool holdsBitmap() const;

        bool Use = false;
        bool gridFromBitmap = false;
        uint32_t SensitivityDay = 1;
        uint32_t SensitivityNight = 1;
        uint32_t MinBlockDay = 1;
        uint32_t MinBlockNight = 1;
        bool ViewZone = false;
        bool PtzMotion = false;
        // What the last read found.
        bool hasPtzMotion = false;
        EventConfigActionToTake Action;
        bool hasOwnGridSize = false;
        bool hasOwnIgnoreCondition = false;
        Q7SetupEventIgnoreCondition condition;
        uint32_t DayTimeBegin = 0;
        uint32_t DayTimeEnd = 0;

        static constexpr EventWindowKeys windowKeys{19, 24, 22, 23, 20, 21};
        // Written in this order, the cells after Use and the window after GridSizeY.
        static constexpr auto fields = std::tuple{
            record::field(&MotionItem::Use, 1, itemText::Use),
            record::field(&MotionItem::SensitivityDay, 3, itemText::SensitivityDay),
            record::field(&MotionItem::SensitivityNight, 4, itemText::SensitivityNight),
            record::field(&MotionItem::MinBlockDay, 5, itemText::MinBlockDay),
            record::field(&MotionItem::MinBlockNight, 6, itemText::MinBlockNight),
            record::field(&MotionItem::ViewZone, 7, u"ViewZone"),
            record::field(&MotionItem::PtzMotion, 10, u"PtzMotion"),
            record::field(&MotionItem::Action, 8, itemText::Action),
            record::field(&MotionItem::GridSizeX, 11, itemText::GridSizeX),
            record::field(&MotionItem::GridSizeY, 12, itemText::GridSizeY),
            record::field(&MotionItem::ZoneType, 16, u"ZoneType"),
            setup::emptied(setup::list(&MotionItem::zones, 18, u"ZoneInfo")),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t ImageSizeX = 0;
    uint16_t ImageSizeY = 0;
    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    std::vector<MotionItem> items;

    static constexpr EventWindowKeys windowKeys{6, 12, 10, 11, 7, 8};
    static constexpr auto fields = std::tuple{
        record::field(&EventConfigMotion::ImageSizeX, 1, itemText::ImageSizeX),
        record::field(&EventConfigMotion::ImageSizeY, 2, itemText::ImageSizeY),
        record::field(&EventConfigMotion::GridSizeX, 3, itemText::GridSizeX),
        record::field(&EventConfigMotion::GridSizeY, 4, itemText::GridSizeY),
        setup::gridListOf(&EventConfigMotion::items, 9, u"MotionItem", &EventConfigMotion::GridSizeX,
                          &EventConfigMotion::GridSizeY),
    };
};

class EventConfigFaceDetection : public Q7Object {
public:
    class FaceDetectionItem : public Q7SetupEventConfigZoneItem<GeneralZoneInfo> {
    public:
        FaceDetectionItem() = default;
        FaceDetectionItem(uint16_t columns, uint16_t rows) : Q7SetupEventConfigZoneItem(columns, rows) {}

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint32_t SensitivityDay = 1;
        uint32_t SensitivityNight = 1;
        uint32_t MinBlockDay = 1;
        uint32_t MinBlockNight = 1;
        bool ViewZone = false;
        uint32_t MaxDetectCount = 0;
        EventConfigActionToTake Action;
        uint32_t Sensitivity = 2;
        uint32_t Classification = 0xFFFFFFFFu;

        // The cells and zones are replaced on reading, emptied when absent.
        static constexpr auto fields = std::tuple{
            record::field(&FaceDetectionItem::Use, 1, itemText::Use),
            setup::emptyInTree(record::row(&FaceDetectionItem::cells, 2, u"NewGridArea")),
            record::field(&FaceDetectionItem::SensitivityDay, 3, itemText::SensitivityDay),
            record::field(&FaceDetectionItem::SensitivityNight, 4, itemText::SensitivityNight),
            record::field(&FaceDetectionItem::MinBlockDay, 5, itemText::MinBlockDay),
            record::field(&FaceDetectionItem::MinBlockNight, 6, itemText::MinBlockNight),
            record::field(&FaceDetectionItem::ViewZone, 7, u"ViewZone"),
            record::field(&FaceDetectionItem::Action, 8, itemText::Action),
            record::field(&FaceDetectionItem::MaxDetectCount, 9, u"MaxDetectCount"),
            record::field(&FaceDetectionItem::GridSizeX, 10, itemText::GridSizeX),
            record::field(&FaceDetectionItem::GridSizeY, 11, itemText::GridSizeY),
            record::field(&FaceDetectionItem::ZoneType, 15, u"ZoneType"),
            record::field(&FaceDetectionItem::Sensitivity, 16, u"Sensitivity"),
            record::field(&FaceDetectionItem::Classification, 17, u"Classification"),
            setup::emptied(setup::list(&FaceDetectionItem::zones, 19, u"ZoneInfo")),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t ImageSizeX = 0;
    uint16_t ImageSizeY = 0;
    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    Q7SetupEventIgnoreCondition condition;
    uint32_t DayTimeBegin = 0;
    uint32_t DayTimeEnd = 0;
    std::vector<FaceDetectionItem> items;
    Q7SetupEventVAEngine VAEngine;

    static constexpr auto fields = std::tuple{
        record::field(&EventConfigFaceDetection::ImageSizeX, 1, itemText::ImageSizeX),
        record::field(&EventConfigFaceDetection::ImageSizeY, 2, itemText::ImageSizeY),
        record::field(&EventConfigFaceDetection::GridSizeX, 3, itemText::GridSizeX),
        record::field(&EventConfigFaceDetection::GridSizeY, 4, itemText::GridSizeY),
        setup::ignoreCondition(&EventConfigFaceDetection::condition, 6, 5, 10, 11),
        record::field(&EventConfigFaceDetection::DayTimeBegin, 7, itemText::DayTimeBegin),
        record::field(&EventConfigFaceDetection::DayTimeEnd, 8, itemText::DayTimeEnd),
        setup::gridListOf(&EventConfigFaceDetection::items, 9, u"FaceDetectionItem",
                          &EventConfigFaceDetection::GridSizeX, &EventConfigFaceDetection::GridSizeY),
        record::field(&EventConfigFaceDetection::VAEngine, 12, u"VAEngine"),
    };
};

// Older stored forms kept the ignore condition and day-time window once for the record; the
// first item's are still written there.
class EventConfigTripZone : public Q7Object {
public:
    class TripZoneItem : public Q7SetupEventConfigGridItem {
    public:
        TripZoneItem() = default;
        TripZoneItem(uint16_t columns, uint16_t rows) : Q7SetupEventConfigGridItem(columns, rows) {}

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        bool ViewZone = false;
        uint8_t Direction = 0;
        uint32_t SensitivityDay = 1;
        uint32_t SensitivityNight = 1;
        bool hasOwnIgnoreCondition = false;
        Q7SetupEventIgnoreCondition condition;
        uint32_t DayTimeBegin = 0;
        uint32_t DayTimeEnd = 0;
        EventConfigActionToTake Action;

        static constexpr EventWindowKeys windowKeys{14, 13, 17, 18, 15, 16};
        // Written in this order, then the window. Absent cells stay as they are.
        static constexpr auto fields = std::tuple{
            record::field(&TripZoneItem::Use, 1, itemText::Use),
            record::field(&TripZoneItem::SensitivityDay, 2, itemText::SensitivityDay),
            record::field(&TripZoneItem::SensitivityNight, 3, itemText::SensitivityNight),
            record::field(&TripZoneItem::ViewZone, 4, u"ViewZone"),
            setup::emptyInTree(record::row(&TripZoneItem::cells, 5, u"GridArea").keepWhenAbsent()),
            record::field(&TripZoneItem::Action, 6, itemText::Action),
            record::field(&TripZoneItem::Direction, 7, u"Direction"),
            record::field(&TripZoneItem::GridSizeX, 8, itemText::GridSizeX),
            record::field(&TripZoneItem::GridSizeY, 9, itemText::GridSizeY),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    std::vector<TripZoneItem> items;

    static constexpr EventWindowKeys windowKeys{1, 7, 8, 9, 2, 3};
    static constexpr auto fields = std::tuple{
        record::field(&EventConfigTripZone::GridSizeX, 5, itemText::GridSizeX),
        record::field(&EventConfigTripZone::GridSizeY, 6, itemText::GridSizeY),
        setup::gridListOf(&EventConfigTripZone::items, 4, u"TripZoneItem", &EventConfigTripZone::GridSizeX,
                          &EventConfigTripZone::GridSizeY),
    };
};

// The list is stored only when it holds items, in either archive kind, and replaced on reading.
class EventConfigAutoTracking : public Q7Object {
public:
    class AutoTrackingItem : public Q7SetupEventConfigGridItem {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        bool UseZoom = false;
        uint32_t ObjectSize = 0;
        int32_t PanLimitLeft = 0;
        int32_t PanLimitRight = 0;
        int32_t TiltLimitTop = 0;
        int32_t TiltLimitBottom = 0;
        int32_t WaitingTime = 0;
        EventConfigActionToTake Action;

        // The cells only when there are any, in either archive kind; emptied when absent.
        static constexpr auto fields = std::tuple{
            record::field(&AutoTrackingItem::Use, 1, itemText::Use),
            record::field(&AutoTrackingItem::UseZoom, 2, u"UseZoom"),
            record::field(&AutoTrackingItem::ObjectSize, 3, u"ObjectSize"),
            record::row(&AutoTrackingItem::cells, 4, u"GridArea").whenNotEmpty(),
            record::field(&AutoTrackingItem::GridSizeX, 5, itemText::GridSizeX),
            record::field(&AutoTrackingItem::GridSizeY, 6, itemText::GridSizeY),
            record::field(&AutoTrackingItem::PanLimitLeft, 7, u"PanLimitLeft"),
            record::field(&AutoTrackingItem::PanLimitRight, 8, u"PanLimitRight"),
            record::field(&AutoTrackingItem::TiltLimitTop, 9, u"TiltLimitTop"),
            record::field(&AutoTrackingItem::TiltLimitBottom, 10, u"TiltLimitBottom"),
            record::field(&AutoTrackingItem::WaitingTime, 11, u"WaitingTime"),
            record::field(&AutoTrackingItem::Action, 12, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t ImageSizeX = 0;
    uint16_t ImageSizeY = 0;
    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    std::vector<AutoTrackingItem> items;

    static constexpr auto fields = std::tuple{
        record::field(&EventConfigAutoTracking::ImageSizeX, 1, itemText::ImageSizeX),
        record::field(&EventConfigAutoTracking::ImageSizeY, 2, itemText::ImageSizeY),
        record::field(&EventConfigAutoTracking::GridSizeX, 3, itemText::GridSizeX),
        record::field(&EventConfigAutoTracking::GridSizeY, 4, itemText::GridSizeY),
        record::objects(&EventConfigAutoTracking::items, 5, u"AutoTrackingItems").whenNotEmpty(),
    };
};

}  // namespace Morv
