// Picture settings kept per video channel independently of any client: a day and a night set
// for each channel. The record also remembers whether an archive it read held its video
// settings, so that the configuration set can fill them from the cameras' settings when not.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordStorage.h"
#include "Q7Setup/VAConfigLists.h"

namespace Morv {

class VideoConfigCameraInfo;

class ClientIndependentVideoConfig : public Q7Object {
public:
    // One channel's settings; the night set has no saturation. The members start as a new
    // channel's; a value missing from a stored channel reads as 255, which marks it unset.
    class ChannelConfig : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // Takes the nine day and night values of a camera's settings, which hold them in the
        // same order.
        void assignPicture(const VideoConfigCameraInfo& camera);

        uint8_t DayVideoMode = 1;
        uint8_t DaySharpenessCompensation = 2;
        uint8_t DayBrightnessCompensation = 1;
        uint8_t DaySaturationCompensation = 1;
        uint8_t DayGammaCompensation = 0;
        uint8_t NightVideoMode = 1;
        uint8_t NightSharpenessCompensation = 2;
        uint8_t NightBrightnessCompensation = 1;
        uint8_t NightGammaCompensation = 0;

        static constexpr auto fields = std::tuple{
            record::row(&ChannelConfig::DayVideoMode, 1, u"DayVideoMode").absentAs(255),
            record::row(&ChannelConfig::DaySharpenessCompensation, 2, u"DaySharpenessCompensation").absentAs(255),
            record::row(&ChannelConfig::DayBrightnessCompensation, 3, u"DayBrightnessCompensation").absentAs(255),
            record::row(&ChannelConfig::DaySaturationCompensation, 4, u"DaySaturationCompensation").absentAs(255),
            record::row(&ChannelConfig::DayGammaCompensation, 5, u"DayGammaCompensation").absentAs(255),
            record::row(&ChannelConfig::NightVideoMode, 6, u"NightVideoMode").absentAs(255),
            record::row(&ChannelConfig::NightSharpenessCompensation, 7, u"NightSharpenessCompensation").absentAs(255),
            record::row(&ChannelConfig::NightBrightnessCompensation, 8, u"NightBrightnessCompensation").absentAs(255),
            record::row(&ChannelConfig::NightGammaCompensation, 9, u"NightGammaCompensation").absentAs(255),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // In channel order.
    std::vector<ChannelConfig> ChannelConfigs;

    static constexpr auto fields = std::tuple{
        va::list<va::Empty::Listed, va::Reading::ClearedFirst>(&ClientIndependentVideoConfig::ChannelConfigs, 1,
                                                                 u"ChannelConfigs"),
    };
};

class ClientIndependentConfig : public Q7Object, public BaseConfig {
public:
    ClientIndependentConfig() : BaseConfig(1) {}

    // Only the bound sub-category entries numbered 1 are stored; without a bound list nothing.
    void archive(Q7Archive& archive) const override;
    // Also sets videoRead when the archive's group holds key 1, whatever the bound list.
    void unarchive(Q7Archive& archive) override;

    ClientIndependentVideoConfig Video;
    // Whether an archive this record read held the video settings; never stored.
    bool videoRead = false;

    static const std::array<setup::SubRecord<ClientIndependentConfig>, 1> subRecords;
};

}  // namespace Morv
