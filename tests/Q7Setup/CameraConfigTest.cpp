/*
 * Checks how the camera record and its three sub-records, for general settings, PTZ and hardware,
 * are written and read in binary and XML archives. Plain structs hold the expected values; one
 * group of builders lays them out as archive items and another sets up records from them, so that
 * the tests can compare both forms and read the items back into new or already filled records. The
 * camera record handles only the sub-records named in its bound list. PTZ keeps an older flat form
 * beside its newer items, and the hardware tables are stored as two halves that must agree in
 * length. Damaged items have to end in the archive's exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "PortDeviceTestSupport.h"
#include "Q7Setup/CameraConfig.h"

namespace Morv::testing {
namespace {

using General = CameraConfigGeneral;
using Ptz = CameraConfigPtz;
using Hardware = CameraConfigHardwareSettings;

// ---- Laid-out items ----

struct Camera {
    // The brace lists follow this order, which is not the key order: three flags, covert level,
    // the four picture values, audio, and the title last. In lobby, 2 is the covert level, 10 to
    // 40 are hue to contrast, and 3 is the audio number.
    bool use, colorControl, ptz;
    uint8_t covert, hue, saturation, brightness, contrast;
    // Signed, because a new camera holds -1 here.
    int32_t audio;
    // Only the pointer is stored and copied, so the text has to outlive every Fill made from it.
    // String literals do.
    const char16_t* title;
};
struct Product {
    uint16_t id;
    const char16_t* name;
};
// product stands before id, while assignmentItems writes Id as key 1 and Product as key 2. In
// {70000, 1, ...} the product is 70000 and the id 1. Both are 32 bits wide, unlike the 16-bit id
// of a Product.
struct Assignment {
    uint32_t product, id;
    std::vector<Q7String> titles;
    uint8_t mode;
};

// Its five setting bytes 1, 7, 7, 2, 2 all differ from a new port's 0, 5, 8, 1, 0, so a byte that
// was not read cannot pass for one that was.
const Port serialPort{1, 7, 7, 2, 2, 4001};
// Not everything starts at zero: colour control is on, the four picture values are 128, and the
// associated audio is -1.
const Camera newCamera{false, true, false, 0, 128, 128, 128, 128, -1, u""};
// Each field differs from newCamera, so a field left out on writing or reading shows up in the
// comparison.
const Camera lobby{true, false, true, 2, 10, 20, 30, 40, 3, u"Lobby"};

// Keys 1 to 10 in order.
Fill cameraItems(const Camera& c) {
    return [c](Q7Archive& a) {
        a.write<bool>(1, c.use, u"Use");
        a.write<bool>(2, c.colorControl, u"UseColorControl");
        a.write<bool>(3, c.ptz, u"UsePtz");
        a.write<uint8_t>(4, c.covert, u"CovertLevel");
        writeText(a, 5, c.title, u"Title");
        a.write<uint8_t>(6, c.hue, u"Hue");
        a.write<uint8_t>(7, c.saturation, u"Saturation");
        a.write<uint8_t>(8, c.brightness, u"Brightness");
        a.write<uint8_t>(9, c.contrast, u"Contrast");
        a.write<int32_t>(10, c.audio, u"AssociatedAudio");
    };
}

// The camera list first, then VideoType.
Fill generalItems(const std::vector<Camera>& cameras, uint8_t videoType) {
    return [=](Q7Archive& a) {
        std::vector<Fill> elements;
        for (const Camera& c : cameras) elements.push_back(cameraItems(c));
        list(a, 1, u"CameraItem", elements);
        a.write<uint8_t>(2, videoType, u"VideoType");
    };
}

Fill productItems(const Product& p) {
    return [p](Q7Archive& a) {
        a.write<uint16_t>(1, p.id, u"Id");
        writeText(a, 2, p.name, u"Name");
    };
}

Fill assignmentItems(const Assignment& s) {
    return [s](Q7Archive& a) {
        a.write<uint32_t>(1, s.id, u"Id");
        a.write<uint32_t>(2, s.product, u"Product");
        strings(a, 3, u"Title", s.titles);
        a.write<uint8_t>(4, s.mode, u"PtzMode");
    };
}

// The products with their flat names and ids, the port, the assignments with their flat
// products and ids given here, and the five port bytes.
Fill ptzItems(const std::vector<Product>& products, const Port& port, const std::vector<Assignment>& items,
              const std::vector<uint16_t>& flatProducts, const std::vector<uint16_t>& flatIds) {
    // The flat products and ids are parameters and are not worked out from items. The tests thus
    // state the shortened numbers themselves and do not repeat the calculation they are meant to
    // check.
    return [=](Q7Archive& a) {
        std::vector<Fill> productElements, itemElements;
        std::vector<Q7String> names;
        std::vector<uint16_t> ids;
        // One pass fills the product list and both flat columns, so position i means the same
        // product in all three.
        for (const Product& p : products) {
            productElements.push_back(productItems(p));
            names.emplace_back(p.name);
            ids.push_back(p.id);
        }
        for (const Assignment& s : items) itemElements.push_back(assignmentItems(s));
        // The keys do not ascend: 11, 8, 9, 10, 12 and then 1 to 7. This is the writing order
        // expected of the record, so sorting the calls by key would change the layout it is
        // compared with.
        list(a, 11, u"SupportedPtzProduct", productElements);
        strings(a, 8, u"Name", names);
        numbers<uint16_t>(a, 9, u"Id", ids);
        a.writeObject(10, Items(portItems(port)), u"PortDevice");
        list(a, 12, u"PtzItem", itemElements);
        numbers<uint16_t>(a, 1, u"PtzProduct", flatProducts);
        numbers<uint16_t>(a, 2, u"PtzId", flatIds);
        // The port is stored a second time as five single bytes. Its tcp value has no byte of its
        // own, which is why a port read from the bytes alone keeps the tcp value it had.
        a.write<uint8_t>(3, port.type, u"PortType");
        a.write<uint8_t>(4, port.baud, u"BaudRate");
        a.write<uint8_t>(5, port.dataBit, u"DataBit");
        a.write<uint8_t>(6, port.stopBit, u"StopBit");
        a.write<uint8_t>(7, port.parity, u"Parity");
    };
}

// ---- Records set up like the laid-out items ----


General::Item cameraOf(const Camera& c) {
    General::Item item;
    item.Use = c.use;
    item.UseColorControl = c.colorControl;
    item.UsePtz = c.ptz;
    item.CovertLevel = c.covert;
    item.Hue = c.hue;
    item.Saturation = c.saturation;
    item.Brightness = c.brightness;
    item.Contrast = c.contrast;
    item.AssociatedAudio = c.audio;
    item.Title = c.title;
    return item;
}

Ptz::ModelInfo productOf(const Product& p) {
    Ptz::ModelInfo product;
    product.Id = p.id;
    product.Name = p.name;
    return product;
}

Ptz::Item assignmentOf(const Assignment& s) {
    Ptz::Item item;
    item.Product = s.product;
    item.Id = s.id;
    item.Title = s.titles;
    item.PtzMode = s.mode;
    return item;
}


void expectCamera(const General::Item& item, const Camera& c) {
    EXPECT_EQ(item.Use, c.use);
    EXPECT_EQ(item.UseColorControl, c.colorControl);
    EXPECT_EQ(item.UsePtz, c.ptz);
    EXPECT_EQ(item.CovertLevel, c.covert);
    EXPECT_EQ(item.Hue, c.hue);
    EXPECT_EQ(item.Saturation, c.saturation);
    EXPECT_EQ(item.Brightness, c.brightness);
    EXPECT_EQ(item.Contrast, c.contrast);
    EXPECT_EQ(item.AssociatedAudio, c.audio);
    // The expected title is a bare pointer; making a string of it compares the texts and not the
    // addresses.
    EXPECT_EQ(item.Title.str(), std::u16string(c.title));
}

void expectProducts(const std::vector<Ptz::ModelInfo>& products, const std::vector<Product>& expected) {
    // ASSERT_EQ leaves only this helper, so the loop never indexes past a shorter vector while the
    // calling test goes on. It also requires the helper to return void.
    ASSERT_EQ(products.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(products[i].Id, expected[i].id) << i;
        EXPECT_EQ(products[i].Name.str(), std::u16string(expected[i].name)) << i;
    }
}

void expectAssignments(const std::vector<Ptz::Item>& items, const std::vector<Assignment>& expected) {
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].Product, expected[i].product) << i;
        EXPECT_EQ(items[i].Id, expected[i].id) << i;
        EXPECT_EQ(items[i].Title, expected[i].titles) << i;
        EXPECT_EQ(items[i].PtzMode, expected[i].mode) << i;
    }
}

// ---- The camera record ----

TEST(CameraConfigTest, NewRecordsHoldTheirDefaults) {
    const CameraConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 1u);
    // Without a bound list, a new record stores none of its sub-records, as the next test shows in
    // its first case.
    EXPECT_EQ(record.subCategories, nullptr);
    EXPECT_EQ(record.General.VideoType, 0);
    EXPECT_TRUE(record.General.CameraItem.empty());
    expectCamera(General::Item(), newCamera);
    expectPort(record.Ptz.PortDevice, newPort);
    EXPECT_TRUE(record.Ptz.SupportedPtzProduct.empty());
    EXPECT_TRUE(record.Ptz.PtzItem.empty());
    // A single new assignment is compared with a row of product 0, id 0, no titles and mode 0.
    expectAssignments({Ptz::Item()}, {{0, 0, {}, 0}});
    EXPECT_EQ(Ptz::ModelInfo().Id, 0);
    EXPECT_TRUE(record.HardwareSettings.VideoInputs.empty());
    EXPECT_TRUE(record.HardwareSettings.Values.empty());
    EXPECT_TRUE(record.HardwareSettings.LedUnits.empty());
    // A new record has heater 0, whereas reading an archive without that item sets 255. The
    // difference is tested with the hardware settings below.
    EXPECT_EQ(record.HardwareSettings.Heater, 0);
}

TEST(CameraConfigTest, OnlyTheBoundSubRecordsAreStoredInListOrder) {
    const Fill general = generalItems({lobby}, 6);
    const Fill ptz = ptzItems({}, serialPort, {}, {}, {});
    // Only the heater is set on the record, so the lists and both halves of the value table are
    // laid out as empty arrays beside it.
    const Fill hardware = [](Q7Archive& h) {
        h.writeEmptyArray(1, u"VideoInput");
        h.writeEmptyArray(2, u"ValueType");
        h.writeEmptyArray(3, u"Value");
        h.writeEmptyArray(4, u"LedUnits");
        h.write<uint8_t>(5, 9, u"Heater");
    };
    struct Case {
        const char* what;
        bool bound;
        std::initializer_list<uint8_t> ids;
        Fill expected;
    };
    // The list {4, 0, 3, 2, 5} gives General, HardwareSettings and Ptz in that sequence: the order
    // of the list decides and not the key. Numbers other than 2, 3 and 4 add nothing and cause no
    // error.
    const Case cases[] = {
        {"no bound list", false, {}, [](Q7Archive&) {}},
        {"1 and 4", true, {1, 4}, [&](Q7Archive& a) { a.writeObject(4, Items(general), u"General"); }},
        {"2, 3, 4",
         true,
         {2, 3, 4},
         [&](Q7Archive& a) {
             a.writeObject(2, Items(ptz), u"Ptz");
             a.writeObject(3, Items(hardware), u"HardwareSettings");
             a.writeObject(4, Items(general), u"General");
         }},
        {"4, 0, 3, 2, 5",
         true,
         {4, 0, 3, 2, 5},
         [&](Q7Archive& a) {
             a.writeObject(4, Items(general), u"General");
             a.writeObject(3, Items(hardware), u"HardwareSettings");
             a.writeObject(2, Items(ptz), u"Ptz");
         }},
        {"only unknown numbers", true, {1, 5, 200}, [](Q7Archive&) {}},
    };
    // The three sub-records are stored in key order here for each case. A record bound to {4, 0,
    // 3, 2, 5} still reads them all, so reading finds them by key and not by their position.
    const Fill everything = [&](Q7Archive& a) {
        a.writeObject(2, Items(ptz), u"Ptz");
        a.writeObject(3, Items(hardware), u"HardwareSettings");
        a.writeObject(4, Items(general), u"General");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is declared ahead of the records that point to it and is therefore destroyed
        // after them.
        const auto ids = subCategories(c.ids);
        CameraConfig record;
        if (c.bound) record.subCategories = &ids;
        record.General.CameraItem = {cameraOf(lobby)};
        record.General.VideoType = 6;
        setPort(record.Ptz.PortDevice, serialPort);
        record.HardwareSettings.Heater = 9;
        expectForms(record, c.expected);
        // Reading walks the same list: sub-records it does not name keep what they held.
        for (bool xml : {false, true}) {
            CameraConfig read;
            if (c.bound) read.subCategories = &ids;
            readFrom(xml, everything, read);
            // Number 4 stands for General, 2 for Ptz and 3 for HardwareSettings. With {1, 4}, the
            // video type becomes 6 and one camera is read, while the port stays a new one and the
            // heater stays 0.
            const bool generalRead = c.bound && std::find(c.ids.begin(), c.ids.end(), 4) != c.ids.end();
            const bool ptzRead = c.bound && std::find(c.ids.begin(), c.ids.end(), 2) != c.ids.end();
            const bool hardwareRead = c.bound && std::find(c.ids.begin(), c.ids.end(), 3) != c.ids.end();
            EXPECT_EQ(read.General.VideoType, generalRead ? 6 : 0);
            EXPECT_EQ(read.General.CameraItem.size(), generalRead ? 1u : 0u);
            expectPort(read.Ptz.PortDevice, ptzRead ? serialPort : newPort);
            EXPECT_EQ(read.HardwareSettings.Heater, hardwareRead ? 9 : 0);
        }
    }
}

TEST(CameraConfigTest, GeneralCamerasStoredAndReadBack) {
    General record;
    record.VideoType = 2;
    record.CameraItem = {cameraOf(lobby), cameraOf(newCamera)};
    const Fill expected = generalItems({lobby, newCamera}, 2);
    // The helper is handed a function that makes a new record on each call, so it can read into a
    // fresh one and need not reuse the record being compared.
    expectStoredForms(record, expected, [] { return std::make_unique<General>(); });
    expectStoredForms(General(), generalItems({}, 0), [] { return std::make_unique<General>(); });
    for (bool xml : {false, true}) {
        General read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.CameraItem.size(), 2u);
        expectCamera(read.CameraItem[0], lobby);
        expectCamera(read.CameraItem[1], newCamera);
    }

    // A camera item without "AssociatedAudio" keeps -1 when new and its value otherwise; an
    // absent list keeps the cameras, a shorter one drops the rest.
    struct Case {
        const char* what;
        Fill stored;
        std::vector<Camera> expected;
        uint8_t videoType;
    };
    // This is what remains of lobby when an element storing only Use = false is read over it. In
    // the cases below, the first stored element meets the held lobby, and the second has no
    // counterpart, so it starts as newCamera and turns into newUsed.
    Camera lobbyUnused = lobby;
    lobbyUnused.use = false;
    Camera newUsed = newCamera;
    newUsed.use = true;
    const Fill onlyUse = [](Q7Archive& c) { c.write<bool>(1, false, u"Use"); };
    const Fill useTrue = [](Q7Archive& c) { c.write<bool>(1, true, u"Use"); };
    const Case cases[] = {
        {"no list, no VideoType", [](Q7Archive&) {}, {lobby}, 4},
        {"an item without AssociatedAudio",
         [&](Q7Archive& a) { list(a, 1, u"CameraItem", {onlyUse, useTrue}); }, {lobbyUnused, newUsed}, 4},
        {"two cameras read over one, then VideoType",
         [&](Q7Archive& a) {
             list(a, 1, u"CameraItem", {onlyUse, useTrue});
             a.write<uint8_t>(2, 1, u"VideoType");
         },
         {lobbyUnused, newUsed}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            General read;
            // 4 is neither the default nor a stored value, so it is found again only where a
            // missing VideoType leaves the field alone.
            read.VideoType = 4;
            read.CameraItem = {cameraOf(lobby)};
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.VideoType, c.videoType);
            ASSERT_EQ(read.CameraItem.size(), c.expected.size());
            for (size_t i = 0; i < c.expected.size(); ++i) expectCamera(read.CameraItem[i], c.expected[i]);
        }
    }
}

// ---- PTZ ----

// Three assignments, one of whose product and id need more than 16 bits, and two products.
const std::vector<Product> twoProducts{{3, u"Protocol A"}, {17, u"Protocol B"}};
const std::vector<Assignment> threeAssignments{
    {70000, 1, {Q7String(u"gate"), Q7String(u"yard")}, 2},
    {5, 2, {}, 0},
    {65543, 70001, {Q7String(u"dock")}, 1},
};

// Builds a new record on each call, so what one case reads into its copy cannot reach the next
// case.
Ptz filledPtz() {
    Ptz record;
    setPort(record.PortDevice, serialPort);
    for (const Product& p : twoProducts) record.SupportedPtzProduct.push_back(productOf(p));
    for (const Assignment& s : threeAssignments) record.PtzItem.push_back(assignmentOf(s));
    return record;
}

// Cutting a number to 16 bits here takes off 65536: 70000 - 65536 = 4464, 65543 - 65536 = 7 and
// 70001 - 65536 = 4465. The numbers 5, 1 and 2 fit and stay the same.
TEST(CameraConfigTest, PtzWritesItsItemsAndTheFlatFormBesideThem) {
    // The flat columns hold the low 16 bits: 70000 is 4464, 65543 is 7, 70001 is 4465.
    const Fill expected = ptzItems(twoProducts, serialPort, threeAssignments, {4464, 5, 7}, {1, 2, 4465});
    const Ptz record = filledPtz();
    const auto make = [] { return std::make_unique<Ptz>(); };
    expectStoredForms(record, expected, make);
    expectDamageSurvived(binaryOf(record), make);
    for (bool xml : {false, true}) {
        Ptz read;
        readFrom(xml, expected, read);
        expectPort(read.PortDevice, serialPort);
        // The archive has the products both as a list and as name and id columns. Finding two and
        // not four shows that the columns are left aside once the list is present.
        expectProducts(read.SupportedPtzProduct, twoProducts);
        // The assignments keep their full product and id.
        expectAssignments(read.PtzItem, threeAssignments);
    }
}

TEST(CameraConfigTest, ANewPtzRecordInBothArchiveKinds) {
    // Binary: the port and its five bytes (0, 5, 8, 1, 0) only.
    const Fill binary = [](Q7Archive& a) {
        a.writeObject(10, Items(portItems(newPort)), u"PortDevice");
        a.write<uint8_t>(3, 0, u"PortType");
        a.write<uint8_t>(4, 5, u"BaudRate");
        a.write<uint8_t>(5, 8, u"DataBit");
        a.write<uint8_t>(6, 1, u"StopBit");
        a.write<uint8_t>(7, 0, u"Parity");
    };
    const Ptz record;
    EXPECT_EQ(binaryOf(record), binaryOf(binary));
    // A tree: empty elements for both lists and their four columns as well.
    const Fill tree = ptzItems({}, newPort, {}, {}, {});
    // The builder can describe the tree but not the short binary form above in as direct a way,
    // because here the empty lists and columns are themselves part of what is expected.
    EXPECT_EQ(xmlOf(record), xmlOf(tree));
    for (const char* element : {"SupportedPtzProduct", "Name", "Id", "PtzItem", "PtzProduct", "PtzId"})
        EXPECT_NE(xmlOf(record).find(std::string("<") + element), std::string::npos) << element;

    CameraConfig camera;
    // The same rule has to hold one level deeper: inside the camera record, the binary form of a
    // new PTZ record is still just the port and its five bytes.
    const auto onlyPtz = subCategories({2});
    camera.subCategories = &onlyPtz;
    EXPECT_EQ(binaryOf(camera), binaryOf([&](Q7Archive& a) { a.writeObject(2, Items(binary), u"Ptz"); }));
}

TEST(CameraConfigTest, PtzReadsTheFlatFormWhereTheNewerItemsAreAbsent) {
    // Read over a record that holds serialPort, twoProducts and threeAssignments.
    struct Case {
        // Each row gives what is stored and then the port, products and assignments expected after
        // reading. The starting record is full, so a row also tells what is kept.
        const char* what;
        Fill stored;
        Port port;
        std::vector<Product> products;
        std::vector<Assignment> items;
    };
    // Returns its argument unchanged; it just turns a braced list into a vector of 16-bit numbers.
    const auto u16 = [](std::vector<uint16_t> v) { return v; };
    const auto flatPort = [](Q7Archive& a) { a.write<uint8_t>(4, 7, u"BaudRate"); };
    // Without a port object, all five settings come from the single bytes, and a missing byte
    // counts as 0 and not as the held value. BaudRate 7 alone therefore gives 0, 7, 0, 0, 0, while
    // tcp keeps 4001.
    const Port portFromBaudRate{0, 7, 0, 0, 0, serialPort.tcp};
    const Case cases[] = {
        {"PtzProduct [3, 4, 5] and PtzId [10, 11]",
         [&](Q7Archive& a) {
             // The columns are paired up to the shorter one: (3, 10) and (4, 11) become
             // assignments and the 5 is dropped. They are read over the held ones, so the first
             // keeps its titles and mode 2, and the third held assignment disappears.
             numbers<uint16_t>(a, 1, u"PtzProduct", u16({3, 4, 5}));
             numbers<uint16_t>(a, 2, u"PtzId", u16({10, 11}));
         },
         {0, 0, 0, 0, 0, serialPort.tcp},
         twoProducts,
         {{3, 10, threeAssignments[0].titles, 2}, {4, 11, {}, 0}}},
        {"nothing of either form: no assignments, the port bytes all 0",
         [](Q7Archive&) {}, {0, 0, 0, 0, 0, serialPort.tcp}, twoProducts, {}},
        {"only PtzId", [&](Q7Archive& a) { numbers<uint16_t>(a, 2, u"PtzId", u16({10, 11})); },
         {0, 0, 0, 0, 0, serialPort.tcp}, twoProducts, {}},
        {"no PortDevice and only BaudRate 7", flatPort, portFromBaudRate, twoProducts, {}},
        {"the port object wins over the bytes",
         [&](Q7Archive& a) {
             // BaudRate 7 is stored as well, but the expected baud value is newPort's 5. The bytes
             // are a fallback only and do not overwrite settings taken from the object.
             a.writeObject(10, Items(portItems(newPort)), u"PortDevice");
             flatPort(a);
         },
         newPort, twoProducts, {}},
        {"PtzItem wins over the columns",
         [&](Q7Archive& a) {
             // The columns would give two assignments, (3, 10) and (4, 11). Only the one from the
             // list is expected, with product 9 and id 8, so the two forms are not combined.
             list(a, 12, u"PtzItem", {assignmentItems({9, 8, {Q7String(u"pier")}, 3})});
             numbers<uint16_t>(a, 1, u"PtzProduct", u16({3, 4}));
             numbers<uint16_t>(a, 2, u"PtzId", u16({10, 11}));
         },
         {0, 0, 0, 0, 0, serialPort.tcp}, twoProducts, {{9, 8, {Q7String(u"pier")}, 3}}},
        {"names A, B and ids [5, 6] are added to the products",
         [&](Q7Archive& a) {
             // Products from the columns are appended to those already held, giving four.
             // Assignments from their columns behave differently, as they replace the held list.
             strings(a, 8, u"Name", {Q7String(u"A"), Q7String(u"B")});
             numbers<uint16_t>(a, 9, u"Id", u16({5, 6}));
         },
         {0, 0, 0, 0, 0, serialPort.tcp}, {twoProducts[0], twoProducts[1], {5, u"A"}, {6, u"B"}}, {}},
        {"two names and three ids give none",
         [&](Q7Archive& a) {
             // Names and ids must be equal in number. Two against three gives no product at all,
             // whereas the assignment columns are simply paired as far as they go.
             strings(a, 8, u"Name", {Q7String(u"A"), Q7String(u"B")});
             numbers<uint16_t>(a, 9, u"Id", u16({5, 6, 7}));
         },
         {0, 0, 0, 0, 0, serialPort.tcp}, twoProducts, {}},
        {"names without ids give none",
         [&](Q7Archive& a) { strings(a, 8, u"Name", {Q7String(u"A")}); },
         {0, 0, 0, 0, 0, serialPort.tcp}, twoProducts, {}},
        {"SupportedPtzProduct wins over the columns",
         [&](Q7Archive& a) {
             // The list replaces the two held products by the single one it stores, and the A and
             // 5 in the columns are not appended to it.
             list(a, 11, u"SupportedPtzProduct", {productItems({40, u"C"})});
             strings(a, 8, u"Name", {Q7String(u"A")});
             numbers<uint16_t>(a, 9, u"Id", u16({5}));
         },
         {0, 0, 0, 0, 0, serialPort.tcp}, {{40, u"C"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Ptz read = filledPtz();
            readFrom(xml, c.stored, read);
            expectPort(read.PortDevice, c.port);
            expectProducts(read.SupportedPtzProduct, c.products);
            expectAssignments(read.PtzItem, c.items);
        }
    }
    // A new record reads the products of the flat form alone.
    for (bool xml : {false, true}) {
        Ptz read;
        // Index 6 is the row with the names A, B and the ids 5, 6. Adding or removing a row above
        // it means changing this number.
        readFrom(xml, cases[6].stored, read);
        expectProducts(read.SupportedPtzProduct, {{5, u"A"}, {6, u"B"}});
    }
    // Empty columns in a tree give no products and keep the list.
    Ptz read = filledPtz();
    // In a tree both columns exist with length 0. Their lengths agree, so they are accepted, and
    // appending nothing leaves the held products as they are.
    readXml(xmlOf([](Q7Archive& a) {
                strings(a, 8, u"Name", {});
                numbers<uint16_t>(a, 9, u"Id", {});
            }),
            read);
    expectProducts(read.SupportedPtzProduct, twoProducts);
}

TEST(CameraConfigTest, DamagedPtzItemsFailWithTheArchivesException) {
    struct Case {
        const char* what;
        Fill stored;
    };
    const Case cases[] = {
        {"a PtzItem of another type", [](Q7Archive& a) { a.write<uint32_t>(12, 3u, u"PtzItem"); }},
        {"a PtzItem element of another type",
         [](Q7Archive& a) {
             // The list itself is sound; only the Id inside its element has the wrong type,
             // uint8_t in place of uint32_t. The error has to come through from that depth.
             list(a, 12, u"PtzItem", {[](Q7Archive& i) { i.write<uint8_t>(1, 3, u"Id"); }});
         }},
        {"a flat column of another width",
         [](Q7Archive& a) {
             // Both columns get the wrong width, so neither of them can be read as 16-bit numbers.
             const uint32_t wide[] = {1, 2};
             a.writeArray(1, wide, 2, u"PtzProduct");
             a.writeArray(2, wide, 2, u"PtzId");
         }},
        {"a port byte of another type", [](Q7Archive& a) { a.write<uint16_t>(4, 7, u"BaudRate"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Ptz read;
            const int32_t code = archiveFailureCode([&] { readFrom(xml, c.stored, read); });
            // Either code is accepted, because one mismatch can be reported as a wrong element
            // size by a binary archive and as a wrong type by a tree.
            EXPECT_TRUE(code == Q7Archive::WrongType || code == Q7Archive::WrongSize) << code;
        }
    }
    // Counts far beyond what the archive holds are refused before anything is sized by them.
    const auto claims = [](uint8_t key, uint32_t count) {
        // Builds an array group by hand: key 1 is the count and key 2 the data. With 100000000 as
        // count, 16-bit entries would need 200000000 bytes, and only 4 are there.
        return Fill([=](Q7Archive& a) {
            a.createGroup(key);
            a.pathInto(key);
            a.write<uint32_t>(1, count);
            const uint16_t two[] = {1, 2};
            a.writeBinary(2, two, 4);
            a.pathOut();
        });
    };
    for (uint8_t key : {1, 2, 9, 11, 12}) {
        SCOPED_TRACE(key);
        Ptz read = filledPtz();
        const Fill stored = [&](Q7Archive& a) {
            claims(key, 100000000u)(a);
            // A flat column is used only together with its partner, so a proper partner of two
            // entries is stored beside the damaged one. Without it the reader might not get as far
            // as the false count.
            if (key == 1) numbers<uint16_t>(a, 2, u"PtzId", {1, 2});
            if (key == 2) numbers<uint16_t>(a, 1, u"PtzProduct", {1, 2});
            if (key == 9) strings(a, 8, u"Name", {Q7String(u"A"), Q7String(u"B")});
        };
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(stored), read); }), Q7Archive::Corrupt);
    }
}

// ---- Hardware settings ----

struct Led {
    uint8_t useType;
    float autoOff;
    std::array<uint8_t, 4> color;
    float dwell, interval;
    // types[i] belongs to colors[i]. ledOf and expectLed run over the length of types and index
    // colors with it, so colors must not be shorter.
    std::vector<uint16_t> types;
    std::vector<std::array<uint8_t, 4>> colors;
};

// The values always use the key after the types: 1 and 2 in a video input, 2 and 3 in the hardware
// record. The two vectors may differ in length, which the tests need for tables whose halves do
// not agree.
Fill valueTable(uint8_t typesKey, const std::vector<uint16_t>& types, const std::vector<uint16_t>& values) {
    return [=](Q7Archive& a) {
        numbers<uint16_t>(a, typesKey, u"ValueType", types);
        numbers<uint16_t>(a, static_cast<uint8_t>(typesKey + 1), u"Value", values);
    };
}

Fill inputItems(const std::vector<uint16_t>& types, const std::vector<uint16_t>& values, uint8_t type, uint8_t mode,
                uint16_t width, uint16_t height, uint8_t rate) {
    return [=](Q7Archive& a) {
        valueTable(1, types, values)(a);
        a.write<uint8_t>(3, type, u"Type");
        a.write<uint8_t>(4, mode, u"Mode");
        a.write<uint16_t>(5, width, u"Width");
        a.write<uint16_t>(6, height, u"Height");
        a.write<uint8_t>(7, rate, u"FrameRate");
    };
}

// Keys 1 to 5, then the colour table only when it has entries, in either archive kind.
Fill ledItems(const Led& led) {
    return [led](Q7Archive& a) {
        a.write<uint8_t>(1, led.useType, u"UseType");
        a.write<float>(2, led.autoOff, u"AutoOffTime");
        a.writeObject(3, Items(colorItems(led.color[0], led.color[1], led.color[2], led.color[3])), u"Color");
        a.write<float>(4, led.dwell, u"BlinkDwellTime");
        a.write<float>(5, led.interval, u"BlinkInterval");
        // The types alone decide for both halves: without any, neither key 6 nor key 7 is laid
        // out. This differs from valueTable, which passes on both of its halves even when they are
        // empty.
        if (led.types.empty()) return;
        a.writeArray(6, led.types.data(), static_cast<uint32_t>(led.types.size()), u"Types");
        std::vector<Fill> colors;
        for (const auto& c : led.colors) colors.push_back(colorItems(c[0], c[1], c[2], c[3]));
        list(a, 7, u"Values", colors);
    };
}

Fill hardwareItems(const std::vector<Fill>& inputs, const std::vector<uint16_t>& types,
                   const std::vector<uint16_t>& values, const std::vector<Fill>& leds, uint8_t heater) {
    return [=](Q7Archive& a) {
        list(a, 1, u"VideoInput", inputs);
        // Key 2 makes the table take keys 2 and 3, which fits between the inputs at 1 and the LED
        // units at 4.
        valueTable(2, types, values)(a);
        list(a, 4, u"LedUnits", leds);
        a.write<uint8_t>(5, heater, u"Heater");
    };
}

// The times 2.5, 0.5 and 1.25 can be held exactly by a float, so expectLed can compare them with
// EXPECT_EQ. A value such as 0.1 is better avoided here.
const Led statusLed{1, 2.5f, {255, 0, 0, 255}, 0.5f, 1.25f, {1, 4}, {{0, 255, 0, 255}, {0, 0, 255, 128}}};
const Led recordLed{2, 0.0f, {0, 0, 0, 255}, 0.0f, 0.0f, {7}, {{9, 8, 7, 6}}};

Hardware::LedUnit ledOf(const Led& led) {
    Hardware::LedUnit unit;
    unit.UseType = led.useType;
    unit.AutoOffTime = led.autoOff;
    unit.Color = Q7RgbColor(led.color[0], led.color[1], led.color[2], led.color[3]);
    unit.BlinkDwellTime = led.dwell;
    unit.BlinkInterval = led.interval;
    // The colours are keyed by their type. If a type occurred twice, the last colour would win
    // here, but reading an archive keeps the first, so use this helper with distinct types only.
    for (size_t i = 0; i < led.types.size(); ++i) {
        const auto& c = led.colors[i];
        unit.Colors[led.types[i]] = Q7RgbColor(c[0], c[1], c[2], c[3]);
    }
    return unit;
}

void expectColor(const Q7RgbColor& color, std::array<uint8_t, 4> expected) {
    // Comparing the four parts as one array makes a failure print the whole colour, in the order
    // red, green, blue, alpha.
    EXPECT_EQ((std::array<uint8_t, 4>{color.red, color.green, color.blue, color.alpha}), expected);
}

void expectLed(const Hardware::LedUnit& unit, const Led& led) {
    EXPECT_EQ(unit.UseType, led.useType);
    EXPECT_EQ(unit.AutoOffTime, led.autoOff);
    expectColor(unit.Color, led.color);
    EXPECT_EQ(unit.BlinkDwellTime, led.dwell);
    EXPECT_EQ(unit.BlinkInterval, led.interval);
    // The sizes are checked first: when they agree and each expected type is found, the unit can
    // have no further colours.
    ASSERT_EQ(unit.Colors.size(), led.types.size());
    for (size_t i = 0; i < led.types.size(); ++i) expectColor(unit.Colors.at(led.types[i]), led.colors[i]);
}

Hardware filledHardware() {
    Hardware record;
    Hardware::VideoInput first;
    // Entered with type 9 before 2, but laid out below as {2, 9} and {200, 900}: a table is
    // written in ascending order of its types, each value staying with its type.
    first.Values = {{9, 900}, {2, 200}};
    first.Type = 1;
    first.Mode = 3;
    first.Width = 1920;
    first.Height = 1080;
    first.FrameRate = 30;
    // Type, Mode and the table are left as they start, which the layout below states as 0, 0 and
    // two empty halves.
    Hardware::VideoInput second;
    second.Width = 704;
    second.Height = 576;
    second.FrameRate = 25;
    record.VideoInputs = {first, second};
    // 65535 is the largest value a 16-bit entry can hold, and type 300 would not fit into a byte,
    // so a narrower type on either half would be noticed.
    record.Values = {{300, 1}, {12, 65535}};
    record.LedUnits = {ledOf(statusLed), ledOf(recordLed)};
    record.Heater = 2;
    return record;
}

// Building this copies statusLed and recordLed while the program is being initialised. Objects in
// one source file are set up in the order they are defined, so this has to stay below those two.
const Fill filledHardwareItems = hardwareItems(
    {inputItems({2, 9}, {200, 900}, 1, 3, 1920, 1080, 30), inputItems({}, {}, 0, 0, 704, 576, 25)}, {12, 300},
    {65535, 1}, {ledItems(statusLed), ledItems(recordLed)}, 2);

TEST(CameraHardwareSettingsTest, TwoInputsAndTwoLedUnitsStoredAndReadBack) {
    const Hardware record = filledHardware();
    const auto make = [] { return std::make_unique<Hardware>(); };
    expectStoredForms(record, filledHardwareItems, make);
    expectDamageSurvived(binaryOf(record), make);
    for (bool xml : {false, true}) {
        Hardware read;
        readFrom(xml, filledHardwareItems, read);
        ASSERT_EQ(read.VideoInputs.size(), 2u);
        EXPECT_EQ(read.VideoInputs[0].Values, (Hardware::ValueTable{{2, 200}, {9, 900}}));
        EXPECT_EQ(read.VideoInputs[0].Mode, 3);
        EXPECT_EQ(read.VideoInputs[1].Height, 576);
        // The second input must not pick up entries from the first, whose table is read just
        // before it.
        EXPECT_TRUE(read.VideoInputs[1].Values.empty());
        EXPECT_EQ(read.Values, (Hardware::ValueTable{{12, 65535}, {300, 1}}));
        ASSERT_EQ(read.LedUnits.size(), 2u);
        expectLed(read.LedUnits[0], statusLed);
        expectLed(read.LedUnits[1], recordLed);
        EXPECT_EQ(read.Heater, 2);
    }
}

TEST(CameraHardwareSettingsTest, EmptyTablesAndListsInBothArchiveKinds) {
    // A new record: empty elements for the lists and the value table in a tree, only the
    // heater in a binary archive.
    const Hardware fresh;
    expectForms(fresh, hardwareItems({}, {}, {}, {}, 0));
    EXPECT_EQ(binaryOf(fresh), binaryOf([](Q7Archive& a) { a.write<uint8_t>(5, 0, u"Heater"); }));
    EXPECT_NE(xmlOf(fresh).find("ValueType"), std::string::npos);
    // An LED unit without colours writes neither "Types" nor "Values", in a tree too.
    const Hardware::LedUnit led;
    // A new colour is black with alpha 255, not four zeros.
    expectColor(led.Color, {0, 0, 0, 255});
    const Led plain{0, 0.0f, {0, 0, 0, 255}, 0.0f, 0.0f, {}, {}};
    expectForms(led, ledItems(plain));
    // The plural matters: the always present UseType contains "Type" but not "Types", so the
    // search does not hit it by mistake.
    EXPECT_EQ(xmlOf(led).find("Types"), std::string::npos);
    EXPECT_EQ(xmlOf(led).find("Values"), std::string::npos);
}

TEST(CameraHardwareSettingsTest, ReadingFollowsEachTablesRules) {
    // The hardware record: inputs, values and LED units start from none; Heater 255 when missing.
    struct Case {
        const char* what;
        Fill stored;
        size_t inputs;
        Hardware::ValueTable values;
        size_t leds;
        uint8_t heater;
    };
    // With types [5, 5] and values [1, 2] the second entry overwrites the first and {5, 2}
    // remains. Three types against two values give an empty table and not the two pairs that would
    // fit.
    const Case cases[] = {
        {"nothing stored", [](Q7Archive&) {}, 0, {}, 0, 255},
        {"value types [5, 5] and values [1, 2]", valueTable(2, {5, 5}, {1, 2}), 0, {{5, 2}}, 0, 255},
        {"three value types and two values", valueTable(2, {1, 2, 3}, {1, 2}), 0, {}, 0, 255},
        {"value types without values",
         [](Q7Archive& a) { numbers<uint16_t>(a, 2, u"ValueType", {1}); }, 0, {}, 0, 255},
        {"one input and one LED unit",
         [](Q7Archive& a) {
             list(a, 1, u"VideoInput", {[](Q7Archive&) {}});
             list(a, 4, u"LedUnits", {[](Q7Archive&) {}});
             a.write<uint8_t>(5, 0, u"Heater");
         },
         1, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            // The record is full at the start, so an empty result proves that the old content was
            // cleared. Its heater is 2, which keeps a held value apart from the 255 for a missing
            // item.
            Hardware read = filledHardware();
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.VideoInputs.size(), c.inputs);
            EXPECT_EQ(read.Values, c.values);
            EXPECT_EQ(read.LedUnits.size(), c.leds);
            EXPECT_EQ(read.Heater, c.heater);
            // The elements read are new ones, not the ones the record held.
            if (c.inputs != 0) {
                EXPECT_TRUE(read.VideoInputs[0].Values.empty());
                // The held first input was 1920 wide. A width of 0 shows that an empty element
                // produced a new input, while the camera and audio lists read over the elements
                // they hold.
                EXPECT_EQ(read.VideoInputs[0].Width, 0);
            }
            if (c.leds != 0) expectLed(read.LedUnits[0], {0, 0.0f, {0, 0, 0, 255}, 0.0f, 0.0f, {}, {}});
        }
    }
}

TEST(CameraHardwareSettingsTest, AVideoInputKeepsItsTableUnlessBothHalvesAgree) {
    struct Case {
        const char* what;
        Fill stored;
        Hardware::ValueTable values;
        uint16_t width;
    };
    // These are the entries of the first input of filledHardware and must be kept in step with it.
    const Hardware::ValueTable held{{2, 200}, {9, 900}};
    // An incomplete or uneven table leaves an input's entries alone, whereas the hardware record's
    // own table is emptied in that situation. A matching pair replaces the table as a whole: after
    // [5, 5] and [1, 2] the held types 2 and 9 are gone.
    const Case cases[] = {
        {"no Value", [](Q7Archive& a) { numbers<uint16_t>(a, 1, u"ValueType", {4}); }, held, 1920},
        {"no ValueType", [](Q7Archive& a) { numbers<uint16_t>(a, 2, u"Value", {4}); }, held, 1920},
        {"counts differ", valueTable(1, {1, 2}, {3}), held, 1920},
        {"[5, 5] and [1, 2]", valueTable(1, {5, 5}, {1, 2}), {{5, 2}}, 1920},
        {"a new width only", [](Q7Archive& a) { a.write<uint16_t>(5, 640, u"Width"); }, held, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            // A fresh copy for each pass keeps one read from influencing the next.
            Hardware::VideoInput read = filledHardware().VideoInputs[0];
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.Values, c.values);
            EXPECT_EQ(read.Width, c.width);
            // No row stores a frame rate, so the held 30 must survive in all of them.
            EXPECT_EQ(read.FrameRate, 30);
        }
    }
    // Two empty halves in a tree empty the table.
    Hardware::VideoInput read = filledHardware().VideoInputs[0];
    // In a tree both halves are present with length 0, so they agree and replace the table by
    // nothing. This is done with XML alone, as a binary archive leaves empty arrays out and the
    // halves would count as missing.
    readXml(xmlOf(valueTable(1, {}, {})), read);
    EXPECT_TRUE(read.Values.empty());
}

TEST(CameraHardwareSettingsTest, AnLedUnitReplacesItsColoursOnReading) {
    // Types and colours may differ in number here, and both items are passed on even when empty.
    // ledItems cannot lay out such tables.
    const auto colours = [](std::vector<uint16_t> types, std::vector<std::array<uint8_t, 4>> values) {
        return Fill([=](Q7Archive& a) {
            numbers<uint16_t>(a, 6, u"Types", types);
            std::vector<Fill> elements;
            for (const auto& c : values) elements.push_back(colorItems(c[0], c[1], c[2], c[3]));
            list(a, 7, u"Values", elements);
        });
    };
    struct Case {
        const char* what;
        Fill stored;
        std::vector<uint16_t> types;
        std::vector<std::array<uint8_t, 4>> colors;
    };
    // For a repeated type the first colour stays, the opposite of the value tables, where the last
    // value wins. Unequal halves give no colours at all, not even the pairs that would fit.
    const Case cases[] = {
        {"types [5, 5] keep the first colour", colours({5, 5}, {{1, 1, 1, 1}, {2, 2, 2, 2}}), {5}, {{1, 1, 1, 1}}},
        {"three types and two colours", colours({1, 2, 3}, {{1, 1, 1, 1}, {2, 2, 2, 2}}), {}, {}},
        {"no colour table", [](Q7Archive&) {}, {}, {}},
        {"types without colours", [](Q7Archive& a) { numbers<uint16_t>(a, 6, u"Types", {1}); }, {}, {}},
        {"two in descending order", colours({9, 3}, {{9, 9, 9, 9}, {3, 3, 3, 3}}), {3, 9}, {{3, 3, 3, 3}, {9, 9, 9, 9}}},
        // A stored colour without alpha is opaque.
        {"a colour with only red",
         [](Q7Archive& a) {
             // Key 30 is the red part. With red 200 alone, green and blue are 0 and alpha is 255.
             numbers<uint16_t>(a, 6, u"Types", {8});
             list(a, 7, u"Values", {[](Q7Archive& c) { c.write<uint8_t>(30, 200, u"Red"); }});
         },
         {8}, {{200, 0, 0, 255}}},
        // Groups without colour items leave new colours as they start.
        {"colours stored as texts",
         [](Q7Archive& a) {
             numbers<uint16_t>(a, 6, u"Types", {8});
             strings(a, 7, u"Values", {Q7String(u"red")});
         },
         {8}, {{0, 0, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Hardware::LedUnit read = ledOf(statusLed);
            readFrom(xml, c.stored, read);
            // The rows store nothing but the colour table, so the remaining fields must still be
            // statusLed's. The table is the exception: it does not keep the held types 1 and 4,
            // even when nothing is stored.
            Led expected = statusLed;
            expected.types = c.types;
            expected.colors = c.colors;
            expectLed(read, expected);
        }
    }
}

TEST(CameraHardwareSettingsTest, DamagedTablesFailWithTheArchivesException) {
    struct Case {
        const char* what;
        Fill stored;
        int32_t binaryCode;
        int32_t xmlCode;
    };
    // Wraps the content in a list with one LED unit, so that the failure starts two levels below
    // the hardware record.
    const auto inLed = [](Fill content) {
        return Fill([content](Q7Archive& a) { list(a, 4, u"LedUnits", {content}); });
    };
    const Case cases[] = {
        {"colours that are not colours",
         inLed([](Q7Archive& u) {
             numbers<uint16_t>(u, 6, u"Types", {1});
             // The types half is sound and of the right length, so the read gets as far as the
             // colour, where red is stored with 32 bits in place of 8.
             list(u, 7, u"Values", {[](Q7Archive& c) { c.write<uint32_t>(30, 7u, u"Red"); }});
         }),
         Q7Archive::WrongType, Q7Archive::WrongType},
        {"value types of another width",
         [](Q7Archive& a) {
             const uint32_t wide[] = {1};
             a.writeArray(2, wide, 1, u"ValueType");
             // A proper values half is stored too, so the width of the types is the only thing
             // wrong with the table.
             numbers<uint16_t>(a, 3, u"Value", {1});
         },
         Q7Archive::WrongSize, Q7Archive::WrongType},
        {"LED units of another type", [](Q7Archive& a) { a.write<uint8_t>(4, 1, u"LedUnits"); }, -2, -2},
        {"a heater of another type", [](Q7Archive& a) { a.write<uint16_t>(5, 1, u"Heater"); },
         Q7Archive::WrongType, Q7Archive::WrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Hardware read;
            const int32_t expected = xml ? c.xmlCode : c.binaryCode;
            const int32_t code = archiveFailureCode([&] { readFrom(xml, c.stored, read); });
            if (expected != -2) {
                EXPECT_EQ(code, expected);
            }
        }
    }
    // Halves claiming more than the archive holds are refused before anything is sized by them.
    for (uint8_t key : {2, 3}) {
        SCOPED_TRACE(key);
        const Fill stored = [key](Q7Archive& a) {
            // Lays out both halves, the one named by key with a false count and the other with a
            // single proper entry. Writing uint8_t out makes k a byte like the keys it is compared
            // with and passed on as.
            for (uint8_t k : {uint8_t{2}, uint8_t{3}}) {
                if (k != key) {
                    numbers<uint16_t>(a, k, k == 2 ? u"ValueType" : u"Value", {1});
                    continue;
                }
                a.createGroup(k);
                a.pathInto(k);
                // 50000000 entries of 16 bits would take 100000000 bytes, while the data below is
                // one entry of 2 bytes.
                a.write<uint32_t>(1, 50000000u);
                const uint16_t one[] = {1};
                a.writeBinary(2, one, 2);
                a.pathOut();
            }
        };
        Hardware read;
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(stored), read); }), Q7Archive::Corrupt);
    }
}

}  // namespace
}  // namespace Morv::testing
