// The settings of one serial or TCP port, embedded by the records of everything the system
// drives over a port: the remote control, a camera's PTZ, text inputs and texting.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"

namespace Morv {

class PortDevice : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Codes, not values: the programs that drive the port know what they stand for.
    uint8_t PortType = 0;
    uint8_t BaudRate = 5;
    uint8_t DataBit = 8;
    uint8_t StopBit = 1;
    uint8_t Parity = 0;
    uint16_t TcpPort = 0;

    static constexpr auto fields = std::tuple{
        record::field(&PortDevice::PortType, 1, u"PortType"),
        record::field(&PortDevice::BaudRate, 2, u"BaudRate"),
        record::field(&PortDevice::DataBit, 3, u"DataBit"),
        record::field(&PortDevice::StopBit, 4, u"StopBit"),
        record::field(&PortDevice::Parity, 5, u"Parity"),
        record::field(&PortDevice::TcpPort, 6, u"TcpPort"),
    };
};

}  // namespace Morv
