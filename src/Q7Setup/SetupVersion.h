// Per configuration category, the format version of the records a setup was written with. A
// new version holds this program's versions.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"

namespace Morv {

class SetupVersion : public Q7Object {
public:
    SetupVersion() = default;

    // The eighteen stored counters, in the order of the table below.
    void archive(Q7Archive& archive) const override;
    // A missing counter keeps its value.
    void unarchive(Q7Archive& archive) override;

    // Whether any stored counter is smaller than the other's; the two counters that are
    // never stored take no part.
    bool isOlderThan(const SetupVersion& other) const;

    uint32_t SystemConfigVersion = 1;
    uint32_t CameraConfigVersion = 1;
    uint32_t NetworkConfigVersion = 17;
    uint32_t UserConfigVersion = 1;
    uint32_t AccountModifyVersion = 1;
    uint32_t AudioConfigVersion = 2;
    uint32_t AlarmOutConfigVersion = 1;
    uint32_t DisplayConfigVersion = 1;
    uint32_t RemoteControlConfigVersion = 1;
    // Never stored, read or compared: always this program's value.
    uint32_t EventConfigVersion = 2;
    uint32_t RecordingConfigVersion = 1;
    uint32_t VideoConfigVersion = 3;
    uint32_t AudioAlarmConfigVersion = 1;
    // Never stored, read or compared: always this program's value.
    uint32_t OnvifConfigVersion = 1;
    uint32_t OnvifSetupVersion = 1;
    uint32_t ThirdPartyConfigVersion = 1;
    uint32_t VAConfigVersion = 1;
    uint32_t ExternalDeviceConfigVersion = 1;
    uint32_t ClientIndependentConfigVersion = 1;
    uint32_t AnprConfigVersion = 1;

    // In the order written: camera before system, third-party before analytics. Keys 5 and
    // 12 are not used.
    static constexpr auto fields = std::tuple{
        record::field(&SetupVersion::CameraConfigVersion, 2, u"CameraConfigVersion"),
        record::field(&SetupVersion::SystemConfigVersion, 1, u"SystemConfigVersion"),
        record::field(&SetupVersion::NetworkConfigVersion, 3, u"NetworkConfigVersion"),
        record::field(&SetupVersion::UserConfigVersion, 4, u"UserConfigVersion"),
        record::field(&SetupVersion::AccountModifyVersion, 6, u"AccountModifyVersion"),
        record::field(&SetupVersion::AudioConfigVersion, 7, u"AudioConfigVersion"),
        record::field(&SetupVersion::AlarmOutConfigVersion, 8, u"AlarmOutConfigVersion"),
        record::field(&SetupVersion::DisplayConfigVersion, 9, u"DisplayConfigVersion"),
        record::field(&SetupVersion::RemoteControlConfigVersion, 10, u"RemoteControlConfigVersion"),
        record::field(&SetupVersion::RecordingConfigVersion, 11, u"RecordingConfigVersion"),
        record::field(&SetupVersion::VideoConfigVersion, 13, u"VideoConfigVersion"),
        record::field(&SetupVersion::AudioAlarmConfigVersion, 14, u"AudioAlarmConfigVersion"),
        record::field(&SetupVersion::OnvifSetupVersion, 15, u"OnvifSetupVersion"),
        record::field(&SetupVersion::ThirdPartyConfigVersion, 17, u"ThirdPartyConfigVersion"),
        record::field(&SetupVersion::VAConfigVersion, 16, u"VAConfigVersion"),
        record::field(&SetupVersion::ExternalDeviceConfigVersion, 18, u"ExternalDeviceConfigVersion"),
        record::field(&SetupVersion::ClientIndependentConfigVersion, 19, u"ClientIndependentConfigVersion"),
        record::field(&SetupVersion::AnprConfigVersion, 20, u"AnprConfigVersion"),
    };
};

}  // namespace Morv
