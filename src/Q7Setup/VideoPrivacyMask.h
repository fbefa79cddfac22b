// Privacy masks of a device's cameras: per camera the mask rectangles in grid cells and in
// absolute coordinates, with the size of a grid cell and of the grid. The sizes are stored
// for the whole record and per camera; a camera stored without its own takes the record's.
// The values are stored as they are, never checked against each other.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Mask.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/EventItemNames.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class VideoConfigPrivacyMask : public Q7Object {
public:
    class PrivacyMaskItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        std::vector<Q7RectangleMask> PrivacyMask;
        std::vector<Q7RectangleMask64> PrivacyMaskAbsolute;
        uint32_t UnitCellWidth = 0;
        uint32_t UnitCellHeight = 0;
        uint16_t GridSizeX = 0;
        uint16_t GridSizeY = 0;
        // Not stored: whether the item was read with its own sizes.
        bool HasOwnSizes = false;

        // In the written order.
        static constexpr auto fields = std::tuple{
            record::field(&PrivacyMaskItem::Use, 2, itemText::Use),
            setup::list(&PrivacyMaskItem::PrivacyMask, 1, u"PrivacyMask"),
            setup::list(&PrivacyMaskItem::PrivacyMaskAbsolute, 3, u"PrivacyMaskAbsolute"),
            record::field(&PrivacyMaskItem::UnitCellWidth, 4, u"UnitCellWidth"),
            record::field(&PrivacyMaskItem::UnitCellHeight, 5, u"UnitCellHeight"),
            record::field(&PrivacyMaskItem::GridSizeX, 6, itemText::GridSizeX),
            record::field(&PrivacyMaskItem::GridSizeY, 7, itemText::GridSizeY),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<PrivacyMaskItem> Items;
    uint32_t MaxMasksForCamera = 0;
    uint32_t UnitCellWidth = 0;
    uint32_t UnitCellHeight = 0;
    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;

    static constexpr auto fields = std::tuple{
        setup::list(&VideoConfigPrivacyMask::Items, 1, u"PrivacyMaskItem"),
        record::field(&VideoConfigPrivacyMask::MaxMasksForCamera, 2, u"MaxMasksForCamera"),
        record::field(&VideoConfigPrivacyMask::UnitCellWidth, 3, u"UnitCellWidth"),
        record::field(&VideoConfigPrivacyMask::UnitCellHeight, 4, u"UnitCellHeight"),
        record::field(&VideoConfigPrivacyMask::GridSizeX, 5, itemText::GridSizeX),
        record::field(&VideoConfigPrivacyMask::GridSizeY, 6, itemText::GridSizeY),
    };
};

}  // namespace Morv
