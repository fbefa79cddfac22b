/*
 * Writes and reads the privacy mask record through the field tables in the header, then hands the
 * record's sizes to the cameras that need them.
 */
#include "Q7Setup/VideoPrivacyMask.h"

namespace Morv {

void VideoConfigPrivacyMask::PrivacyMaskItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void VideoConfigPrivacyMask::PrivacyMaskItem::unarchive(Q7Archive& archive) {
    // The 4 is the key of UnitCellWidth, not a place in the tuple, so that one item decides for
    // all four sizes.
    HasOwnSizes = record::unarchiveRows(archive, *this, fields)[4];
}

void VideoConfigPrivacyMask::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void VideoConfigPrivacyMask::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    // This has to follow the full read, because the list stands before the record's own sizes in
    // the table.
    for (PrivacyMaskItem& item : Items) {
        if (item.HasOwnSizes) continue;
        item.UnitCellWidth = UnitCellWidth;
        item.UnitCellHeight = UnitCellHeight;
        item.GridSizeX = GridSizeX;
        item.GridSizeY = GridSizeY;
    }
}

}  // namespace Morv
