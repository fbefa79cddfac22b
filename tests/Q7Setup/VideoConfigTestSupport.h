// The video records' stored forms laid out item by item from their tables, and records set up
// with the same values.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/VideoConfig.h"

namespace Morv::testing {

using CameraStream = VideoConfigCameraStream;
using StreamConfig = VideoConfigCameraStream::StreamConfig;

// ---- Masks ----

// A 32-bit rectangle mask (type 0) or a 64-bit one (type 1): the mask's type and name, then the
// rectangle.
inline Fill maskItems(int64_t left, int64_t top, uint64_t width, uint64_t height, bool wide = false,
                      const char16_t* name = u"") {
    // The lambda copies its arguments, so it can run after this call has returned. For `name` only
    // the pointer is copied, so the text must outlive the Fill, as a string literal does.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(200, wide ? 1 : 0, u"Type");
        writeText(a, 5, name, u"Name");
        // Both forms use keys 1 to 4 and the same names. Only the stored types differ: Left and
        // Top are signed in the 64-bit form and unsigned in the 32-bit one.
        if (wide) {
            a.write<int64_t>(1, left, u"Left");
            a.write<int64_t>(2, top, u"Top");
            a.write<uint64_t>(3, width, u"Width");
            a.write<uint64_t>(4, height, u"Height");
        } else {
            // The casts keep the low 32 bits, so a left of -1 would be stored as 4294967295.
            // Coordinates that need a sign or more than 32 bits need `wide`.
            a.write<uint32_t>(1, static_cast<uint32_t>(left), u"Left");
            a.write<uint32_t>(2, static_cast<uint32_t>(top), u"Top");
            a.write<uint32_t>(3, static_cast<uint32_t>(width), u"Width");
            a.write<uint32_t>(4, static_cast<uint32_t>(height), u"Height");
        }
    };
}

// Sets just the four rectangle values and leaves the rest of the mask as its default construction
// made it. The counterpart in items is maskItems with `wide` false.
inline Q7RectangleMask maskOf(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    Q7RectangleMask mask;
    mask.Left = left;
    mask.Top = top;
    mask.Width = width;
    mask.Height = height;
    return mask;
}

// ---- Streams ----

struct Stream {
    // Streams are initialised by position, so reordering these members would silently change what
    // the constants below mean.
    bool use, record;
    uint8_t compression, resolution, quality, bitrate, frameRate;
    uint16_t width, height;
    uint32_t kbps;
};

// The numbers within each stream are all different, and the two streams share no value except
// `use`. A swapped field or a swapped stream therefore shows up as a mismatch.
inline const Stream mainStream{true, true, 1, 9, 3, 2, 30, 1920, 1080, 6000};
inline const Stream subStream{true, false, 2, 4, 5, 1, 15, 640, 360, 512};

