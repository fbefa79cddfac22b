/*
 * Checks the storage of the video configuration record and its sub-records in binary and XML
 * archives. Functions returning Fill lay out the expected items by hand, and matching builders
 * such as fishEye, privacy, ptz and fullRecord set the same values through the members; the tests
 * compare the two and read one into the other. Which sub-categories take part depends on a list
 * the record points to, so the whole-record tests bind one before writing or reading. The later
 * tests cover missing items, lists whose counts disagree, and damaged input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "VideoConfigTestSupport.h"

namespace Morv::testing {
namespace {

using Ptz = VideoConfigPtz;
using MaskItem = VideoConfigPrivacyMask::PrivacyMaskItem;

// ---- Laid-out items of the per-camera records ----

struct Osd {
    // The id is kept apart from the other fields because it is stored apart from them: osdItems
    // puts the ids in one list and the items in another.
    int32_t id;
    const char16_t* text;
    int32_t fontSize;
    std::array<uint8_t, 4> font, background;
    int32_t top, left;
};

// Leaves out the id, which belongs to the list at key 1 of the enclosing record.
Fill osdItemItems(const Osd& o) {
    return [o](Q7Archive& a) {
        writeText(a, 1, o.text, u"OSDString");
        a.write<int32_t>(2, o.fontSize, u"FontSize");
        a.writeObject(3, Items(colorItems(o.font[0], o.font[1], o.font[2], o.font[3])), u"FontColor");
        a.writeObject(4, Items(colorItems(o.background[0], o.background[1], o.background[2], o.background[3])),
                      u"BackgroundColor");
        a.write<int32_t>(5, o.top, u"PositionTop");
        a.write<int32_t>(6, o.left, u"PositionLeft");
    };
}

// Nothing at all for no entries; the ids and the items given in their stored order.
Fill osdItems(const std::vector<Osd>& entries) {
    // Builds two parallel lists in which position links an id to its item. The record writes its
    // map in ascending id order, so entries must be given that way: id 2 before id 5, even where a
    // test assigns 5 first.
    return [entries](Q7Archive& a) {
        if (entries.empty()) return;
        std::vector<int32_t> ids;
        std::vector<Fill> items;
        for (const Osd& o : entries) {
            ids.push_back(o.id);
            items.push_back(osdItemItems(o));
        }
        numbers<int32_t>(a, 1, u"OSDID", ids);
        list(a, 2, u"OSDItems", items);
    };
}

// The member side of osdItemItems. The id is not set here, since in the record it is the key of
// the Items map and the caller supplies it.
VideoConfigOSDInfo::Item osdOf(const Osd& o) {
    VideoConfigOSDInfo::Item item;
    item.OSDString = o.text;
    item.FontSize = o.fontSize;
    item.FontColor = Q7RgbColor(o.font[0], o.font[1], o.font[2], o.font[3]);
    item.BackgroundColor = Q7RgbColor(o.background[0], o.background[1], o.background[2], o.background[3]);
    item.PositionTop = o.top;
    item.PositionLeft = o.left;
    return item;
}

// The two entries differ in every field, and nameOsd has a top position of -4, so mixed-up entries
// or a lost sign show up in the comparison.
const Osd clockOsd{2, u"%H:%M", 14, {255, 255, 255, 255}, {0, 0, 0, 128}, 10, 20};
const Osd nameOsd{5, u"Gate", 10, {0, 0, 0, 255}, {255, 255, 255, 255}, -4, 0};

// The mode and the pan value vary; the rest is fixed and has to match regionOf. The keys start at
// 2.
Fill regionItems(uint32_t mode, int32_t pan) {
    return [=](Q7Archive& a) {
        a.write<uint32_t>(2, mode, u"TransMode");
        a.write<int32_t>(3, -90, u"TopAngle");
        a.write<int32_t>(4, 0, u"BottomAngle");
        a.write<int32_t>(5, pan, u"PanValue");
        a.write<int32_t>(6, 0, u"TiltValue");
        a.write<int32_t>(7, 0, u"RoiX");
        a.write<int32_t>(8, 0, u"RoiY");
        a.write<int32_t>(9, 0, u"Orientation");
        a.write<int32_t>(10, 0, u"HorRange");
        a.writeObject(11, Items(maskItems(0, 0, 320, 240)), u"OutputRect");
        a.write<int32_t>(12, 1, u"ZoomNum");
        a.write<int32_t>(13, 2, u"ZoomDenom");
    };
}

// Sets the fields that differ from a new region. BottomAngle, TiltValue, the Roi pair, Orientation
// and HorRange are left alone and must default to 0, because regionItems stores zeros for them.
VideoConfigFishEyeInfo::RegionInfo regionOf(uint32_t mode, int32_t pan) {
    VideoConfigFishEyeInfo::RegionInfo region;
    region.TransMode = mode;
    region.TopAngle = -90;
    region.PanValue = pan;
    region.OutputRect = maskOf(0, 0, 320, 240);
    region.ZoomNum = 1;
    region.ZoomDenom = 2;
    return region;
}

// Items 19, 12, 13, the regions, the stream map (empty elements in a tree when empty), 17, 18.
Fill fishEyeItems(bool use, const std::vector<Fill>& regions, const std::vector<int32_t>& streams,
                  const std::vector<int32_t>& indexes) {
    return [=](Q7Archive& a) {
        a.write<bool>(19, use, u"Use");
        // The flag picks between two sets of numbers: true gives the values that fishEye() sets
        // (2, 3, 1920 and 1920), false gives the zeros of a new record. The regions and the stream
        // map are independent of it.
        a.write<uint32_t>(12, use ? 2u : 0u, u"MountedPosition");
        a.write<uint16_t>(13, use ? 3 : 0, u"RegionComposition");
        list(a, 14, u"Region", regions);
        numbers<int32_t>(a, 15, u"StreamId", streams);
        numbers<int32_t>(a, 16, u"RegionIndex", indexes);
        a.write<uint16_t>(17, use ? 1920 : 0, u"Width");
        a.write<uint16_t>(18, use ? 1920 : 0, u"Height");
    };
}

VideoConfigFishEyeInfo fishEye() {
    VideoConfigFishEyeInfo info;
    info.Use = true;
    info.MountedPosition = 2;
    info.RegionComposition = 3;
    info.Region = {regionOf(1, 45), regionOf(2, -45)};
    // Given with stream 7 first to show that the stored order comes from the map: the lists hold
    // streams 4 and 7 with the region indexes 0 and 1, as in fishEyeStored.
    info.StreamRegions = {{7, 1}, {4, 0}};
    info.Width = info.Height = 1920;
    return info;
}

const Fill fishEyeStored = fishEyeItems(true, {regionItems(1, 45), regionItems(2, -45)}, {4, 7}, {0, 1});

// Key 4 is written last, after keys 6 to 8. The write order is part of the expected form, so do
// not sort these lines by key.
Fill cameraMatItems(uint8_t on, uint32_t day, const std::vector<uint32_t>& rates) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, on, u"MatOn");
        a.write<uint32_t>(2, day, u"SensitivityDay");
        a.write<uint32_t>(3, 0, u"InactivityPeriod");
        a.write<uint32_t>(6, 0, u"SensitivityNight");
        a.write<uint32_t>(7, 0, u"DayTimeBegin");
        a.write<uint32_t>(8, 0, u"DayTimeEnd");
        numbers<uint32_t>(a, 4, u"StreamFrameRate", rates);
    };
}

// ---- Privacy masks and PTZ ----

Fill maskItemItems(bool use, const std::vector<Fill>& cells, const std::vector<Fill>& absolute, uint32_t cellWidth,
                   uint16_t gridX) {
    // Key 2 comes before key 1 here. One cell width serves both directions, and so does one grid
    // size, which is why privacy() sets each pair to equal values.
    return [=](Q7Archive& a) {
        a.write<bool>(2, use, u"Use");
        list(a, 1, u"PrivacyMask", cells);
        list(a, 3, u"PrivacyMaskAbsolute", absolute);
        a.write<uint32_t>(4, cellWidth, u"UnitCellWidth");
        a.write<uint32_t>(5, cellWidth, u"UnitCellHeight");
        a.write<uint16_t>(6, gridX, u"GridSizeX");
        a.write<uint16_t>(7, gridX, u"GridSizeY");
    };
}

// The sizes at keys 3 to 6 belong to the whole record; the items carry their own at keys 4 to 7.
// The maximum is fixed at 4, so the record compared with it must hold 4 as well.
Fill privacyItems(const std::vector<Fill>& items, uint32_t cell, uint16_t grid) {
    return [=](Q7Archive& a) {
        list(a, 1, u"PrivacyMaskItem", items);
        a.write<uint32_t>(2, 4, u"MaxMasksForCamera");
        a.write<uint32_t>(3, cell, u"UnitCellWidth");
        a.write<uint32_t>(4, cell, u"UnitCellHeight");
        a.write<uint16_t>(5, grid, u"GridSizeX");
        a.write<uint16_t>(6, grid, u"GridSizeY");
    };
}

VideoConfigPrivacyMask privacy() {
    VideoConfigPrivacyMask record;
    MaskItem item;
    item.Use = true;
    item.PrivacyMask = {maskOf(1, 2, 3, 4)};
    Q7RectangleMask64 wide;
    // Both numbers need more than 32 bits. Cut to 32 bits, a width of 10000000000 would become
    // 1410065408, so a narrowed field cannot pass the comparison.
    wide.Left = -5000000000;
    wide.Width = 10000000000u;
    item.PrivacyMaskAbsolute = {wide};
    item.UnitCellWidth = item.UnitCellHeight = 8;
    item.GridSizeX = item.GridSizeY = 44;
    // The second item is a default one, so the list holds an item with masks and one without. The
    // sizes differ between item (8 and 44) and record (16 and 22), which makes a mix-up of the two
    // levels visible.
    record.Items = {item, MaskItem()};
    record.MaxMasksForCamera = 4;
    record.UnitCellWidth = record.UnitCellHeight = 16;
    record.GridSizeX = record.GridSizeY = 22;
    return record;
}

const Fill privacyStored = privacyItems(
    {maskItemItems(true, {maskItems(1, 2, 3, 4)}, {maskItems(-5000000000, 0, 10000000000u, 0, true)}, 8, 44),
     maskItemItems(false, {}, {}, 0, 0)},
    16, 22);

// The range and the title are parameters; the fixed numbers 3, 10 and 1 have to match the Speed,
// DwellTime and Direction that ptz() sets.
Fill scanItems(const char16_t* title, int16_t from, int16_t to) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, true, u"Valid");
        writeText(a, 2, title, u"Title");
        a.write<int16_t>(3, from, u"PresetFrom");
        a.write<int16_t>(4, to, u"PresetTo");
        a.write<uint8_t>(5, 3, u"Speed");
        a.write<uint16_t>(6, 10, u"DwellTime");
        a.write<uint8_t>(7, 1, u"Direction");
    };
}

Fill tourStepItems(uint16_t command) {
    return [=](Q7Archive& a) {
        a.write<uint16_t>(1, command, u"Command");
        a.write<uint8_t>(2, 5, u"Speed");
        a.write<uint16_t>(3, 30, u"DwellTime");
    };
}

// Scans, tours, items 3 to 9, the restore operations, the presets, patterns, 13, 14, schedule.
Fill ptzItems(const std::vector<Fill>& scans, const std::vector<Fill>& tours, const std::vector<uint8_t>& restore,
              const std::vector<Fill>& presets, const std::vector<Fill>& patterns, const std::vector<Fill>& schedule,
              uint16_t autoRun) {
    return [=](Q7Archive& a) {
        // The scans at key 2 go in before the tours at key 1; the expected form follows this write
        // order.
        list(a, 2, u"Scan", scans);
        list(a, 1, u"Tour", tours);
        a.write<uint16_t>(3, autoRun, u"AutoRunCommand");
        a.write<uint16_t>(4, 0, u"AutoRunWaitTime");
        a.write<uint8_t>(5, 0, u"AutoPanDirection");
        a.write<uint8_t>(6, 0, u"AutoFlip");
        a.write<uint8_t>(7, 0, u"TiltRange");
        a.write<uint8_t>(8, 0, u"HomeFuncMode");
        a.write<uint16_t>(9, 0, u"HomeFuncPreset");
        // The record holds these operations in a set, so the vector passed in must be ascending
        // and without duplicates to match what a record writes.
        numbers<uint8_t>(a, 10, u"RestoreOperation", restore);
        // Presets are not a list directly at key 11: an object sits there, and the list is at key
        // 1 inside it. The patterns at key 12 have the same shape, while the schedule at key 15
        // has its list at key 2, behind the Use item.
        a.writeObject(11, Items([=](Q7Archive& p) { list(p, 1, u"PresetItem", presets); }), u"Preset");
        a.writeObject(12, Items([=](Q7Archive& p) { list(p, 1, u"PatternItem", patterns); }), u"Pattern");
        a.write<uint16_t>(13, 0, u"ResetInterval");
        a.write<uint8_t>(14, 0, u"Azimuth");
        a.writeObject(15, Items([=](Q7Archive& s) {
                          // Use is derived from the entries: a non-empty schedule counts as in
                          // use, an empty one does not. A record that is in use but has no entries
                          // cannot be laid out with this function.
                          s.write<bool>(1, !schedule.empty(), u"Use");
                          list(s, 2, u"PtzScheduleItem", schedule);
                      }),
                      u"PtzSchedule");
    };
}

Fill presetItems(const char16_t* name, uint32_t zoom) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, true, u"Valid");
        writeText(a, 2, name, u"Name");
        a.write<uint32_t>(3, zoom, u"Zoom");
    };
}

Fill scheduleItemItems(uint8_t day) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, true, u"Valid");
        a.write<uint8_t>(2, day, u"DayOfWeek");
        a.write<uint16_t>(3, 480, u"StartTime");
        a.write<uint16_t>(4, 1080, u"EndTime");
        // Interval has key 8 but is written between keys 4 and 5; keep it there, since the order
        // belongs to the expected form.
        a.write<uint16_t>(8, 15, u"Interval");
        a.write<uint8_t>(5, 2, u"Function");
        a.write<uint8_t>(6, 1, u"Number");
        a.write<uint8_t>(7, 0, u"RunType");
    };
}

Ptz ptz() {
    Ptz record;
    Ptz::Scan scan;
    scan.Valid = true;
    scan.Title = u"sweep";
    scan.PresetFrom = 1;
    scan.PresetTo = 4;
    scan.Speed = 3;
    scan.DwellTime = 10;
    scan.Direction = 1;
    record.Scans = {scan};
    Ptz::Tour tour;
    tour.Valid = true;
    tour.Title = u"night";
    tour.TourItem.resize(2);
    // The steps get the commands 100 and 101, the same as in ptzStored, so swapped steps would be
    // noticed.
    for (uint16_t i = 0; i < 2; ++i) {
        tour.TourItem[i].Command = static_cast<uint16_t>(100 + i);
        tour.TourItem[i].Speed = 5;
        tour.TourItem[i].DwellTime = 30;
    }
    record.Tours = {tour};
    record.AutoRunCommand = 7;
    // Out of order on purpose: the set sorts the values, and the stored list is 1, 3, 5.
    record.RestoreOperation = {5, 1, 3};
    Ptz::Preset::Item preset;
    preset.Valid = true;
    preset.Name = u"door";
    preset.Zoom = 40;
    record.Presets.PresetItem = {preset};
    Ptz::Pattern::Item pattern;
    pattern.Valid = true;
    pattern.Name = u"loop";
    record.Patterns.PatternItem = {pattern};
    // HasSchedule is not set along with it. That flag reports whether reading found the schedule
    // item, so a record built through its members still has it false.
    record.Schedule.Use = true;
    Ptz::PtzSchedule::Item entry;
    entry.Valid = true;
    entry.DayOfWeek = 6;
    entry.StartTime = 480;
    entry.EndTime = 1080;
    entry.Interval = 15;
    entry.Function = 2;
    entry.Number = 1;
    record.Schedule.PtzScheduleItem = {entry};
    return record;
}

const Fill ptzStored = ptzItems(
    {scanItems(u"sweep", 1, 4)},
    {[](Q7Archive& t) {
        t.write<bool>(1, true, u"Valid");
        writeText(t, 2, u"night", u"Title");
        // The steps are stored at key 4 of a tour; the keys used are 1, 2 and 4.
        list(t, 4, u"TourItem", {tourStepItems(100), tourStepItems(101)});
    }},
    {1, 3, 5}, {presetItems(u"door", 40)},
    {[](Q7Archive& p) {
        p.write<bool>(1, true, u"Valid");
        writeText(p, 2, u"loop", u"Name");
    }},
    {scheduleItemItems(6)}, 7);

// ---- The whole record ----

const std::map<uint8_t, double> dayCamera{{1, 1}, {3, -12}, {11, 1.5}, {44, -2}, {54, 3}, {62, 9}, {67, -300}};

// The member side of dayCamera, one assignment per key: Mirroring is key 1, BlackLevel 3,
// WhiteBalanceRedGain 11, DayNightSwitchLevel 44, DayVideoMode 54, NightGammaCompensation 62 and
// WDRLevel 67. The values include negative and fractional ones, which the map can hold because its
// values are doubles. A setting changed here must change there too.
VideoConfigCameraInfo dayCameraInfo() {
    VideoConfigCameraInfo info;
    info.Mirroring = 1;
    info.BlackLevel = -12;
    info.WhiteBalanceRedGain = 1.5f;
    info.DayNightSwitchLevel = -2;
    info.DayVideoMode = 3;
    info.NightGammaCompensation = 9;
    info.WDRLevel = -300;
    info.DayNightSchedule = {0, 1, 1, 0};
    info.AutoIrisPositions = {0.25f, 0.5f};
    return info;
}

const Fill dayCameraStored = cameraInfoItems(dayCamera, {0, 1, 1, 0}, {0.25f, 0.5f});
const Fill newCameraStored = cameraInfoItems();

// Two cameras, two streams each, OSD, fish-eye, masks and PTZ content.
VideoConfig fullRecord() {
    VideoConfig record;
    // Has to come first: it makes the second fish-eye and OSD entries that are indexed below. It
    // does not touch the stream and Mat lists, which are resized separately.
    record.Camera.setCameraCount(2);
    record.Camera.CameraInfo[0] = dayCameraInfo();
    record.Camera.FishEyeInfo[0] = fishEye();
    record.Camera.OSDInfo[1].Items = {{5, osdOf(nameOsd)}, {2, osdOf(clockOsd)}};
    record.Streaming.CameraStream.resize(2);
    for (auto& camera : record.Streaming.CameraStream) camera.CameraStreamConfig = {streamOf(mainStream), streamOf(subStream)};
    record.Streaming.MaxEncodePerformanceTotal = 1600;
    // Indexes element 0 without a resize, relying on a new record having one camera in
    // RecorderStreaming.
    record.RecorderStreaming.CameraStream[0].CameraStreamConfig = {streamOf(subStream)};
    record.Mat.CameraMats.resize(2);
    record.Mat.CameraMats[0].MatOn = 1;
    record.Mat.CameraMats[0].SensitivityDay = 70;
    record.Mat.CameraMats[0].StreamFrameRate = {30, 15};
    record.PrivacyMask = privacy();
    record.Ptz = ptz();
    // No sub-category list is bound yet. The caller has to set subCategories, or the record writes
    // nothing.
    return record;
}

const Fill twoStreams = cameraStreamItems({mainStream, subStream}, {0, 0, 0, 0, 30}, 1);
// The first camera has settings and fish-eye content but no on-screen texts, the second the
// reverse, so content attached to the wrong camera changes the result.
const Fill cameraStored = [](Q7Archive& a) {
    list(a, 1, u"CameraInfo", {dayCameraStored, newCameraStored});
    list(a, 2, u"FishEyeInfo", {fishEyeStored, fishEyeItems(false, {}, {}, {})});
    list(a, 3, u"OSDInfo", {osdItems({}), osdItems({clockOsd, nameOsd})});
};
const Fill streamingStored = streamingItems({twoStreams, twoStreams}, 1600);
const Fill recorderStored = streamingItems({cameraStreamItems({subStream}, {0, 0, 0, 0, 30}, -1)}, 0);
// Used twice: as the first element of the list at key 10 and as the single-camera item at key 4,
// because that item is the first camera's record.
const Fill firstMat = cameraMatItems(1, 70, {30, 15});
const Fill matStored = [](Q7Archive& a) { list(a, 1, u"CameraMats", {firstMat, cameraMatItems(0, 0, {})}); };

// The items of a record bound to every sub-category in the order 1 to 10; a binary archive
// also has the single-camera items 1 and 2, again in front of 7 and 8.
Fill fullItems(bool binary) {
    return [binary](Q7Archive& a) {
        // The object keys come out in the order 1, 2, 3, 4, 5, 6, 2, 7, 1, 8, 9, 10 in binary, and
        // as 3 to 10 in XML. The repeated keys are intended: the single-camera item belongs to its
        // own id and also precedes the list form.
        if (binary) a.writeObject(1, Items(dayCameraStored), u"Camera_Legacy");
        if (binary) a.writeObject(2, Items(twoStreams), u"Streaming_Legacy");
        // WebCasting has no items here, yet its object is still written, so the key must stay in
        // the expected form.
        a.writeObject(3, Items([](Q7Archive&) {}), u"WebCasting");
        // Unlike keys 1 and 2, the single Mat item goes into both archive kinds and is not
        // repeated in front of key 10.
        a.writeObject(4, Items(firstMat), u"Mat_Legacy");
        a.writeObject(5, Items(privacyStored), u"PrivacyMask");
        a.writeObject(6, Items(ptzStored), u"Ptz");
        if (binary) a.writeObject(2, Items(twoStreams), u"Streaming_Legacy");
        a.writeObject(7, Items(streamingStored), u"Streaming");
        if (binary) a.writeObject(1, Items(dayCameraStored), u"Camera_Legacy");
        a.writeObject(8, Items(cameraStored), u"Camera");
        a.writeObject(9, Items(recorderStored), u"RecorderStreaming");
        a.writeObject(10, Items(matStored), u"Mat");
    };
}

TEST(VideoConfigTest, NewRecordsHoldTheirDefaults) {
    const VideoConfig record;
    EXPECT_EQ(record.version, 3u);
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.Camera.CameraInfo.size(), 1u);
    // A new record has one camera but no fish-eye or OSD entry, so these lists do not start at
    // equal lengths. Code that indexes them together has to call setCameraCount first.
    EXPECT_TRUE(record.Camera.FishEyeInfo.empty());
    EXPECT_TRUE(record.Camera.OSDInfo.empty());
    EXPECT_EQ(record.Mat.CameraMats.size(), 1u);
    EXPECT_EQ(record.Streaming.CameraStream.size(), 1u);
    EXPECT_EQ(record.RecorderStreaming.CameraStream.size(), 1u);
    EXPECT_TRUE(record.PrivacyMask.Items.empty());
    EXPECT_TRUE(record.Ptz.Scans.empty());
    EXPECT_FALSE(record.Ptz.HasSchedule);
    expectForms(record.Camera.CameraInfo[0], newCameraStored);
    expectForms(VideoConfigOSDInfo::Item(), osdItemItems({0, u"", 10, {0, 0, 0, 255}, {255, 255, 255, 255}, 0, 0}));
    const Ptz::Scan scan;
    EXPECT_EQ(scan.PresetFrom, -1);
    EXPECT_EQ(scan.PresetTo, -1);
}

TEST(VideoConfigTest, AFullRecordInBothArchiveKindsAndReadBack) {
    const auto all = subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    VideoConfig record = fullRecord();
    // The record keeps a pointer, not a copy, so the list has to live as long as the record is
    // used.
    record.subCategories = &all;
    EXPECT_EQ(binaryOf(record), binaryOf(fullItems(true)));
    EXPECT_EQ(xmlOf(record), xmlOf(fullItems(false)));
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "read from XML" : "read from binary");
        VideoConfig read;
        read.subCategories = &all;
        readFrom(xml, fullItems(!xml), read);
        // The record read from one kind is written again in both, so a value lost while reading
        // one kind appears as a difference in at least one of the two outputs. The checks after
        // this name single members to make a failure easier to place.
        EXPECT_EQ(binaryOf(read), binaryOf(fullItems(true)));
        EXPECT_EQ(xmlOf(read), xmlOf(fullItems(false)));
        ASSERT_EQ(read.Camera.CameraInfo.size(), 2u);
        EXPECT_EQ(read.Camera.CameraInfo[0].WDRLevel, -300);
        // Key 62 was stored, so reading sets the flag; the record that was written never had it
        // set by hand.
        EXPECT_TRUE(read.Camera.CameraInfo[0].HasNightGammaCompensation);
        EXPECT_EQ(read.Camera.OSDInfo[1].Items.at(2).OSDString.str(), u"%H:%M");
        EXPECT_EQ(read.Camera.FishEyeInfo[0].StreamRegions, (std::map<int32_t, int32_t>{{4, 0}, {7, 1}}));
        EXPECT_EQ(read.PrivacyMask.Items[0].PrivacyMaskAbsolute[0].Left, -5000000000);
        EXPECT_EQ(read.Ptz.RestoreOperation, (std::set<uint8_t>{1, 3, 5}));
        // Set by reading key 15, not by ptz(), which leaves the flag alone.
        EXPECT_TRUE(read.Ptz.HasSchedule);
        ASSERT_EQ(read.Streaming.CameraStream.size(), 2u);
        expectStream(read.Streaming.CameraStream[1].CameraStreamConfig[1], subStream);
    }
    expectDamageSurvived(binaryOf(record), [&] {
        auto read = std::make_unique<VideoConfig>();
        read->subCategories = &all;
        return read;
    });
}

TEST(VideoConfigTest, TheBoundListDecidesWhatIsWrittenInEachArchiveKind) {
    struct Case {
        const char* what;
        // Tells a record with no list from one bound to a list. For false the pointer keeps its
        // initial value, and nothing is expected in either archive kind.
        bool bound;
        std::initializer_list<uint8_t> ids;
        // The two expected forms are separate because the same ids can write different items: id 8
        // gives keys 1 and 8 in binary but key 8 alone in XML.
        Fill binary, xml;
    };
    const Fill none = [](Q7Archive&) {};
    const Case cases[] = {
        {"no list", false, {}, none, none},
        {"8: the first camera in front of the cameras in binary only", true, {8},
         [](Q7Archive& a) {
             a.writeObject(1, Items(dayCameraStored), u"Camera_Legacy");
             a.writeObject(8, Items(cameraStored), u"Camera");
         },
         [](Q7Archive& a) { a.writeObject(8, Items(cameraStored), u"Camera"); }},
        {"1 and 2 alone: binary only", true, {1, 2},
         [](Q7Archive& a) {
             a.writeObject(1, Items(dayCameraStored), u"Camera_Legacy");
             a.writeObject(2, Items(twoStreams), u"Streaming_Legacy");
         },
         none},
        {"4: in both kinds", true, {4}, [](Q7Archive& a) { a.writeObject(4, Items(firstMat), u"Mat_Legacy"); },
         [](Q7Archive& a) { a.writeObject(4, Items(firstMat), u"Mat_Legacy"); }},
        {"10: no key 4", true, {10}, [](Q7Archive& a) { a.writeObject(10, Items(matStored), u"Mat"); },
         [](Q7Archive& a) { a.writeObject(10, Items(matStored), u"Mat"); }},
        {"unknown ids", true, {0, 11, 255}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ids = subCategories(c.ids);
        VideoConfig record = fullRecord();
        if (c.bound) record.subCategories = &ids;
        EXPECT_EQ(binaryOf(record), binaryOf(c.binary));
        EXPECT_EQ(xmlOf(record), xmlOf(c.xml));
    }
    // A list without a first element has no single-camera item: nothing is written for it.
    const auto legacy = subCategories({1, 2, 4, 7, 8});
    VideoConfig empty;
    empty.subCategories = &legacy;
    empty.Camera.setCameraCount(0);
    empty.Streaming.CameraStream.clear();
    empty.Mat.CameraMats.clear();
    EXPECT_EQ(binaryOf(empty), binaryOf([](Q7Archive& a) {
                  a.writeObject(7, Items(streamingItems({}, 0)), u"Streaming");
                  a.writeObject(8, Items([](Q7Archive& c) {
                                    list(c, 1, u"CameraInfo", {});
                                    list(c, 2, u"FishEyeInfo", {});
                                    list(c, 3, u"OSDInfo", {});
                                }),
                                u"Camera");
              }));
}

TEST(VideoConfigTest, SingleCameraItemsAreReadOnlyForTheirOwnIdsWhereTheListFormsAreAbsent) {
    // Stored data with the single-camera items and none of the list forms. The streams use
    // legacyItems, a different layout from the one the record writes.
    const Fill onlyLegacy = [](Q7Archive& a) {
        a.writeObject(1, Items(dayCameraStored), u"Camera_Legacy");
        a.writeObject(2, Items(legacyItems(2, mainStream, subStream)), u"Streaming_Legacy");
        a.writeObject(4, Items(firstMat), u"Mat_Legacy");
    };
    const Fill legacyAndLists = [&](Q7Archive& a) {
        onlyLegacy(a);
        // The lists here deliberately differ in length from the record they are read over: one
        // stream entry without streams and no Mat records, so the counts show which form was
        // taken.
        a.writeObject(7, Items(streamingItems({cameraStreamItems({}, {0, 0, 0, 0, 30}, -1)}, 0)), u"Streaming");
        a.writeObject(8, Items(cameraStored), u"Camera");
        a.writeObject(10, Items([](Q7Archive& m) { list(m, 1, u"CameraMats", {}); }), u"Mat");
    };
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> ids;
        Fill stored;
        // Sizes expected after reading. fishEyes stands for the OSD list as well, because both are
        // emptied or kept together in these cases.
        size_t cameras, fishEyes, streams, mats;
        bool dayCamera;
    };
    // Read over fullRecord(): 2 cameras with 2 fish-eye entries, 2 live streams, 2 Mat records.
    const Case cases[] = {
        {"1, 2, 4 from the single-camera items alone", {1, 2, 4}, onlyLegacy, 1, 0, 1, 1, true},
        {"8 does not consult key 1", {8, 7, 10}, onlyLegacy, 2, 2, 2, 2, true},
        {"1, 2, 4 with the list forms present: skipped", {1, 2, 4}, legacyAndLists, 2, 2, 2, 2, true},
        {"1, 8 and 10 with both forms: the lists", {1, 8, 2, 7, 4, 10}, legacyAndLists, 2, 2, 1, 0, true},
        {"1 without a stored item: nothing changes", {1, 2, 4}, [](Q7Archive&) {}, 2, 2, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ids = subCategories(c.ids);
        for (bool xml : {false, true}) {
            // Starts from a full record, so a count of 2 means untouched and another count means
            // the stored form was read. In the first case the single camera replaces both, giving
            // 1 camera and 0 fish-eye and OSD entries; in the fourth the lists win with 1 stream
            // entry and 0 Mat records.
            VideoConfig read = fullRecord();
            read.subCategories = &ids;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.Camera.CameraInfo.size(), c.cameras);
            EXPECT_EQ(read.Camera.FishEyeInfo.size(), c.fishEyes);
            EXPECT_EQ(read.Camera.OSDInfo.size(), c.fishEyes);
            EXPECT_EQ(read.Streaming.CameraStream.size(), c.streams);
            EXPECT_EQ(read.Mat.CameraMats.size(), c.mats);
            EXPECT_EQ(read.Camera.CameraInfo[0].Mirroring, 1);
        }
    }
    // The single stream read from key 2 falls back on the older form.
    const auto two = subCategories({2});
    VideoConfig read = fullRecord();
    read.subCategories = &two;
    readBinary(binaryOf(onlyLegacy), read);
    // The assertions stop the test before the indexing below if the older form was not read: one
    // camera entry holding two streams.
    ASSERT_EQ(read.Streaming.CameraStream.size(), 1u);
    ASSERT_EQ(read.Streaming.CameraStream[0].CameraStreamConfig.size(), 2u);
    // The second stream takes its compression from the stored item but ends up not in use,
    // although fullRecord() held two streams here before reading.
    EXPECT_FALSE(read.Streaming.CameraStream[0].CameraStreamConfig[1].Use);
    EXPECT_EQ(read.Streaming.CameraStream[0].CameraStreamConfig[1].Compression, subStream.compression);
}

TEST(VideoConfigTest, CameraCountResizesAllThreeCameraLists) {
    VideoConfigCamera camera;
    camera.setCameraCount(3);
    EXPECT_EQ(camera.CameraInfo.size(), 3u);
    EXPECT_EQ(camera.FishEyeInfo.size(), 3u);
    EXPECT_EQ(camera.OSDInfo.size(), 3u);
    // Changed so that the shrink below can be seen to keep the first camera instead of building a
    // new one.
    camera.CameraInfo[0].Mirroring = 7;
    camera.setCameraCount(1);
    EXPECT_EQ(camera.CameraInfo[0].Mirroring, 7);
    camera.setCameraCount(0);
    EXPECT_TRUE(camera.CameraInfo.empty() && camera.FishEyeInfo.empty() && camera.OSDInfo.empty());
    // Each list is read on its own.
    for (bool xml : {false, true}) {
        VideoConfigCamera read;
        readFrom(xml, [](Q7Archive& a) { list(a, 3, u"OSDInfo", {osdItems({}), osdItems({})}); }, read);
        // Only the OSD list was stored, so it grows to 2 while the cameras stay at the default 1.
        // After reading, the lists may therefore differ in length.
        EXPECT_EQ(read.CameraInfo.size(), 1u);
        EXPECT_EQ(read.OSDInfo.size(), 2u);
    }
}

TEST(VideoConfigTest, CameraImageSettingsMissingFromAStoredRecord) {
    const VideoConfigCameraInfo held = dayCameraInfo();
    // Every item missing: "always" values, the flagged values while the flag counts as set, and
    // the others kept.
    std::map<uint8_t, double> unset = dayCamera;
    // Overwrites or adds to the held values, so a key not named here keeps the value from
    // dayCamera: BlackLevel stays -12 and the red gain 1.5. Each group gets the unset number
    // expected for its keys, such as 255 for this loop and 127 for 44 and 45.
    for (uint8_t key : {1, 69, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 66, 43}) unset[key] = 255;
    unset[44] = unset[45] = 127;
    unset[64] = 65535;
    unset[65] = -1;
    unset[67] = 32767;
    std::map<uint8_t, double> kept = dayCamera;
    // Without the marking fewer keys change: 1, 69 and 63 to 67. Key 44 keeps -2, key 54 keeps 3
    // and key 62 keeps 9, while key 45 is expected as 5.
    for (uint8_t key : {1, 69, 63, 66}) kept[key] = 255;
    kept[64] = 65535;
    kept[65] = -1;
    kept[67] = 32767;
    kept[45] = 5;
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        // The reading context is shared state outside the record, so one left over from elsewhere
        // would change the results below. No context at all counts as marking missing items as
        // unset.
        ASSERT_EQ(setup::readingContext(), nullptr);
        VideoConfigCameraInfo read = held;
        readFrom(xml, [](Q7Archive&) {}, read);
        expectForms(read, cameraInfoItems(unset, {0, 1, 1, 0}, {0.25f, 0.5f}));
        // Key 62 is missing, so the flag is false even though the held record had a night gamma of
        // 9.
        EXPECT_FALSE(read.HasNightGammaCompensation);

        // A host whose context does not mark missing items as unset keeps the flagged values.
        SetupReadingContext context;
        setup::setReadingContext(&context);
        VideoConfigCameraInfo keep = held;
        readFrom(xml, [](Q7Archive&) {}, keep);
        // The context is a local variable, so the shared pointer has to be cleared before it goes
        // out of scope; the assertion at the top of the next pass depends on this too.
        setup::setReadingContext(nullptr);
        expectForms(keep, cameraInfoItems(kept, {0, 1, 1, 0}, {0.25f, 0.5f}));
        // The same context with the flag set gives the result of having no context, which ties the
        // difference to the flag and not to the context being there.
        context.markMissingAsUnset = 1;
        setup::setReadingContext(&context);
        VideoConfigCameraInfo marked = held;
        readFrom(xml, [](Q7Archive&) {}, marked);
        setup::setReadingContext(nullptr);
        expectForms(marked, cameraInfoItems(unset, {0, 1, 1, 0}, {0.25f, 0.5f}));

        // Item 62 alone sets the flag; the arrays are replaced when present.
        VideoConfigCameraInfo withGamma = held;
        readFrom(xml, [](Q7Archive& a) {
            a.write<uint8_t>(62, 4, u"NightGammaCompensation");
            numbers<uint8_t>(a, 38, u"DayNightSchedule", {2});
        }, withGamma);
        EXPECT_TRUE(withGamma.HasNightGammaCompensation);
        EXPECT_EQ(withGamma.NightGammaCompensation, 4);
        // The stored list has one value and the held one had four: the array is replaced as a
        // whole, not overwritten from the front.
        EXPECT_EQ(withGamma.DayNightSchedule, (std::vector<uint8_t>{2}));
        VideoConfigCameraInfo copy = withGamma;
        EXPECT_TRUE(copy.HasNightGammaCompensation);
    }
    // An empty schedule: an empty element in XML, nothing in binary.
    const VideoConfigCameraInfo fresh;
    EXPECT_NE(xmlOf(fresh).find("DayNightSchedule"), std::string::npos);
    EXPECT_EQ(binaryOf(fresh), binaryOf(cameraInfoItems()));
}

TEST(VideoConfigTest, OnScreenTextsByOsdId) {
    VideoConfigOSDInfo record;
    // Assigned with id 5 first, yet expected with id 2 first, since the map decides the stored
    // order.
    record.Items = {{5, osdOf(nameOsd)}, {2, osdOf(clockOsd)}};
    const auto make = [] { return std::make_unique<VideoConfigOSDInfo>(); };
    expectStoredForms(record, osdItems({clockOsd, nameOsd}), make);
    expectForms(VideoConfigOSDInfo(), osdItems({}));
    // Without entries neither list is written, so the XML has no empty elements, unlike the lists
    // in the fish-eye and PTZ records.
    EXPECT_EQ(xmlOf(VideoConfigOSDInfo()), xmlOf([](Q7Archive&) {}));

    // Differs from clockOsd in its text alone, so the text tells which of two items stayed under a
    // repeated id.
    Osd later = clockOsd;
    later.text = u"later";
    struct Case {
        const char* what;
        Fill stored;
        std::vector<std::pair<int32_t, const char16_t*>> expected;
    };
    // The cases start from a map holding ids 2 and 5. Both lists must be present for the map to be
    // replaced. Pairs are then taken by position with the last one winning, so the ids [1, 1]
    // leave one entry with the text "later"; three ids against two items empty the map instead of
    // pairing the first two.
    const Case cases[] = {
        {"nothing stored keeps the map", [](Q7Archive&) {}, {{2, u"%H:%M"}, {5, u"Gate"}}},
        {"ids without items keep the map", [](Q7Archive& a) { numbers<int32_t>(a, 1, u"OSDID", {1}); },
         {{2, u"%H:%M"}, {5, u"Gate"}}},
        {"ids [1, 1] keep the second item", [&](Q7Archive& a) {
             numbers<int32_t>(a, 1, u"OSDID", {1, 1});
             list(a, 2, u"OSDItems", {osdItemItems(clockOsd), osdItemItems(later)});
         },
         {{1, u"later"}}},
        {"three ids and two items empty the map", [&](Q7Archive& a) {
             numbers<int32_t>(a, 1, u"OSDID", {1, 2, 3});
             list(a, 2, u"OSDItems", {osdItemItems(clockOsd), osdItemItems(later)});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            VideoConfigOSDInfo read = record;
            readFrom(xml, c.stored, read);
            // Compared first, because at() in the loop checks the expected ids and would not
            // notice extra entries.
            ASSERT_EQ(read.Items.size(), c.expected.size());
            for (const auto& [id, text] : c.expected) EXPECT_EQ(read.Items.at(id).OSDString.str(), std::u16string(text));
        }
    }
}

TEST(VideoConfigTest, FishEyeRegionsAndStreamMap) {
    const auto make = [] { return std::make_unique<VideoConfigFishEyeInfo>(); };
    expectStoredForms(fishEye(), fishEyeStored, make);
    // An empty stream map: empty elements in XML, nothing in binary.
    const VideoConfigFishEyeInfo fresh;
    expectForms(fresh, fishEyeItems(false, {}, {}, {}));
    EXPECT_NE(xmlOf(fresh).find("StreamId"), std::string::npos);
    // In binary the region list and both halves of the stream map are absent, leaving the five
    // plain items.
    EXPECT_EQ(binaryOf(fresh), binaryOf([](Q7Archive& a) {
                  a.write<bool>(19, false, u"Use");
                  a.write<uint32_t>(12, 0, u"MountedPosition");
                  a.write<uint16_t>(13, 0, u"RegionComposition");
                  a.write<uint16_t>(17, 0, u"Width");
                  a.write<uint16_t>(18, 0, u"Height");
              }));
    struct Case {
        const char* what;
        Fill stored;
        std::map<int32_t, int32_t> expected;
    };
    // Builds the two halves of the map from separate vectors so that a case can give them
    // different lengths.
    const auto map = [](std::vector<int32_t> ids, std::vector<int32_t> indexes) {
        return Fill([=](Q7Archive& a) {
            numbers<int32_t>(a, 15, u"StreamId", ids);
            numbers<int32_t>(a, 16, u"RegionIndex", indexes);
        });
    };
    const Case cases[] = {
        {"[4, 7] and [0, 1]", map({4, 7}, {0, 1}), {{4, 0}, {7, 1}}},
        {"a repeated stream keeps its last index", map({4, 4}, {0, 1}), {{4, 1}}},
        {"counts differ: empty", map({4, 7}, {0}), {}},
        {"one half missing: kept", [](Q7Archive& a) { numbers<int32_t>(a, 15, u"StreamId", {1}); }, {{9, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            VideoConfigFishEyeInfo read;
            // An entry that no case stores, so a map that was kept (9 to 9) can be told from one
            // that was emptied or replaced.
            read.StreamRegions = {{9, 9}};
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.StreamRegions, c.expected);
        }
    }
}

TEST(VideoConfigTest, MatRecordsStartFromNoneOnReading) {
    // A new record already holds one default Mat record, so its stored form is a list of one, not
    // an empty list.
    VideoConfigMat record;
    expectStoredForms(record, [](Q7Archive& a) { list(a, 1, u"CameraMats", {cameraMatItems(0, 0, {})}); },
                      [] { return std::make_unique<VideoConfigMat>(); });
    record.CameraMats.clear();
    expectForms(record, [](Q7Archive&) {});
    EXPECT_EQ(xmlOf(record), xmlOf([](Q7Archive&) {}));
    for (bool xml : {false, true}) {
        VideoConfigMat read;
        read.CameraMats[0].MatOn = 1;
        readFrom(xml, [](Q7Archive&) {}, read);
        // The default element is gone as well: reading starts from an empty list even when nothing
        // is stored.
        EXPECT_TRUE(read.CameraMats.empty());
        VideoConfigMat fresh;
        fresh.CameraMats[0].SensitivityDay = 5;
        fresh.CameraMats[0].StreamFrameRate = {1};
        // The stored element has MatOn alone. The 5 and the {1} set before reading must not come
        // through, so the element has to be new and not the old one filled in.
        readFrom(xml, [](Q7Archive& a) { list(a, 1, u"CameraMats", {[](Q7Archive& m) { m.write<uint8_t>(1, 1, u"MatOn"); }}); },
                 fresh);
        ASSERT_EQ(fresh.CameraMats.size(), 1u);
        EXPECT_EQ(fresh.CameraMats[0].SensitivityDay, 0u);
        EXPECT_TRUE(fresh.CameraMats[0].StreamFrameRate.empty());
    }
}

TEST(VideoConfigTest, PrivacyMasksTakeTheRecordSizesWhereTheirOwnAreMissing) {
    const auto make = [] { return std::make_unique<VideoConfigPrivacyMask>(); };
    expectStoredForms(privacy(), privacyStored, make);
    // A default item: empty mask elements in XML, neither key in binary.
    const MaskItem item;
    EXPECT_NE(xmlOf(item).find("PrivacyMaskAbsolute"), std::string::npos);
    // The mask lists at keys 1 and 3 are absent in binary, while the sizes are stored even when
    // they are 0.
    EXPECT_EQ(binaryOf(item), binaryOf([](Q7Archive& a) {
                  a.write<bool>(2, false, u"Use");
                  a.write<uint32_t>(4, 0, u"UnitCellWidth");
                  a.write<uint32_t>(5, 0, u"UnitCellHeight");
                  a.write<uint16_t>(6, 0, u"GridSizeX");
                  a.write<uint16_t>(7, 0, u"GridSizeY");
              }));
    const Fill withoutSizes = [](Q7Archive& i) { i.write<bool>(2, true, u"Use"); };
    const Fill ownWidthOnly = [](Q7Archive& i) { i.write<uint32_t>(4, 32, u"UnitCellWidth"); };
    for (bool xml : {false, true}) {
        VideoConfigPrivacyMask read;
        // The record's sizes are 16 for the cell and 22 for the grid. The three items have no
        // sizes, one size and all four sizes.
        readFrom(xml, privacyItems({withoutSizes, ownWidthOnly, maskItemItems(true, {}, {}, 8, 44)}, 16, 22), read);
        ASSERT_EQ(read.Items.size(), 3u);
        EXPECT_EQ(read.Items[0].UnitCellWidth, 16u);
        EXPECT_EQ(read.Items[0].GridSizeY, 22);
        // Taking over the record's sizes does not count as having own ones, which is what lets a
        // later reading update this item again.
        EXPECT_FALSE(read.Items[0].HasOwnSizes);
        EXPECT_EQ(read.Items[1].UnitCellWidth, 32u);
        // One stored size is enough to stop the fallback for the whole item: the width is its own
        // 32, and the grid stays 0 instead of becoming 22.
        EXPECT_EQ(read.Items[1].GridSizeX, 0);
        EXPECT_EQ(read.Items[2].GridSizeX, 44);
        // Without key 1 the items stay, and those without their own sizes take the record's.
        VideoConfigPrivacyMask again = read;
        readFrom(xml, privacyItems({}, 4, 5), again);
        // In binary an empty list writes no key, so the items are kept and the first one follows
        // the new cell size of 4. In XML the empty list is an element that is present, so the case
        // of a missing key 1 is checked for binary alone.
        if (!xml) {
            ASSERT_EQ(again.Items.size(), 3u);
            EXPECT_EQ(again.Items[0].UnitCellWidth, 4u);
            EXPECT_EQ(again.Items[1].UnitCellWidth, 32u);
        }
    }
    // Masks of the other kind in a list fail with the archive's exception.
    for (bool xml : {false, true}) {
        VideoConfigPrivacyMask read;
        // Puts a mask of the 64-bit kind into the list at key 1, which expects the other kind; the
        // last argument of maskItems selects it.
        const Fill wrongKind = privacyItems({maskItemItems(true, {maskItems(1, 2, 3, 4, true)}, {}, 8, 44)}, 16, 22);
        const int32_t code = archiveFailureCode([&] { readFrom(xml, wrongKind, read); });
        EXPECT_TRUE(code == Q7Archive::WrongType || code == Q7Archive::WrongSize) << code;
    }
}

TEST(VideoConfigTest, PtzRecordsAndTheirRules) {
    const auto make = [] { return std::make_unique<Ptz>(); };
    expectStoredForms(ptz(), ptzStored, make);
    // A default record: keys 3 to 9 and 11 to 15 in binary; empty elements for 2, 1, 10 and the
    // object lists in XML.
    const Ptz fresh;
    expectForms(fresh, ptzItems({}, {}, {}, {}, {}, {}, 0));
    for (const char* element : {"ScanArray", "TourArray", "RestoreOperationArray", "PresetItemArray",
                                "PatternItemArray", "PtzScheduleItemArray"})
        EXPECT_NE(xmlOf(fresh).find(element), std::string::npos) << element;

    for (bool xml : {false, true}) {
        Ptz read = ptz();
        // Stores 3, 3, 1 over a record holding 1, 3 and 5. The 5 disappears, so the set is
        // replaced and not added to, and the repeated 3 counts once.
        readFrom(xml, [](Q7Archive& a) { numbers<uint8_t>(a, 10, u"RestoreOperation", {3, 3, 1}); }, read);
        EXPECT_EQ(read.RestoreOperation, (std::set<uint8_t>{1, 3}));
        // Absent: no restore operations, the scans kept, the schedule unchanged and the flag false.
        Ptz absent = ptz();
        // Set beforehand, so that the false expected below must come from the reading and not from
        // the initial value. The schedule itself is kept, so its Use stays true while the flag
        // says that none was stored.
        absent.HasSchedule = true;
        readFrom(xml, [](Q7Archive& a) { a.write<uint16_t>(3, 9, u"AutoRunCommand"); }, absent);
        EXPECT_TRUE(absent.RestoreOperation.empty());
        EXPECT_EQ(absent.Scans.size(), 1u);
        EXPECT_TRUE(absent.Schedule.Use);
        EXPECT_FALSE(absent.HasSchedule);
        EXPECT_EQ(absent.AutoRunCommand, 9);
    }
}

TEST(VideoConfigTest, DamagedInputFailsWithTheArchivesException) {
    // Builds a group that contains a count at key 1 and no elements behind it. Key 1 is where the
    // count of a list is stored, so the reader sees a list that promises more than the archive
    // holds.
    const auto claims = [](uint8_t key, uint32_t count) {
        return Fill([=](Q7Archive& a) {
            a.createGroup(key);
            a.pathInto(key);
            a.write<uint32_t>(1, count);
            // Leaves the group again, so that a second call, as in the OSD case, creates its group
            // beside the first and not inside it.
            a.pathOut();
        });
    };
    const auto all = subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    struct Case {
        const char* what;
        Fill stored;
    };
    const Case cases[] = {
        {"ten million camera streams",
         [&](Q7Archive& a) { a.writeObject(7, Items(claims(1, 10000000u)), u"Streaming"); }},
        {"ten million cameras", [&](Q7Archive& a) { a.writeObject(8, Items(claims(1, 10000000u)), u"Camera"); }},
        {"OSD ids claiming more than stored",
         [&](Q7Archive& a) {
             a.writeObject(8, Items([&](Q7Archive& c) {
                               list(c, 3, u"OSDInfo", {[&](Q7Archive& o) {
                                        // Both counts are equal, so the rule that empties the map
                                        // for differing counts does not apply and the missing data
                                        // itself has to be detected.
                                        claims(1, 50000000u)(o);
                                        claims(2, 50000000u)(o);
                                    }});
                           }),
                           u"Camera");
         }},
        {"ten million scans", [&](Q7Archive& a) { a.writeObject(6, Items(claims(2, 10000000u)), u"Ptz"); }},
        {"ten million privacy masks", [&](Q7Archive& a) { a.writeObject(5, Items(claims(1, 10000000u)), u"PrivacyMask"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoConfig read;
        // With the list bound to ids 1 to 10, the damaged object in each case belongs to a
        // sub-category that is read.
        read.subCategories = &all;
        // The failure has to be the archive's own Corrupt code; running out of memory while making
        // room for ten million elements would not satisfy this check.
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(c.stored), read); }), Q7Archive::Corrupt);
    }
}

}  // namespace
}  // namespace Morv::testing
