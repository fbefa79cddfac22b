// The event records of analytics rules drawn on the image: line crossing, loitering, object
// detection and intrusion. Each holds one ignore condition for all its rules, kept in the
// record's own group, and a list of items with lines or zones, a sensitivity and the action to
// take; loitering and object-detection items also carry a grid of detection cells.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class EventConfigLineCrossing : public Q7Object {
public:
    // One line of a rule.
    class LineInfo : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        int32_t Id = -1;
        // Both end points at (0, 0).
        Q7LineF32 Line;
        uint8_t Direction = 0;
        Q7String Name;
        uint32_t Classification = 0xFFFFFFFFu;
        uint32_t CountPosition = 0;

        static constexpr auto fields = std::tuple{
            record::field(&LineInfo::Use, 1, itemText::Use),
            record::field(&LineInfo::Line, 2, u"Line"),
            record::field(&LineInfo::Direction, 3, u"Direction"),
            record::field(&LineInfo::Name, 4, u"Name"),
            record::field(&LineInfo::Classification, 5, u"Classification"),
            record::field(&LineInfo::Id, 6, u"Id"),
            record::field(&LineInfo::CountPosition, 7, u"CountPosition"),
        };
    };

    class LineCrossingItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        std::vector<LineInfo> lines;
        EventConfigActionToTake Action;
        uint32_t Sensitivity = 1;

        // The lines are replaced on reading, emptied when absent.
        static constexpr auto fields = std::tuple{
            record::field(&LineCrossingItem::Use, 1, itemText::Use),
            setup::emptied(setup::list(&LineCrossingItem::lines, 2, u"Lines")),
            record::field(&LineCrossingItem::Action, 3, itemText::Action),
            record::field(&LineCrossingItem::Sensitivity, 4, u"Sensitivity"),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7SetupEventIgnoreCondition condition;
    std::vector<LineCrossingItem> items;

    // The list is replaced on reading, emptied when absent.
    static constexpr auto fields = std::tuple{
        setup::ignoreCondition(&EventConfigLineCrossing::condition, 4, 1, 2, 3),
        setup::emptied(setup::list(&EventConfigLineCrossing::items, 5, u"LineCrossingItem")),
    };
};

// A zone of video analytics with the time an object must stay in it.
class EventConfigLoiteringZone : public GeneralVAZoneInfo {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint32_t MinTime = 0;

    // After the zone's own items.
    static constexpr auto fields = std::tuple{
        record::field(&EventConfigLoiteringZone::MinTime, 80, u"MinTime"),
    };
};

extern template class Q7SetupEventConfigZoneItem<EventConfigLoiteringZone>;

class EventConfigLoitering : public Q7Object {
public:
    class LoiteringItem : public Q7SetupEventConfigZoneItem<EventConfigLoiteringZone> {
    public:
        LoiteringItem() = default;
        // On the record's grid, all cells off.
        LoiteringItem(uint16_t columns, uint16_t rows) : Q7SetupEventConfigZoneItem(columns, rows) {}

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint32_t MinTime = 0;
        EventConfigActionToTake Action;
        uint32_t Sensitivity = 1;

        // The cells and zones are replaced on reading, emptied when absent.
        static constexpr auto fields = std::tuple{
            record::field(&LoiteringItem::Use, 1, itemText::Use),
            record::field(&LoiteringItem::MinTime, 2, u"MinTime"),
            record::field(&LoiteringItem::GridSizeX, 3, itemText::GridSizeX),
            record::field(&LoiteringItem::GridSizeY, 4, itemText::GridSizeY),
            setup::emptyInTree(record::row(&LoiteringItem::cells, 5, u"GridArea")),
            record::field(&LoiteringItem::Action, 6, itemText::Action),
            record::field(&LoiteringItem::ZoneType, 7, u"ZoneType"),
            record::field(&LoiteringItem::Sensitivity, 8, u"Sensitivity"),
            setup::emptied(setup::list(&LoiteringItem::zones, 11, u"ZoneInfo")),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7SetupEventIgnoreCondition condition;
    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    std::vector<LoiteringItem> items;

    // The list is replaced on reading by items on the record's grid, emptied when absent.
    static constexpr auto fields = std::tuple{
        setup::ignoreCondition(&EventConfigLoitering::condition, 6, 1, 2, 3),
        record::field(&EventConfigLoitering::GridSizeX, 4, itemText::GridSizeX),
        record::field(&EventConfigLoitering::GridSizeY, 5, itemText::GridSizeY),
        setup::emptied(setup::gridListOf(&EventConfigLoitering::items, 7, u"LoiteringItem",
                                         &EventConfigLoitering::GridSizeX, &EventConfigLoitering::GridSizeY)),
    };
};

// The size limits of the objects to detect.
class EventConfigObjectCalibration : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint32_t Angle = 0;
    uint32_t Fov = 0;
    uint32_t Sensitivity = 0;
    float MinX = 0.0f;
    float MinY = 0.0f;
    float MaxX = 0.0f;
    float MaxY = 0.0f;
    float MinWidth = 0.0f;
    float MinHeight = 0.0f;
    float MaxWidth = 0.0f;
    float MaxHeight = 0.0f;

