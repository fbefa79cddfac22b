// The record of the external devices attached to a product. Its one sub-category is the
// configuration of a UWB sensing device: security, Wi-Fi and users.
#pragma once

#include <array>
#include <tuple>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordStorage.h"
#include "Q7Setup/UwbConfigSecurity.h"
#include "Q7Setup/UwbConfigWifi.h"

namespace Morv {

class UwbConfig : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    UwbSecurity Security;
    UwbWifi Wifi;
    UwbUserList UserList;

    static constexpr auto fields = std::tuple{
        record::field(&UwbConfig::Security, 1, u"Security"),
        record::field(&UwbConfig::Wifi, 2, u"Wifi"),
        record::field(&UwbConfig::UserList, 3, u"UserList"),
    };
};

class ExternalDeviceConfig : public Q7Object, public BaseConfig {
public:
    ExternalDeviceConfig() : BaseConfig(1) {}

    // Only the bound sub-category entries numbered 1 are stored; without a bound list nothing.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    UwbConfig Uwb;

    static const std::array<setup::SubRecord<ExternalDeviceConfig>, 1> subRecords;
};

}  // namespace Morv
