// Which video and audio codecs a device offers and what its encoder can do: frame sizes,
// multi-view, quality and the encoding-performance compatibility.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

// The fields table drives the forms and operator==, so a member added here without a row is
// neither archived, streamed nor compared.
class EncodingPerformanceCaps : public Q7Object {
public:
    // A frame size in pixels, ordered by width, then height.
    class ResolutionInfo : public Q7Object {
    public:
        ResolutionInfo() = default;
        ResolutionInfo(uint32_t width, uint32_t height) : width(width), height(height) {}
        Q7_CAPS_OPERATIONS(ResolutionInfo)
        bool operator<(const ResolutionInfo& other) const {
            // Height decides only between equal widths: 1280x1024 comes before 1920x1080 although
            // it is not as wide but nearly as tall. Sizes equal in both are one entry of a set.
            return width != other.width ? width < other.width : height < other.height;
        }

        uint32_t width = 0;
        uint32_t height = 0;

        // Two uint32_t rows of 4 bytes each, 4 + 4 = 8. A change to the table has to be matched
        // here.
        static constexpr uint32_t streamSize = 8;
        using C = ResolutionInfo;
        static constexpr auto fields = std::tuple{
            record::row(&C::width, 1, u"width"),
            record::row(&C::height, 2, u"height"),
        };
    };

    // Holds both sizes by value, so a copy shares nothing with its source and a new record has 0x0
    // for each. Nothing here checks that the minimum is below the maximum.
    class MultiViewInfo : public Q7Object {
    public:
        MultiViewInfo() = default;
        Q7_CAPS_OPERATIONS(MultiViewInfo)

        uint8_t multiViewType = 0;
        ResolutionInfo minResolution;
        ResolutionInfo maxResolution;

        using C = MultiViewInfo;
        static constexpr auto fields = std::tuple{
            record::row(&C::multiViewType, 1, u"multiViewType"),
            record::row(&C::minResolution, 2, u"minResolution"),
            record::row(&C::maxResolution, 3, u"maxResolution"),
        };
    };

    EncodingPerformanceCaps() = default;
    Q7_CAPS_OPERATIONS(EncodingPerformanceCaps)

    uint8_t encoding = 0;
    uint8_t resolution = 0;
    uint8_t quality = 0;
    uint8_t bitrate = 0;
    // Images per second.
    uint8_t ips = 0;
    uint8_t performance = 0;
    // The last element is the largest size, which resolutionModesFromSizes relies on.
    std::set<ResolutionInfo> resolutionInfo;
    MultiViewInfo multiViewInfo;
    uint8_t qualityType = 0;
    // Holds the type applied last. q7ApplyCompatibleType overwrites it, while the two sets below
    // also keep the codes of types applied earlier.
    uint8_t compatibleType = 0;
    // The stream counts these with one byte: at most 255 of each are streamed.
    std::set<uint8_t> compatibleFrom;
    // A set of uint8_t can hold 256 different codes, one more than a byte can count, so only a set
    // with all the values 0 to 255 goes over the limit.
    std::set<uint8_t> compatibleTo;
    // Only unarchive falls back to the largest frame size; reading from a stream derives nothing.
    std::set<ResolutionInfo> resolutionModes;
    uint8_t supportSensorFrameRate = 0;

    using C = EncodingPerformanceCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::encoding, 1, u"encoding"),
        record::row(&C::resolution, 2, u"resolution"),
        record::row(&C::quality, 3, u"quality"),
        record::row(&C::bitrate, 4, u"bitrate"),
        record::row(&C::ips, 5, u"ips"),
        record::row(&C::performance, 6, u"performance"),
        record::objects(&C::resolutionInfo, 7, u"resolutionInfo").whenNotEmpty(),
        record::row(&C::multiViewInfo, 8, u"multiViewInfo"),
        record::row(&C::qualityType, 9, u"qualityType"),
        record::row(&C::compatibleType, 10, u"compatibleType"),
        record::countByte(record::row(&C::compatibleFrom, 11, u"compatibleFrom").whenNotEmpty()),
        record::countByte(record::row(&C::compatibleTo, 12, u"compatibleTo").whenNotEmpty()),
        record::objects(&C::resolutionModes, 13, u"resolutionModes").whenNotEmpty(),
        record::row(&C::supportSensorFrameRate, 14, u"supportSensorFrameRate"),
    };

private:
    // Records stored before the resolution modes existed had one mode: the largest frame size.
    void resolutionModesFromSizes(bool modesStored);
};

class AudioCodecInfo : public Q7Object {
public:
    // One codec; ids 0 to 255.
    class Codec : public Q7Object {
    public:
        // The default argument makes this the default constructor too, and explicit keeps a bare
        // integer from becoming a codec unnoticed.
        explicit Codec(int32_t codec = 0) : codec(codec) {}
        Q7_CAPS_OPERATIONS(Codec)
        bool operator<(const Codec& other) const { return codec < other.codec; }

        int32_t codec = 0;

        static constexpr uint32_t streamSize = 1;
        using C = Codec;
        // The member is an int32_t but its row is typed uint8_t, which is why ids end at 255 and
        // streamSize is 1.
        static constexpr auto fields = std::tuple{
            record::row<uint8_t>(&C::codec, 1, u"codec"),
        };
    };

    AudioCodecInfo() = default;
    Q7_CAPS_OPERATIONS(AudioCodecInfo)

    // One entry per id.
    std::set<Codec> codecs;

    using C = AudioCodecInfo;
    static constexpr auto fields = std::tuple{
        record::objects(&C::codecs, 1, u"codecs"),
    };
};

class VideoCodecInfo : public Q7Object {
public:
    // One codec and whether its streams carry a VOL header; ids 0 to 255, ordered by id alone.
    class Codec : public Q7Object {
    public:
        explicit Codec(int32_t codec = 0, bool volHeader = false) : codec(codec), volHeader(volHeader) {}
        Q7_CAPS_OPERATIONS(Codec)
        bool operator<(const Codec& other) const { return codec < other.codec; }

        int32_t codec = 0;
        // Not part of the order but part of equality. Inserting id 5 with the flag after id 5
        // without it leaves the first entry unchanged; to change the flag, erase the entry and
        // insert it again.
        bool volHeader = false;

        // One byte for the id and one for the flag.
        static constexpr uint32_t streamSize = 2;
        using C = Codec;
        // The rows are numbered 1 and 3; the numbers need not be consecutive, so do not close the
        // gap.
        static constexpr auto fields = std::tuple{
            record::row<uint8_t>(&C::codec, 1, u"codec"),
            record::row(&C::volHeader, 3, u"volHeader"),
        };
    };

    VideoCodecInfo() = default;
    Q7_CAPS_OPERATIONS(VideoCodecInfo)

    // One entry per id.
    std::set<Codec> codecs;

    using C = VideoCodecInfo;
    static constexpr auto fields = std::tuple{
        record::objects(&C::codecs, 1, u"codecs"),
    };
};

}  // namespace Morv::Q7ProductInfoCaps
