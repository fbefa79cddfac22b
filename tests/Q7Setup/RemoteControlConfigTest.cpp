/*
 * Checks how a remote-control record is stored and read back, with expected items built by hand
 * instead of by the record. The Rds constants and Port values feed both sides: rdsItems and
 * remoteControlItems turn them into a Fill, while set and setPort put them into a record's fields.
 * The tests then hand record and Fill to expectForms, or read the Fill through readFrom in binary
 * and XML and compare field by field. They cover complete records, partly stored ones and items of
 * a wrong type.
 */
#include <gtest/gtest.h>

#include "ConfigRecordTestSupport.h"
#include "PortDeviceTestSupport.h"
#include "Q7Setup/RemoteControlConfig.h"

namespace Morv::testing {
namespace {

struct Rds {
    bool manual;
    uint16_t displayWidth, displayHeight, guiWidth, guiHeight;
};

// The last value is the one stored as TcpPort at key 6; a later case replaces just that one, 5001
// by 80.
const Port tcpPort{2, 9, 7, 2, 1, 5001};
const Rds newRds{false, 0, 0, 0, 0};
// The four sizes differ from one another, so a pair of swapped fields would show up in expectRds.
const Rds panel{true, 1920, 1080, 1280, 720};

Fill rdsItems(const Rds& r) {
    return [r](Q7Archive& a) {
        a.write<bool>(1, r.manual, u"ManualConfig");
        a.write<uint16_t>(2, r.displayWidth, u"DisplayWidth");
        a.write<uint16_t>(3, r.displayHeight, u"DisplayHeight");
        a.write<uint16_t>(4, r.guiWidth, u"GuiWidth");
        a.write<uint16_t>(5, r.guiHeight, u"GuiHeight");
    };
}

Fill remoteControlItems(uint8_t product, const Port& port, bool use, const Rds& rds) {
    // Captures by value, because the returned Fill runs after the parameters of this call are
    // gone.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, product, u"RemoteControlProduct");
        a.writeObject(2, Items(portItems(port)), u"PortDevice");
        a.write<bool>(3, use, u"Use");
        a.writeObject(4, Items(rdsItems(rds)), u"RdsConfig");
    };
}

void set(RdsConfig& d, const Rds& r) {
    d.ManualConfig = r.manual;
    d.DisplayWidth = r.displayWidth;
    d.DisplayHeight = r.displayHeight;
    d.GuiWidth = r.guiWidth;
    d.GuiHeight = r.guiHeight;
}

void expectRds(const RdsConfig& d, const Rds& r) {
    EXPECT_EQ(d.ManualConfig, r.manual);
    EXPECT_EQ(d.DisplayWidth, r.displayWidth);
    EXPECT_EQ(d.DisplayHeight, r.displayHeight);
    EXPECT_EQ(d.GuiWidth, r.guiWidth);
    EXPECT_EQ(d.GuiHeight, r.guiHeight);
}

TEST(RemoteControlConfigTest, StoredFormsOfANewAndAFilledRecord) {
    RemoteControlConfig fresh;
    EXPECT_EQ(fresh.categoryType, 255);
    EXPECT_EQ(fresh.version, 1u);
    RemoteControlConfig filled;
    filled.RemoteControlProduct = 3;
    setPort(filled.PortDevice, tcpPort);
    filled.Use = true;
    set(filled.RdsConfig, panel);
    // A whole record: the bound list changes nothing.
    const auto unrelated = subCategories({9});
    // The record holds only the address, so the list must stay alive as long as the record is
    // used.
    filled.subCategories = &unrelated;

    struct Case {
        const RemoteControlConfig& record;
        uint8_t product;
        Port port;
        bool use;
        Rds rds;
    };
    const Case cases[] = {{fresh, 0, newPort, false, newRds}, {filled, 3, tcpPort, true, panel}};
    for (const Case& c : cases) {
        const Fill expected = remoteControlItems(c.product, c.port, c.use, c.rds);
        expectForms(c.record, expected);
        for (bool xml : {false, true}) {
            // Read over other values, so that every item is seen to be read.
            RemoteControlConfig read;
            read.RemoteControlProduct = 99;
            setPort(read.PortDevice, {7, 7, 7, 7, 7, 7});
            // Starts from the opposite of the expected value, so a skipped Use item fails for both
            // records.
            read.Use = !c.use;
            set(read.RdsConfig, {true, 7, 7, 7, 7});
            readFrom(xml, expected, read);
            EXPECT_EQ(read.RemoteControlProduct, c.product);
            expectPort(read.PortDevice, c.port);
            EXPECT_EQ(read.Use, c.use);
            expectRds(read.RdsConfig, c.rds);
        }
    }
}

TEST(RemoteControlConfigTest, AbsentItemsLeaveTheirFieldsAsTheyWere) {
    struct Case {
        const char* what;
        Fill stored;
        uint8_t product;
        Port port;
        Rds rds;
    };
    // Each row stores a part of the record, and the expected columns mix it with the values set
    // beforehand. With only GuiWidth stored as 800, the panel's 1280 becomes 800 while 1920, 1080
    // and 720 remain.
    const Case cases[] = {
        {"no PortDevice", [](Q7Archive& a) { a.write<uint8_t>(1, 4, u"RemoteControlProduct"); }, 4, tcpPort, panel},
        {"a RdsConfig with only GuiWidth",
         [](Q7Archive& a) { a.writeObject(4, Items([](Q7Archive& r) { r.write<uint16_t>(4, 800, u"GuiWidth"); })); }, 3,
         tcpPort, {true, 1920, 1080, 800, 720}},
        {"a PortDevice with only TcpPort",
         [](Q7Archive& a) { a.writeObject(2, Items([](Q7Archive& p) { p.write<uint16_t>(6, 80, u"TcpPort"); })); }, 3,
         {2, 9, 7, 2, 1, 80}, panel},
        {"nothing", [](Q7Archive&) {}, 3, tcpPort, panel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            RemoteControlConfig read;
            read.RemoteControlProduct = 3;
            setPort(read.PortDevice, tcpPort);
            read.Use = true;
            set(read.RdsConfig, panel);
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.RemoteControlProduct, c.product);
            expectPort(read.PortDevice, c.port);
            // Use was set to true above and no row stores key 3, so it has to be true still.
            EXPECT_TRUE(read.Use);
            expectRds(read.RdsConfig, c.rds);
        }
    }
}

TEST(RemoteControlConfigTest, ItemsOfAnotherTypeRaiseTheArchivesException) {
    // The rows put a 16-bit BaudRate inside the port group, a plain number where the PortDevice
    // group belongs, and a 32-bit number where Use is a bool. All three must end in code 6 in both
    // forms.
    const Fill cases[] = {
        [](Q7Archive& a) { a.writeObject(2, Items([](Q7Archive& p) { p.write<uint16_t>(2, 5, u"BaudRate"); })); },
        [](Q7Archive& a) { a.write<uint8_t>(2, 1, u"PortDevice"); },
        [](Q7Archive& a) { a.write<uint32_t>(3, 1u, u"Use"); },
    };
    for (const Fill& stored : cases) {
        for (bool xml : {false, true}) {
            RemoteControlConfig read;
            EXPECT_EQ(archiveFailureCode([&] { readFrom(xml, stored, read); }), 6);
        }
    }
}

}  // namespace
}  // namespace Morv::testing
