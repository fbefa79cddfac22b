// The remote-control category of a configuration set: which remote control is attached, over
// which port, whether it is used, and the remote display. Every item is always stored,
// whatever sub-category list is bound.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/PortDevice.h"

namespace Morv {

// The remote display.
class RdsConfig : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool ManualConfig = false;
    uint16_t DisplayWidth = 0;
    uint16_t DisplayHeight = 0;
    uint16_t GuiWidth = 0;
    uint16_t GuiHeight = 0;

    static constexpr auto fields = std::tuple{
        record::field(&RdsConfig::ManualConfig, 1, u"ManualConfig"),
        record::field(&RdsConfig::DisplayWidth, 2, u"DisplayWidth"),
        record::field(&RdsConfig::DisplayHeight, 3, u"DisplayHeight"),
        record::field(&RdsConfig::GuiWidth, 4, u"GuiWidth"),
        record::field(&RdsConfig::GuiHeight, 5, u"GuiHeight"),
    };
};

class RemoteControlConfig : public Q7Object, public BaseConfig {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t RemoteControlProduct = 0;
    Morv::PortDevice PortDevice;
    bool Use = false;
    Morv::RdsConfig RdsConfig;

    static constexpr auto fields = std::tuple{
        record::field(&RemoteControlConfig::RemoteControlProduct, 1, u"RemoteControlProduct"),
        record::field(&RemoteControlConfig::PortDevice, 2, u"PortDevice"),
        record::field(&RemoteControlConfig::Use, 3, u"Use"),
        record::field(&RemoteControlConfig::RdsConfig, 4, u"RdsConfig"),
    };
};

}  // namespace Morv
