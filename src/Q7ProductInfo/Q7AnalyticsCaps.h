// What a device offers for video analytics and for streaming to mobile clients.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "Q7ProductInfo/Q7CodecCaps.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

class VAAnalyzeCaps : public Q7Object {
public:
    // A video source as a frame size and a frame rate.
    class VideoSourceSpec : public Q7Object {
    public:
        VideoSourceSpec() = default;
        VideoSourceSpec(const EncodingPerformanceCaps::ResolutionInfo& resolution, uint8_t ips)
            : resolution(resolution), ips(ips) {}
        Q7_CAPS_OPERATIONS(VideoSourceSpec)

        // A source the analytics can use: width, height and frame rate all set.
        bool isValid() const { return resolution.width != 0 && resolution.height != 0 && ips != 0; }

        EncodingPerformanceCaps::ResolutionInfo resolution;
        // Images per second.
        uint8_t ips = 0;

        using C = VideoSourceSpec;
        static constexpr auto fields = std::tuple{
            record::row(&C::resolution, 1, u"resolution").keepWhenAbsent(),
            record::row(&C::ips, 2, u"ips").keepWhenAbsent(),
        };
    };

    VAAnalyzeCaps() = default;
    Q7_CAPS_OPERATIONS(VAAnalyzeCaps)

    uint8_t deviceCount = 0;
    std::set<uint16_t> analyzeTypes;
    uint8_t cameraShareVersion = 0;
    uint8_t vaEngineType = 0;
    VideoSourceSpec minimumVideoSourceSpec;
    VideoSourceSpec maximumVideoSourceSpec;
    uint8_t vaRecognitionInfoVersion = 0;

    using C = VAAnalyzeCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::deviceCount, 1, u"deviceCount").keepWhenAbsent(),
        record::row(&C::analyzeTypes, 2, u"analyzeTypes").whenNotEmpty(),
        record::row(&C::cameraShareVersion, 3, u"cameraShareVersion"),
        record::row(&C::vaEngineType, 4, u"vaEngineType"),
        record::row(&C::minimumVideoSourceSpec, 5, u"minimumVideoSourceSpec"),
        record::row(&C::maximumVideoSourceSpec, 6, u"maximumVideoSourceSpec"),
        record::row(&C::vaRecognitionInfoVersion, 7, u"vaRecognitionInfoVersion"),
    };
};

class MobileStreamingCaps : public Q7Object {
public:
    MobileStreamingCaps() = default;
    Q7_CAPS_OPERATIONS(MobileStreamingCaps)

    // In stored order; a frame size may occur more than once.
    std::vector<EncodingPerformanceCaps::ResolutionInfo> resolutions;

    using C = MobileStreamingCaps;
    static constexpr auto fields = std::tuple{
        record::objects(&C::resolutions, 1, u"resolutions").whenNotEmpty(),
    };
};

}  // namespace Morv::Q7ProductInfoCaps
