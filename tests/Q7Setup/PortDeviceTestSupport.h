// The port record that several configuration records embed: its values, its laid-out items and
// the checks of a read record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Q7Setup/PortDevice.h"
#include "SetupTestSupport.h"

namespace Morv::testing {

// One set of values serves as stored items, as a record and as the expectation. It is filled by
// position, so the order of the members matters: in newPort, 5 is the baud, 8 the dataBit and 1
// the stopBit.
struct Port {
    uint8_t type, baud, dataBit, stopBit, parity;
    uint16_t tcp;
};

inline const Port newPort{0, 5, 8, 1, 0, 0};

// Copies the values, so the Fill stays valid after the argument is gone. The tcp value takes 16
// bits, the others one byte.
inline Fill portItems(const Port& p) {
    return [p](Q7Archive& a) {
        a.write<uint8_t>(1, p.type, u"PortType");
        a.write<uint8_t>(2, p.baud, u"BaudRate");
        a.write<uint8_t>(3, p.dataBit, u"DataBit");
        a.write<uint8_t>(4, p.stopBit, u"StopBit");
        a.write<uint8_t>(5, p.parity, u"Parity");
        a.write<uint16_t>(6, p.tcp, u"TcpPort");
    };
}

inline void setPort(PortDevice& d, const Port& p) {
    d.PortType = p.type;
    d.BaudRate = p.baud;
    d.DataBit = p.dataBit;
    d.StopBit = p.stopBit;
    d.Parity = p.parity;
    d.TcpPort = p.tcp;
}

inline void expectPort(const PortDevice& d, const Port& p) {
    EXPECT_EQ(d.PortType, p.type);
    EXPECT_EQ(d.BaudRate, p.baud);
    EXPECT_EQ(d.DataBit, p.dataBit);
    EXPECT_EQ(d.StopBit, p.stopBit);
    EXPECT_EQ(d.Parity, p.parity);
    EXPECT_EQ(d.TcpPort, p.tcp);
}

}  // namespace Morv::testing