inline StreamConfig streamOf(const Stream& s) {
    StreamConfig stream(s.use, s.record, s.compression, s.resolution, s.quality, s.bitrate, s.frameRate, s.width,
                        s.height);
    // The bit rate is not among the nine constructor arguments, so it has to be set separately.
    stream.QualityKBps = s.kbps;
    return stream;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs instead of stopping
// at the first.
inline void expectStream(const StreamConfig& stream, const Stream& s) {
    EXPECT_EQ(stream.Use, s.use);
    EXPECT_EQ(stream.IsRecordStream, s.record);
    EXPECT_EQ(stream.Compression, s.compression);
    EXPECT_EQ(stream.Resolution, s.resolution);
    EXPECT_EQ(stream.Quality, s.quality);
    EXPECT_EQ(stream.Bitrate, s.bitrate);
    EXPECT_EQ(stream.FrameRate, s.frameRate);
    // Stream holds no separate real frame rate; the expected value is the whole one as a float, 30
    // giving 30.0f. streamOf does not assign this field either, so a record built there passes
    // only if StreamConfig derives it itself.
    EXPECT_EQ(stream.FrameRateReal, static_cast<float>(s.frameRate));
    EXPECT_EQ(stream.Width, s.width);
    EXPECT_EQ(stream.Height, s.height);
    EXPECT_EQ(stream.QualityKBps, s.kbps);
}

// The multi-view part with everything at zero, including a nested 32-bit mask with an empty name
// under key 1. streamItems embeds it under key 13.
inline Fill multiViewItems() {
    return [](Q7Archive& a) {
        a.writeObject(1, Items(maskItems(0, 0, 0, 0)), u"Area");
        a.write<int16_t>(2, 0, u"DigitalPtzEncScale");
        a.write<int16_t>(3, 0, u"DigitalPtzOffsetX");
        a.write<int16_t>(4, 0, u"DigitalPtzOffsetY");
    };
}

// Keys 1 to 7, 18, 13, 9 to 12, 14, 15, 17, 16.
inline Fill streamItems(const Stream& s) {
    // Captures the stream by value, because the Fill runs later, when the referenced argument may
    // be gone.
    return [s](Q7Archive& a) {
        a.write<bool>(1, s.use, u"Use");
        a.write<bool>(2, s.record, u"IsRecordStream");
        a.write<uint8_t>(3, s.compression, u"Compression");
        a.write<uint8_t>(4, s.resolution, u"Resolution");
        a.write<uint8_t>(5, s.quality, u"Quality");
        a.write<uint8_t>(6, s.bitrate, u"Bitrate");
        a.write<uint8_t>(7, s.frameRate, u"FrameRate");
        a.write<float>(18, static_cast<float>(s.frameRate), u"FrameRateReal");
        a.writeObject(13, Items(multiViewItems()), u"MultiViewInfo");
        a.write<uint16_t>(9, s.width, u"Width");
        a.write<uint16_t>(10, s.height, u"Height");
        // Items with no counterpart in Stream are written as zero here and below, so the layout
        // matches only records that hold zero in them.
        a.write<uint8_t>(11, 0, u"QualityType");
        a.write<uint32_t>(12, s.kbps, u"QualityKBps");
        a.write<uint16_t>(14, 0, u"GopSize");
        a.write<uint16_t>(15, 0, u"GopDuration");
        a.write<uint16_t>(17, 0, u"XopDuration");
        a.write<uint8_t>(16, 0, u"IntelligentCodec");
    };
}

// The five settings of one stream of the older form, from firstKey on.
inline void legacyStreamItems(Q7Archive& a, uint8_t firstKey, const std::u16string& prefix, const Stream& s) {
    // The two arrays run in parallel: values[i] is stored under names[i], so they must be
    // reordered together.
    const uint8_t values[] = {s.compression, s.resolution, s.quality, s.bitrate, s.frameRate};
    const char16_t* names[] = {u"StreamCompression", u"StreamResolution", u"StreamQuality", u"StreamBitrateControl",
                               u"StreamFrameRate"};
    // A firstKey of 2 gives keys 2 to 6, and 7 gives 7 to 11. With the prefix "Primary" the first
    // name becomes "PrimaryStreamCompression". The sum is cast back because adding two uint8_t
    // values yields an int.
    for (uint8_t i = 0; i < 5; ++i) a.write<uint8_t>(static_cast<uint8_t>(firstKey + i), values[i], prefix + names[i]);
}

inline Fill legacyItems(uint8_t type, const Stream& first, const Stream& second) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, type, u"StreamType");
        legacyStreamItems(a, 2, u"Primary", first);
        legacyStreamItems(a, 7, u"Secondary", second);
    };
}

struct Limits {
    uint32_t cellWidth, cellHeight, performance, performanceEx;
    uint8_t maxFrameRate;
};

