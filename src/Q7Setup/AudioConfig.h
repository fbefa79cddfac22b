// The audio category of a configuration set: the codec, the audio inputs and outputs, and the
// audio guide, which is stored only when the bound sub-category list names it.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class AudioConfig : public Q7Object, public BaseConfig {
public:
    // One audio input. A stored input without a noise filter reads as 255, and one without
    // detection types has none.
    class AudioIn : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        uint8_t Enable = 0;
        uint32_t Device = 0;
        uint32_t Volume = 0;
        uint8_t GainControl = 0;
        uint8_t NoiseFilter = 0;
        std::vector<uint8_t> AutoDetectTypes;

        static constexpr auto fields = std::tuple{
            record::field(&AudioIn::Enable, 1, u"Enable"),
            record::field(&AudioIn::Device, 2, u"Device"),
            record::field(&AudioIn::Volume, 3, u"Volume"),
            record::field(&AudioIn::GainControl, 5, u"GainControl"),
            record::row(&AudioIn::NoiseFilter, 6, u"NoiseFilter").absentAs(255),
            record::row(&AudioIn::AutoDetectTypes, 7, u"AutoDetectTypes").whenNotEmpty(),
        };
    };

    // One audio output; 255 names no device.
    class AudioOut : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        uint8_t Enable = 0;
        uint32_t Volume = 0;
        uint8_t AlarmDevice = 255;
        uint8_t LiveDevice = 255;

        static constexpr auto fields = std::tuple{
            record::field(&AudioOut::Enable, 1, u"Enable"),
            record::field(&AudioOut::Volume, 2, u"Volume"),
            record::field(&AudioOut::AlarmDevice, 3, u"AlarmDevice"),
            record::field(&AudioOut::LiveDevice, 4, u"LiveDevice"),
        };
    };

    // The guide types are an unnamed array, ascending, stored only when there are any; reading
    // replaces them with what is stored, none when nothing is.
    class AudioGuide : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        std::set<uint8_t> Types;

        static constexpr auto fields = std::tuple{
            record::field(&AudioGuide::Use, 1, u"Use"),
            record::row(&AudioGuide::Types, 2, u"").whenNotEmpty(),
        };
    };

    AudioConfig() : BaseConfig(2) {}

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t AudioCodec = 0;
    std::vector<AudioIn> AudioInList;
    std::vector<AudioOut> AudioOutList;
    AudioGuide Guide;

    static constexpr auto fields = std::tuple{
        record::field(&AudioConfig::AudioCodec, 1, u"AudioCodec"),
        setup::list(&AudioConfig::AudioInList, 2, u"AudioIn"),
        setup::list(&AudioConfig::AudioOutList, 3, u"AudioOut"),
    };
    // The guide, once for every entry 4 of the bound list.
    static const std::array<setup::SubRecord<AudioConfig>, 1> subRecords;
};

}  // namespace Morv