    static constexpr auto fields = std::tuple{
        record::field(&EventConfigObjectCalibration::Angle, 1, u"Angle"),
        record::field(&EventConfigObjectCalibration::Fov, 2, u"Fov"),
        record::field(&EventConfigObjectCalibration::Sensitivity, 3, u"Sensitivity"),
        record::field(&EventConfigObjectCalibration::MinX, 4, u"MinX"),
        record::field(&EventConfigObjectCalibration::MinY, 5, u"MinY"),
        record::field(&EventConfigObjectCalibration::MaxX, 6, u"MaxX"),
        record::field(&EventConfigObjectCalibration::MaxY, 7, u"MaxY"),
        record::field(&EventConfigObjectCalibration::MinWidth, 8, u"MinWidth"),
        record::field(&EventConfigObjectCalibration::MinHeight, 9, u"MinHeight"),
        record::field(&EventConfigObjectCalibration::MaxWidth, 10, u"MaxWidth"),
        record::field(&EventConfigObjectCalibration::MaxHeight, 11, u"MaxHeight"),
    };
};

class EventConfigObjectDetection : public Q7Object {
public:
    class ObjectDetectionItem : public Q7SetupEventConfigZoneItem<GeneralVAZoneInfo> {
    public:
        ObjectDetectionItem() = default;
        // On the record's grid, all cells off.
        ObjectDetectionItem(uint16_t columns, uint16_t rows) : Q7SetupEventConfigZoneItem(columns, rows) {}

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint32_t Classification = 1;
        EventConfigObjectCalibration Calibration;
        EventConfigActionToTake Action;
        uint32_t Sensitivity = 1;

        // The cells and zones are replaced on reading, emptied when absent.
        static constexpr auto fields = std::tuple{
            record::field(&ObjectDetectionItem::Use, 1, itemText::Use),
            record::field(&ObjectDetectionItem::Classification, 2, u"Classification"),
            record::field(&ObjectDetectionItem::Calibration, 3, u"Calibration"),
            record::field(&ObjectDetectionItem::GridSizeX, 4, itemText::GridSizeX),
            record::field(&ObjectDetectionItem::GridSizeY, 5, itemText::GridSizeY),
            setup::emptyInTree(record::row(&ObjectDetectionItem::cells, 6, u"GridArea")),
            record::field(&ObjectDetectionItem::Action, 7, itemText::Action),
            record::field(&ObjectDetectionItem::ZoneType, 8, u"ZoneType"),
            record::field(&ObjectDetectionItem::Sensitivity, 9, u"Sensitivity"),
            setup::emptied(setup::list(&ObjectDetectionItem::zones, 11, u"ZoneInfo")),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7SetupEventIgnoreCondition condition;
    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    std::vector<ObjectDetectionItem> items;
    Q7SetupEventVAEngine VAEngine;

    // The list is replaced on reading by items on the record's grid, emptied when absent; the
    // engine is read last.
    static constexpr auto fields = std::tuple{
        setup::ignoreCondition(&EventConfigObjectDetection::condition, 6, 1, 2, 3),
        record::field(&EventConfigObjectDetection::GridSizeX, 4, itemText::GridSizeX),
        record::field(&EventConfigObjectDetection::GridSizeY, 5, itemText::GridSizeY),
        setup::emptied(setup::gridListOf(&EventConfigObjectDetection::items, 7, u"ObjectDetectionItem",
                                         &EventConfigObjectDetection::GridSizeX,
                                         &EventConfigObjectDetection::GridSizeY)),
        record::field(&EventConfigObjectDetection::VAEngine, 8, u"VAEngine"),
    };
};

class EventConfigIntrusion : public Q7Object {
public:
    // A zone of video analytics with the direction of entry that counts.
    class IntrusionZone : public GeneralVAZoneInfo {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        uint8_t Direction = 0;

        // After the zone's own items.
        static constexpr auto fields = std::tuple{
            record::field(&IntrusionZone::Direction, 81, u"Direction"),
        };
    };

    class IntrusionItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint32_t Sensitivity = 1;
        EventConfigActionToTake Action;
        std::vector<IntrusionZone> zones;

        // The zones before the action; the zones are replaced on reading, emptied when absent.
        static constexpr auto fields = std::tuple{
            record::field(&IntrusionItem::Use, 1, itemText::Use),
            record::field(&IntrusionItem::Sensitivity, 3, u"Sensitivity"),
            setup::emptied(setup::list(&IntrusionItem::zones, 7, u"ZoneInfo")),
            record::field(&IntrusionItem::Action, 6, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7SetupEventIgnoreCondition condition;
    std::vector<IntrusionItem> items;

    // The list is read in place, and kept when it is absent or stored without items.
    static constexpr auto fields = std::tuple{
        setup::ignoreCondition(&EventConfigIntrusion::condition, 1, 2, 3, 4),
        setup::keptWhenNone(setup::list(&EventConfigIntrusion::items, 7, u"IntrusionItem")),
    };
};

}  // namespace Morv