// The list, items 13 to 17, then the older form with the first two streams and the stream
// type given (none below 0).
inline Fill cameraStreamItems(const std::vector<Stream>& streams, const Limits& l, int legacyType) {
    // Copies the streams and limits, so the returned Fill does not depend on the caller's objects.
    return [=](Q7Archive& a) {
        std::vector<Fill> elements;
        for (const Stream& s : streams) elements.push_back(streamItems(s));
        list(a, 12, u"CameraStreamConfig", elements);
        a.write<uint32_t>(13, l.cellWidth, u"MultiViewCellWidth");
        a.write<uint32_t>(14, l.cellHeight, u"MultiViewCellHeight");
        a.write<uint32_t>(15, l.performance, u"MaxEncodePerformance");
        a.write<uint32_t>(16, l.performanceEx, u"MaxEncodePerformanceEx");
        a.write<uint8_t>(17, l.maxFrameRate, u"MaxFrameRate");
        // Calling the Fill directly on `a` puts keys 1 to 11 at the same level as items 12 to 17,
        // not in a nested object. `streams` must hold at least two entries unless legacyType is
        // negative; a legacyType of 0 still writes the older form.
        if (legacyType >= 0) legacyItems(static_cast<uint8_t>(legacyType), streams[0], streams[1])(a);
    };
}

// Each Fill in `cameras` lays out one list element. The total is written as given and is not
// summed from the cameras, so the caller must supply the matching figure.
inline Fill streamingItems(const std::vector<Fill>& cameras, uint32_t total) {
    return [=](Q7Archive& a) {
        list(a, 1, u"CameraStream", cameras);
        a.write<uint32_t>(2, total, u"MaxEncodePerformanceTotal");
    };
}

// ---- Camera image settings ----

// The camera image record's table: key, name, stored type, default. 'A' and 'F' are the two
// arrays (uint8 and float32).
struct InfoRow {
    uint8_t key;
    const char16_t* name;
    char type;
    // A double holds each of the integer types used here exactly, so one column serves them all.
    // It is ignored for the two arrays.
    double defaultValue;
};

inline const std::vector<InfoRow>& infoRows() {
    // Row order is the order of writing, not key order: 69 follows 1 and 38 follows 8. Keys must
    // stay unique, since overrides and omissions are looked up by key.
    static const std::vector<InfoRow> rows{
        {1, u"Mirroring", 'B', 0}, {69, u"VoutMirroring", 'B', 0}, {2, u"VideoStyle", 'B', 0},
        {3, u"BlackLevel", 'i', 0}, {4, u"Blc", 'B', 0}, {5, u"Sharpness", 'I', 0}, {6, u"NoiseFilter", 'I', 0},
        {7, u"_3DNR", 'B', 0}, {8, u"IrCutFilter", 'B', 0}, {38, u"DayNightSchedule", 'A', 0},
        {9, u"BlackAndWhiteMode", 'B', 0}, {10, u"WhiteBalanceMode", 'B', 0}, {11, u"WhiteBalanceRedGain", 'f', 0},
        {12, u"WhiteBalanceBlueGain", 'f', 0}, {13, u"AeTargetGain", 'i', 0}, {14, u"LocalExposure", 'B', 0},
        {15, u"AntiFlicker", 'B', 0}, {16, u"SlowShutter", 'B', 0}, {17, u"ShutterSpeed", 'B', 0},
        {18, u"LowerShutterSpeed", 'I', 0}, {19, u"UpperShutterSpeed", 'I', 0}, {20, u"IrisType", 'B', 0},
        {21, u"FocusMode", 'B', 0}, {22, u"SmartIr", 'B', 0}, {23, u"VideoOutput", 'B', 0},
        {24, u"IdentificationMode", 'B', 0}, {25, u"GammaCorrection", 'f', 0}, {26, u"_2DNR", 'i', 0},
        {27, u"WDR", 'i', 0}, {28, u"ImageStabilizer", 'i', 0}, {29, u"Defog", 'i', 0},
        {30, u"ColorTemperature", 'i', 0}, {31, u"ShutterSpeedType", 'i', 0}, {32, u"PivotType", 'B', 0},
        {35, u"OpticalZoom", 'I', 0}, {36, u"IrisProduct", 'I', 0}, {41, u"IrisPosition", 'I', 0},
        {49, u"AutoIrisPositions", 'F', 0}, {39, u"WhiteLEDDwellTime", 'H', 0}, {40, u"WhiteLEDOnOff", 'B', 0},
        {43, u"RefocusMode", 'B', 0}, {44, u"DayNightSwitchLevel", 'b', 4}, {45, u"NightDaySwitchLevel", 'b', 5},
        {46, u"SensorFrameRate", 'B', 0}, {47, u"LowerGainLimit", 'i', 0}, {48, u"UpperGainLimit", 'i', 0},
        {50, u"AutoAdjust", 'B', 0}, {51, u"SensorMode", 'B', 0}, {52, u"SmartIrPlusMode", 'B', 0},
        {53, u"SmartIrPlusAutoSensitivity", 'B', 2}, {54, u"DayVideoMode", 'B', 1},
        {55, u"DaySharpenessCompensation", 'B', 2}, {56, u"DayBrightnessCompensation", 'B', 1},
        {57, u"DaySaturationCompensation", 'B', 1}, {58, u"DayGammaCompensation", 'B', 0},
        {59, u"NightVideoMode", 'B', 1}, {60, u"NightSharpenessCompensation", 'B', 2},
        {61, u"NightBrightnessCompensation", 'B', 1}, {62, u"NightGammaCompensation", 'B', 0},
        {63, u"DnSwitchAlgorithm", 'B', 255}, {64, u"IrisControlLevel", 'H', 65535},
        {65, u"FastFocusSearch", 'b', -1}, {66, u"ExternalIrLed", 'B', 255}, {67, u"WDRLevel", 'h', 2},
    };
    return rows;
}

