/*
 * Writes and reads the video sub-categories that the bound list names, in the order of that list.
 * Each entry's type is looked up in one table, whose row gives the member to store and how its
 * single-camera and list forms relate. Writing may put a single-camera item before its list;
 * reading first notes which list forms the archive has, then falls back to a single-camera item
 * only where its list is missing.
 */
#include "Q7Setup/VideoConfig.h"

#include <algorithm>

namespace Morv {

void VideoConfigCameraInfo::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void VideoConfigCameraInfo::unarchive(Q7Archive& archive) {
    // 62 is the key of the NightGammaCompensation row, not its place in the table, which is 58
    // counted from 0. A change of that key must be made here too.
    HasNightGammaCompensation = record::unarchiveRows(archive, *this, fields)[62];
}

// Elements below the count are kept. A count of 0 also empties CameraInfo, after which no
// single-camera item is written.
void VideoConfigCamera::setCameraCount(size_t count) {
    CameraInfo.resize(count);
    FishEyeInfo.resize(count);
    OSDInfo.resize(count);
}

namespace {

// The element a single-camera item stands for: the first of its list, null when it is empty.
template <typename T>
Q7Object* firstOf(std::vector<T>& list) {
    return list.empty() ? nullptr : &list.front();
}

// A single-camera item read into a new element, which then is the only one of its list.
// Returns whether it was there.
template <typename T>
bool readOnlyElement(Q7Archive& archive, const VideoConfig::SubCategory& row, std::vector<T>& list) {
    // Reading into a separate element leaves the list untouched when the item is missing.
    T element;
    if (!archive.readObject(row.id, element, row.name)) return false;
    list.assign(1, std::move(element));
    return true;
}

// The camera's other lists go with the cameras they belonged to.
bool readCameraAlone(Q7Archive& archive, VideoConfig& r, const VideoConfig::SubCategory& row) {
    // The read comes first, so a missing item returns before anything is cleared.
    if (!readOnlyElement(archive, row, r.Camera.CameraInfo)) return false;
    r.Camera.FishEyeInfo.clear();
    r.Camera.OSDInfo.clear();
    return true;
}

bool readStreamAlone(Q7Archive& archive, VideoConfig& r, const VideoConfig::SubCategory& row) {
    return readOnlyElement(archive, row, r.Streaming.CameraStream);
}

bool readMatAlone(Q7Archive& archive, VideoConfig& r, const VideoConfig::SubCategory& row) {
    return readOnlyElement(archive, row, r.Mat.CameraMats);
}

}  // namespace

// Rows are found by id, not by position. A row with a listId needs a readAlone, and a row without
// one needs a member that is never null, as unarchive uses both unchecked.
const std::array<VideoConfig::SubCategory, 10> VideoConfig::subCategoryTable{{
    {1, u"Camera_Legacy", [](VideoConfig& r) { return firstOf(r.Camera.CameraInfo); }, readCameraAlone, 8, false, 0},
    {2, u"Streaming_Legacy", [](VideoConfig& r) { return firstOf(r.Streaming.CameraStream); }, readStreamAlone, 7,
     false, 0},
    {3, u"WebCasting", [](VideoConfig& r) -> Q7Object* { return &r.WebCasting; }, nullptr, 0, true, 0},
    {4, u"Mat_Legacy", [](VideoConfig& r) { return firstOf(r.Mat.CameraMats); }, readMatAlone, 10, true, 0},
    {5, u"PrivacyMask", [](VideoConfig& r) -> Q7Object* { return &r.PrivacyMask; }, nullptr, 0, true, 0},
    {6, u"Ptz", [](VideoConfig& r) -> Q7Object* { return &r.Ptz; }, nullptr, 0, true, 0},
    {7, u"Streaming", [](VideoConfig& r) -> Q7Object* { return &r.Streaming; }, nullptr, 0, true, 2},
    {8, u"Camera", [](VideoConfig& r) -> Q7Object* { return &r.Camera; }, nullptr, 0, true, 1},
    {9, u"RecorderStreaming", [](VideoConfig& r) -> Q7Object* { return &r.RecorderStreaming; }, nullptr, 0, true, 0},
    {10, u"Mat", [](VideoConfig& r) -> Q7Object* { return &r.Mat; }, nullptr, 0, true, 0},
}};

namespace {

const VideoConfig::SubCategory* subCategory(uint8_t id) {
    const auto& table = VideoConfig::subCategoryTable;
    const auto found = std::find_if(table.begin(), table.end(), [id](const auto& row) { return row.id == id; });
    return found == table.end() ? nullptr : &*found;
}

// The accessors in the table take a mutable record, hence the cast; the item itself is only used
// as const.
void writeItem(Q7Archive& archive, const VideoConfig& record, const VideoConfig::SubCategory& row) {
    // An empty list has no first element: its single-camera item is left out.
    if (const Q7Object* item = row.member(const_cast<VideoConfig&>(record))) archive.writeObject(row.id, *item, row.name);
}

}  // namespace

void VideoConfig::archive(Q7Archive& archive) const {
    if (!subCategories) return;
    const bool tree = archive.isTreeArchive();
    for (const auto& entry : *subCategories) {
        const SubCategory* row = subCategory(entry->type);
        if (!row || (tree && !row->inTree)) continue;
        // With entry 8, a binary archive gets the first camera at key 1 and then the whole group
        // at key 8; a tree archive gets key 8 alone.
        if (row->leading != 0 && !tree) writeItem(archive, *this, *subCategory(row->leading));
        writeItem(archive, *this, *row);
    }
}

void VideoConfig::unarchive(Q7Archive& archive) {
    if (!subCategories) return;
    std::array<bool, 256> present{};
    // These are the listId values of the table. A new one must be added here, or its list would
    // count as absent and the single-camera item would replace it.
    for (uint8_t key : {7, 8, 10}) present[key] = archive.itemInfo(key);
    for (const auto& entry : *subCategories) {
        const SubCategory* row = subCategory(entry->type);
        if (!row) continue;
        if (row->listId == 0) archive.readObject(row->id, *row->member(*this), row->name);
        else if (!present[row->listId]) row->readAlone(archive, *this, *row);
    }
}

}  // namespace Morv
