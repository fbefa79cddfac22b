// The stream settings of a device's cameras: per camera a list of streams with its limits,
// and the older form of a camera's streams, two fixed streams (primary and secondary) under
// keys of their own, written beside the list and read where the list is absent.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Mask.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// The multi-view area of a stream.
class VideoConfigMultiViewInfo : public setup::TableRecord<VideoConfigMultiViewInfo> {
public:
    Q7RectangleMask Area;
    int16_t DigitalPtzEncScale = 0;
    int16_t DigitalPtzOffsetX = 0;
    int16_t DigitalPtzOffsetY = 0;

    static constexpr auto fields = std::tuple{
        record::field(&VideoConfigMultiViewInfo::Area, 1, u"Area"),
        record::field(&VideoConfigMultiViewInfo::DigitalPtzEncScale, 2, u"DigitalPtzEncScale"),
        record::field(&VideoConfigMultiViewInfo::DigitalPtzOffsetX, 3, u"DigitalPtzOffsetX"),
        record::field(&VideoConfigMultiViewInfo::DigitalPtzOffsetY, 4, u"DigitalPtzOffsetY"),
    };
};

class VideoConfigCameraStream : public Q7Object {
public:
    // One stream. A stored stream without its exact frame rate takes the whole frame rate.
    class StreamConfig : public Q7Object {
    public:
        StreamConfig() = default;
        StreamConfig(bool use, bool isRecordStream, uint8_t compression, uint8_t resolution, uint8_t quality,
                     uint8_t bitrate, uint8_t frameRate, uint16_t width, uint16_t height);

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        bool IsRecordStream = false;
        uint8_t Compression = 0;
        uint8_t Resolution = 0;
        uint8_t Quality = 0;
        uint8_t Bitrate = 0;
        uint8_t FrameRate = 0;
        float FrameRateReal = 0.0f;
        VideoConfigMultiViewInfo MultiViewInfo;
        uint16_t Width = 0;
        uint16_t Height = 0;
        uint8_t QualityType = 0;
        uint32_t QualityKBps = 0;
        uint16_t GopSize = 0;
        uint16_t GopDuration = 0;
        uint16_t XopDuration = 0;
        uint8_t IntelligentCodec = 0;

        // Read last, after the frame rate it falls back on.
        static constexpr auto frameRateReal = record::field(&StreamConfig::FrameRateReal, 18, u"FrameRateReal");
        // In the written order.
        static constexpr auto fields = std::tuple{
            record::field(&StreamConfig::Use, 1, u"Use"),
            record::field(&StreamConfig::IsRecordStream, 2, u"IsRecordStream"),
            record::field(&StreamConfig::Compression, 3, u"Compression"),
            record::field(&StreamConfig::Resolution, 4, u"Resolution"),
            record::field(&StreamConfig::Quality, 5, u"Quality"),
            record::field(&StreamConfig::Bitrate, 6, u"Bitrate"),
            record::field(&StreamConfig::FrameRate, 7, u"FrameRate"),
            frameRateReal,
            record::field(&StreamConfig::MultiViewInfo, 13, u"MultiViewInfo"),
            record::field(&StreamConfig::Width, 9, u"Width"),
            record::field(&StreamConfig::Height, 10, u"Height"),
            record::field(&StreamConfig::QualityType, 11, u"QualityType"),
            record::field(&StreamConfig::QualityKBps, 12, u"QualityKBps"),
            record::field(&StreamConfig::GopSize, 14, u"GopSize"),
            record::field(&StreamConfig::GopDuration, 15, u"GopDuration"),
            record::field(&StreamConfig::XopDuration, 17, u"XopDuration"),
            record::field(&StreamConfig::IntelligentCodec, 16, u"IntelligentCodec"),
        };
    };

    // One item of the older form: its key, its name, and the stream setting it holds.
    struct LegacyItem {
        uint8_t key;
        const char16_t* name;
        uint8_t StreamConfig::*member;
    };
    // What the older form's stream type says.
    enum StreamType : uint8_t {
        BothUsedSecondRecords = 0,
        BothUsedFirstRecords = 1,
        FirstUsedAndRecords = 2,
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    // The older form: the stream type and the first two streams' settings, written only when
    // there are two streams.
    virtual void archiveLegacy(Q7Archive& archive) const;
    // Replaces the streams with the two of the older form.
    virtual void unarchiveLegacy(Q7Archive& archive);

    std::vector<StreamConfig> CameraStreamConfig;
    uint32_t MultiViewCellWidth = 0;
    uint32_t MultiViewCellHeight = 0;
    uint32_t MaxEncodePerformance = 0;
    uint32_t MaxEncodePerformanceEx = 0;
    uint8_t MaxFrameRate = 30;

    static constexpr auto streams = setup::list(&VideoConfigCameraStream::CameraStreamConfig, 12, u"CameraStreamConfig");
    static constexpr auto fields = std::tuple{
        streams,
        record::field(&VideoConfigCameraStream::MultiViewCellWidth, 13, u"MultiViewCellWidth"),
        record::field(&VideoConfigCameraStream::MultiViewCellHeight, 14, u"MultiViewCellHeight"),
        record::field(&VideoConfigCameraStream::MaxEncodePerformance, 15, u"MaxEncodePerformance"),
        record::field(&VideoConfigCameraStream::MaxEncodePerformanceEx, 16, u"MaxEncodePerformanceEx"),
        record::field(&VideoConfigCameraStream::MaxFrameRate, 17, u"MaxFrameRate"),
    };

    static constexpr uint8_t streamTypeKey = 1;
    static constexpr const char16_t* streamTypeName = u"StreamType";
    static constexpr std::array<LegacyItem, 5> primaryItems{{
        {2, u"PrimaryStreamCompression", &StreamConfig::Compression},
        {3, u"PrimaryStreamResolution", &StreamConfig::Resolution},
        {4, u"PrimaryStreamQuality", &StreamConfig::Quality},
        {5, u"PrimaryStreamBitrateControl", &StreamConfig::Bitrate},
        {6, u"PrimaryStreamFrameRate", &StreamConfig::FrameRate},
    }};
    static constexpr std::array<LegacyItem, 5> secondaryItems{{
        {7, u"SecondaryStreamCompression", &StreamConfig::Compression},
        {8, u"SecondaryStreamResolution", &StreamConfig::Resolution},
        {9, u"SecondaryStreamQuality", &StreamConfig::Quality},
        {10, u"SecondaryStreamBitrateControl", &StreamConfig::Bitrate},
        {11, u"SecondaryStreamFrameRate", &StreamConfig::FrameRate},
    }};
};

// The streams of every camera, live or for the recorder.
class VideoConfigStreaming : public setup::TableRecord<VideoConfigStreaming> {
public:
    std::vector<VideoConfigCameraStream> CameraStream = std::vector<VideoConfigCameraStream>(1);
    uint32_t MaxEncodePerformanceTotal = 0;

    static constexpr auto fields = std::tuple{
        setup::list(&VideoConfigStreaming::CameraStream, 1, u"CameraStream"),
        record::row(&VideoConfigStreaming::MaxEncodePerformanceTotal, 2, u"MaxEncodePerformanceTotal"),
    };
};

}  // namespace Morv
