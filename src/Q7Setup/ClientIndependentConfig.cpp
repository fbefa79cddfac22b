/*
 * Stores and reads the per-channel picture settings as one selective sub-record, and can fill a
 * channel from a camera's video settings. Reading also notes whether the video item was there, so
 * that a record holding stored values can be told from one still at its defaults.
 */
#include "Q7Setup/ClientIndependentConfig.h"

#include "Q7Setup/VideoConfig.h"

namespace Morv {

namespace {

using Channel = ClientIndependentVideoConfig::ChannelConfig;

// Both members have the same type, so a row that pairs the wrong two still compiles; check the
// pairing by hand.
struct PictureValue {
    uint8_t VideoConfigCameraInfo::*camera;
    uint8_t Channel::*channel;
};

// The camera's items 54 to 62 and the channel's items 1 to 9.
constexpr PictureValue pictureValues[] = {
    {&VideoConfigCameraInfo::DayVideoMode, &Channel::DayVideoMode},
    {&VideoConfigCameraInfo::DaySharpenessCompensation, &Channel::DaySharpenessCompensation},
    {&VideoConfigCameraInfo::DayBrightnessCompensation, &Channel::DayBrightnessCompensation},
    {&VideoConfigCameraInfo::DaySaturationCompensation, &Channel::DaySaturationCompensation},
    {&VideoConfigCameraInfo::DayGammaCompensation, &Channel::DayGammaCompensation},
    {&VideoConfigCameraInfo::NightVideoMode, &Channel::NightVideoMode},
    {&VideoConfigCameraInfo::NightSharpenessCompensation, &Channel::NightSharpenessCompensation},
    {&VideoConfigCameraInfo::NightBrightnessCompensation, &Channel::NightBrightnessCompensation},
    {&VideoConfigCameraInfo::NightGammaCompensation, &Channel::NightGammaCompensation},
};

}  // namespace

void Channel::archive(Q7Archive& archive) const { setup::archiveTable(archive, *this); }
void Channel::unarchive(Q7Archive& archive) { setup::unarchiveTable(archive, *this); }

// Copies row by row, so the first row takes camera item 54 into channel item 1 and the ninth takes
// item 62 into item 9. Channel members without a row keep their values.
void Channel::assignPicture(const VideoConfigCameraInfo& camera) {
    for (const PictureValue& value : pictureValues) this->*value.channel = camera.*value.camera;
}

void ClientIndependentVideoConfig::archive(Q7Archive& archive) const { setup::archiveTable(archive, *this); }
void ClientIndependentVideoConfig::unarchive(Q7Archive& archive) { setup::unarchiveTable(archive, *this); }

const std::array<setup::SubRecord<ClientIndependentConfig>, 1> ClientIndependentConfig::subRecords{{
    {1, u"Video", [](ClientIndependentConfig& r) -> Q7Object& { return r.Video; }},
}};

void ClientIndependentConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<ClientIndependentConfig>(archive, *this, subRecords);
}

// The presence test asks the archive for key 1, the id Video has in the sub-record table, and does
// not consult the bound list. Changing that id means changing both places.
void ClientIndependentConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<ClientIndependentConfig>(archive, *this, subRecords);
    // Only a read that went through to the end records the presence.
    if (archive.itemInfo(1)) videoRead = true;
}

}  // namespace Morv