// The camera image items in table order: the defaults, values by key where given, and the two
// arrays as given; keys listed in `left` are not written.
inline Fill cameraInfoItems(const std::map<uint8_t, double>& values = {}, const std::vector<uint8_t>& schedule = {},
                            const std::vector<float>& iris = {}, const std::vector<uint8_t>& left = {}) {
    return [=](Q7Archive& a) {
        for (const InfoRow& row : infoRows()) {
            // Checked before the override lookup, so a key in both `left` and `values` is not
            // written.
            if (std::find(left.begin(), left.end(), row.key) != left.end()) continue;
            const auto found = values.find(row.key);
            // Presence in the map decides, not the value, so an explicit 0 replaces a nonzero
            // default. Key 44 is written as 4 unless `values` holds an entry for it. Entries whose
            // key is not in the table have no effect.
            const double v = found == values.end() ? row.defaultValue : found->second;
            // A row with a type letter not handled here would be skipped silently, so a new letter
            // needs its own case. Values must fit the stored type, because converting an
            // out-of-range double to an integer is undefined.
            switch (row.type) {
                case 'B': a.write<uint8_t>(row.key, static_cast<uint8_t>(v), row.name); break;
                case 'b': a.write<int8_t>(row.key, static_cast<int8_t>(v), row.name); break;
                case 'h': a.write<int16_t>(row.key, static_cast<int16_t>(v), row.name); break;
                case 'H': a.write<uint16_t>(row.key, static_cast<uint16_t>(v), row.name); break;
                case 'i': a.write<int32_t>(row.key, static_cast<int32_t>(v), row.name); break;
                case 'I': a.write<uint32_t>(row.key, static_cast<uint32_t>(v), row.name); break;
                case 'f': a.write<float>(row.key, static_cast<float>(v), row.name); break;
                // The arrays come from their own parameters, so an entry in `values` for key 38 or
                // 49 changes nothing. `left` still omits them.
                case 'A': numbers<uint8_t>(a, row.key, row.name, schedule); break;
                case 'F': numbers<float>(a, row.key, row.name, iris); break;
            }
        }
    };
}

}  // namespace Morv::testing
