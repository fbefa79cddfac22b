/*
 * Checks the network record of a service: its version, two password texts, a list of address
 * items, the name-service address and port, and an optional login element of a class chosen by a
 * stored type. Helpers build the archive and stream forms by hand from the same values as a sample
 * record, so writing and reading are each checked against bytes the record's code did not make.
 * Other tests change or leave out single parts to fix the order of records, the treatment of older
 * data and the failures on missing groups and oversized counts. The fixture sets the password
 * secrets before each test; the last test also turns on the global encryption switch, which the
 * fixture turns off again.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "HeldRecordTestSupport.h"
#include "PasswordTestSupport.h"
#include "admin/ServiceNetworkInfo.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using Item = ServiceNetworkInfo::NetworkInfoItem;
using ISS = LoginInfoExtraElementISS;
using Ruvek = LoginInfoExtraElementRuvek;

// Fills the ports with consecutive numbers, so each shows its own index: with 80 as the first,
// ports[2] is 82 and ports[12] is 92. A port stored in the wrong place is then visible.
Item makeItem(int32_t kind, const char16_t* address, std::array<uint8_t, 6> mac, uint16_t firstPort) {
    Item item;
    item.kind = kind;
    item.address = Q7String(address);
    item.macAddress = mac;
    for (size_t i = 0; i < item.ports.size(); ++i) item.ports[i] = static_cast<uint16_t>(firstPort + i);
    return item;
}

// The archive form of an item has four keys and the first eleven ports; the last two are left out,
// unlike in appendItem.
std::vector<HandItem> itemMembers(const Item& item) {
    const std::vector<uint16_t> ports(item.ports.begin(), item.ports.begin() + 11);
    return {scalarItem<int32_t>(1, item.kind), stringItem(2, item.address.toStdString()),
            arrayItem<uint8_t>(1 + 2, std::vector<uint8_t>(item.macAddress.begin(), item.macAddress.end())),
            arrayItem<uint16_t>(4, ports)};
}

// The stream form has no keys. The six MAC bytes and the thirteen ports stand without a count,
// because their number is fixed; the address is a text of variable length.
void appendItem(Bytes& bytes, const Item& item) {
    append<int32_t>(bytes, item.kind);
    appendText(bytes, item.address.toStdString());
    bytes.insert(bytes.end(), item.macAddress.begin(), item.macAddress.end());
    for (uint16_t port : item.ports) append<uint16_t>(bytes, port);
}

// The ISS element's items: the type, the MAC list in group 2 and the values in group 3.
std::vector<HandItem> issMembers(const std::vector<std::vector<uint8_t>>& macs, std::vector<HandItem> values,
                                 int32_t type = 0) {
    // Each MAC address becomes a list element of its own, with the bytes under key 1. Without
    // addresses group 2 is still written, but empty, since a reader insists on the group and not
    // on the list.
    std::vector<std::vector<HandItem>> elements;
    for (const auto& mac : macs) elements.push_back({arrayItem<uint8_t>(1, mac)});
    std::vector<HandItem> group2;
    if (!macs.empty()) group2.push_back(listOf(1, elements));
    return {scalarItem<int32_t>(1, type), groupItem(2, group2), groupItem(3, std::move(values))};
}

// A record with no field left at its default, next to the two forms it must take. The expected
// bytes repeat most values as literals, so a change in the constructor has to be made in
// archived() and streamed() as well.
struct Sample {
    ServiceNetworkInfo record;
    std::shared_ptr<ISS> iss = std::make_shared<ISS>();

    Sample() {
        record.text2 = Q7String(u"pw-two");
        record.text3 = Q7String(u"pw-three");
        record.items = {makeItem(1, u"10.0.0.1", {0, 1, 2, 3, 4, 5}, 80), makeItem(7, u"host", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}, 1)};
        record.nameServiceAddress = Q7String(u"10.9.9.9");
        record.nameServicePort = 10089;
        record.value7 = true;
        iss->macAddresses = {MacAddress({1, 2, 3, 4, 5, 6})};
        iss->value1 = 2;
        iss->value16 = 300;
        iss->text17 = Q7String(u"iss-pw");
        iss->value19 = 3;
        iss->value20 = 1;
        // The element is held as its base type in the record, while iss keeps the concrete type
        // for setting the fields above.
        record.loginElement = iss;
    }

    Bytes archived() const {
        // The numbers in the names of the fields are their keys: text2 is under 2, value7 under 7,
        // and in the element's group 3 value16 is under 16. The login element is the object under
        // key 10.
        return handArchive(
            {groupItem(1, {scalarItem<int32_t>(1, 514)}), stringItem(2, "pw-two"), stringItem(3, "pw-three"),
             listOf(4, {itemMembers(record.items[0]), itemMembers(record.items[1])}), stringItem(5, "10.9.9.9"),
             scalarItem<uint16_t>(6, 10089), scalarItem<bool>(7, true),
             groupItem(10, issMembers({{1, 2, 3, 4, 5, 6}},
                                      {scalarItem<int32_t>(1, 2), scalarItem<int32_t>(16, 300), stringItem(17, "iss-pw"),
                                       scalarItem<int32_t>(19, 3), scalarItem<int32_t>(20, 1)}))});
    }

    // Not the archive's order: the name-service address and port come before the items.
    Bytes streamed() const {
        Bytes bytes;
        append<uint32_t>(bytes, 514);
        appendText(bytes, "pw-two");
        appendText(bytes, "pw-three");
        appendText(bytes, "10.9.9.9");
        append<uint16_t>(bytes, 10089);
        append<uint32_t>(bytes, 2);
        appendItem(bytes, record.items[0]);
        appendItem(bytes, record.items[1]);
        // The first of these two bytes is value7, the second says that a login element follows.
        // Next come its type 0, a count of one MAC address, and that address with its own count of
        // six bytes.
        bytes.push_back(1);
        bytes.push_back(1);
        append<int32_t>(bytes, 0);
        append<uint32_t>(bytes, 1);
        append<uint32_t>(bytes, 6);
        for (uint8_t b = 1; b <= 6; ++b) bytes.push_back(b);
        // The ISS values follow in the order of their keys: value1, value16, text17, value19 and
        // value20.
        append<int32_t>(bytes, 2);
        append<int32_t>(bytes, 300);
        appendText(bytes, "iss-pw");
        append<int32_t>(bytes, 3);
        append<int32_t>(bytes, 1);
        return bytes;
    }
};

class ServiceNetworkInfoTest : public PasswordTest {};

TEST_F(ServiceNetworkInfoTest, TwoItemsAndAnIssElementByteForByteAndBackFromEachForm) {
    const Sample sample;
    const Bytes archived = sample.archived();
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { sample.record.archive(a); }), archived);
    EXPECT_EQ(streamBytes(sample.record), sample.streamed());

    ServiceNetworkInfo fromBinary, fromXml, fromStream;
    // The binary and stream forms are read from the handmade bytes, so a mistake made alike in
    // writing and reading cannot cancel out. XML goes through the record's own writer.
    readArchive(archived, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    roundTripXml(sample.record, fromXml);
    readStream(sample.streamed(), fromStream);
    for (const ServiceNetworkInfo* back : {&fromBinary, &fromXml, &fromStream}) {
        EXPECT_TRUE(back->equals(sample.record));
        EXPECT_FALSE(back->less(sample.record));
        EXPECT_FALSE(sample.record.less(*back));
        auto* element = dynamic_cast<ISS*>(back->loginElement.get());
        ASSERT_NE(element, nullptr);
        // equals does not look at the MAC list, so the addresses need a check of their own.
        ASSERT_EQ(element->macAddresses.size(), 1u);
        EXPECT_EQ(element->macAddresses[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(back->items[1].kind, 7);
    }
    // The last two ports travel in the stream only.
    EXPECT_EQ(fromStream.items[0].ports[12], 92);
    EXPECT_EQ(fromBinary.items[0].ports[12], 0);
    // An item shows its third port, 80 + 2 = 82 and 1 + 2 = 3, with the kind in brackets. The name
    // service appears without its port 10089.
    EXPECT_EQ(sample.record.toString(), Q7String(u"[namvo:10.9.9.9][10.0.0.1:82(1)][host:3(7)]"));
    // No password in the text form.
    EXPECT_EQ(sample.record.toString().find(Q7String(u"pw")), Q7String::npos);
}

TEST_F(ServiceNetworkInfoTest, TheDefaultRecordAndItsDescription) {
    // The null entry stands for a newly constructed record, so the shared default and a fresh one
    // go through the same checks. The cast gives both list entries the same type.
    for (const ServiceNetworkInfo* record : {&defaultServiceNetworkInfo, static_cast<const ServiceNetworkInfo*>(nullptr)}) {
        const ServiceNetworkInfo fresh;
        const ServiceNetworkInfo& r = record ? *record : fresh;
        EXPECT_EQ(r.version.value, 514u);
        EXPECT_EQ(r.nameServicePort, 10088);
        EXPECT_EQ(r.toString(), Q7String(u"[namvo:0.0.0.0]"));
        EXPECT_EQ(r.loginElement, nullptr);
    }
    // No copy is made by clone.
    EXPECT_EQ(defaultServiceNetworkInfo.clone(), nullptr);
    // An empty list is still written; there is no login element.
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { defaultServiceNetworkInfo.archive(a); }),
              handArchive({groupItem(1, {scalarItem<int32_t>(1, 514)}), stringItem(2, ""), stringItem(3, ""),
                           listOf(4, {}), stringItem(5, "0.0.0.0"), scalarItem<uint16_t>(6, 10088),
                           scalarItem<bool>(7, false)}));
}

TEST_F(ServiceNetworkInfoTest, AnItemShowsItsThirdPortWhenSetElseItsFirst) {
    struct Case {
        uint16_t first;
        uint16_t third;
        const char16_t* text;
    };
    // A third port of 0 counts as not set. The item then shows its first port, even when that is 0
    // too.
    for (const Case& c : {Case{80, 0, u"cam:80(4)"}, Case{80, 8080, u"cam:8080(4)"}, Case{0, 0, u"cam:0(4)"}}) {
        Item item;
        item.kind = 4;
        item.address = Q7String(u"cam");
        item.ports[0] = c.first;
        item.ports[2] = c.third;
        EXPECT_EQ(item.toString(), Q7String(c.text));
    }
}

TEST_F(ServiceNetworkInfoTest, VersionTwoFiftySixRenumbersTheItemKinds) {
    struct Case {
        uint32_t version;
        std::vector<int32_t> kinds;
    };
    // The kinds 1, 2, 7, 5 and -1 are stored under both versions. Under 256 a 7 comes back as 3,
    // and 5 and -1 come back as 0; under 514 they come back unchanged.
    for (const Case& c : {Case{256, {1, 2, 3, 0, 0}}, Case{514, {1, 2, 7, 5, -1}}}) {
        SCOPED_TRACE(c.version);
        ServiceNetworkInfo stored;
        stored.version.value = c.version;
        for (int32_t kind : {1, 2, 7, 5, -1}) stored.items.push_back(makeItem(kind, u"a", {}, 1));
        ServiceNetworkInfo fromArchive, fromStream;
        roundTripBinary(stored, fromArchive);
        readStream(streamBytes(stored), fromStream);
        for (const ServiceNetworkInfo* back : {&fromArchive, &fromStream}) {
            ASSERT_EQ(back->items.size(), 5u);
            for (size_t i = 0; i < 5; ++i) EXPECT_EQ(back->items[i].kind, c.kinds[i]);
        }
    }
}

TEST_F(ServiceNetworkInfoTest, ItemsReadTheirKeysAsTheyAreThere) {
    // Ports 12 and 13 keep what they held; more than six MAC bytes give the first six; fewer
    // ports than eleven leave the rest.
    Item item = makeItem(3, u"x", {9, 9, 9, 9, 9, 9}, 500);
    // Kind and address have no key here and stay as they were. Two ports replace ports[0] and
    // ports[1], so ports[2] is still 500 + 2 = 502 and ports[12] still 512.
    readArchive(handArchive({arrayItem<uint8_t>(3, {1, 2, 3, 4, 5, 6, 7, 8}), arrayItem<uint16_t>(4, {11, 12})}),
                [&](Q7Archive& a) { item.unarchive(a); });
    EXPECT_EQ(item.kind, 3);
    EXPECT_EQ(item.address, Q7String(u"x"));
    EXPECT_EQ(item.macAddress, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(item.ports[0], 11);
    EXPECT_EQ(item.ports[1], 12);
    EXPECT_EQ(item.ports[2], 502);
    EXPECT_EQ(item.ports[12], 512);
    // Equality and order look at the first eleven ports only.
    Item a = makeItem(1, u"a", {}, 1), b = a;
    // The thirteenth port was 13 in both copies and is now 999 in one, yet the items stay equal
    // and neither is less.
    b.ports[12] = 999;
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.less(b) || b.less(a));
    struct Order {
        const char* what;
        Item smaller;
        Item larger;
    };
    // In the first four pairs the smaller item has the larger values in the later fields, so the
    // order comes out right only if the named field decides. The numbers also test the sign: -1
    // must come before 0, whereas the byte 0x80 must come after 0x7F and port 0x8000 after 0x7FFF.
    const std::vector<Order> orders = {
        {"kind, signed", makeItem(-1, u"z", {9}, 9), makeItem(0, u"a", {}, 1)},
        {"address", makeItem(1, u"ab", {9}, 9), makeItem(1, u"b", {}, 1)},
        {"address prefix", makeItem(1, u"a", {9}, 9), makeItem(1, u"ab", {}, 1)},
        {"MAC bytes, unsigned", makeItem(1, u"a", {1, 0x7F}, 9), makeItem(1, u"a", {1, 0x80}, 1)},
        {"ports, unsigned", makeItem(1, u"a", {}, 0x7FFF), makeItem(1, u"a", {}, 0x8000)},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.what);
        EXPECT_TRUE(o.smaller.less(o.larger));
        EXPECT_FALSE(o.larger.less(o.smaller));
        EXPECT_TRUE(o.smaller.notEquals(o.larger));
    }
}

TEST_F(ServiceNetworkInfoTest, RecordsOrderByTheirFirstDifferingField) {
    const Sample sample;
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and change the
        // record they are given.
        void (*change)(ServiceNetworkInfo&);
    };
    // Each change makes one field larger and leaves the others alone, so a field left out of the
    // comparison makes its case fail. The last letter of a text moves up by one, or the address
    // gains a character.
    const std::vector<Case> cases = {
        {"version", [](ServiceNetworkInfo& r) { r.version.value = 515; }},
        {"text2", [](ServiceNetworkInfo& r) { r.text2 = Q7String(u"pw-twp"); }},
        {"text3", [](ServiceNetworkInfo& r) { r.text3 = Q7String(u"pw-thref"); }},
        {"more items", [](ServiceNetworkInfo& r) { r.items.push_back(Item()); }},
        {"an item", [](ServiceNetworkInfo& r) { r.items[1].kind = 8; }},
        {"name-service address", [](ServiceNetworkInfo& r) { r.nameServiceAddress = Q7String(u"10.9.9.90"); }},
        {"name-service port", [](ServiceNetworkInfo& r) { r.nameServicePort = 10090; }},
        {"value7", [](ServiceNetworkInfo& r) { r.value7 = true; }},
        {"login element", [](ServiceNetworkInfo& r) { r.loginElement = createLoginInfoExtraElement(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceNetworkInfo smaller = sample.record;
        // The sample already has value7 set, so the change to true would make no difference. The
        // smaller record starts from false instead.
        if (std::string(c.what) == "value7") smaller.value7 = false;
        // Type 0 sorts before the type 1 that the change puts in, so both sides get a newly made
        // element.
        if (std::string(c.what) == "login element") smaller.loginElement = createLoginInfoExtraElement(0);
        // The copy is taken after the two adjustments; taken earlier, the records would differ in
        // more than the changed field.
        ServiceNetworkInfo larger = smaller;
        c.change(larger);
        EXPECT_TRUE(smaller.less(larger));
        EXPECT_FALSE(larger.less(smaller));
        EXPECT_TRUE(smaller.notEquals(larger));
    }
}

TEST_F(ServiceNetworkInfoTest, MacAddressesShowSixBytesAndHashTheirBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char16_t* text;
        uint32_t hash;
    };
    // Fewer than six bytes give an empty text, and a seventh byte is not shown. Letters come out
    // in upper case.
    const std::vector<Case> cases = {
        {{}, u"", 0},
        {{0}, u"", 0x9e3779b9u},
        {{1, 2, 3, 4, 5}, u"", 0},
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, u"00-1A-2B-3C-4D-5E", 0xde33db9bu},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, u"FF-FF-FF-FF-FF-FF", 0x93e149c1u},
        {{0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67}, u"AB-CD-EF-01-23-45", 0},
    };
    for (const Case& c : cases) {
        const MacAddress mac(c.bytes);
        EXPECT_EQ(mac.toString(), Q7String(c.text));
        // A 0 in the table means that the hash is not checked, except for the empty address, whose
        // hash really is 0. The cases of five and seven bytes therefore check the text alone.
        if (c.hash != 0 || c.bytes.empty()) {
            EXPECT_EQ(mac.hash(), c.hash);
        }
    }
    // Key 1 only when there are bytes; a missing key empties them.
    const MacAddress mac({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { mac.archive(a); }), handArchive({arrayItem<uint8_t>(1, {1, 2, 3, 4, 5, 6})}));
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { MacAddress().archive(a); }), handArchive({}));
    // Starts with one byte, so an empty result shows that reading cleared it.
    MacAddress back({7});
    readArchive(handArchive({}), [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back.bytes.empty());
    std::unique_ptr<Q7Object> copy(mac.clone());
    EXPECT_EQ(dynamic_cast<MacAddress*>(copy.get())->bytes, mac.bytes);
}

TEST_F(ServiceNetworkInfoTest, OlderIssElementsTakeValue19FromKey18AndDeriveValue20) {
    struct Case {
        const char* what;
        std::vector<HandItem> values;
        int32_t value19;
        int32_t value20;
    };
    // When key 19 is missing, value19 is 1 or 0 after the boolean under key 18, or 0 without
    // either. When key 20 is missing, value20 follows from value19: 3 gives 1, while 0 and 1 give
    // 0. A stored key 20, such as 7, is taken as it is.
    const std::vector<Case> cases = {
        {"key 18 on", {scalarItem<bool>(18, true)}, 1, 0},
        {"key 18 off", {scalarItem<bool>(18, false)}, 0, 0},
        {"neither", {}, 0, 0},
        {"key 19 is 3", {scalarItem<int32_t>(19, 3)}, 3, 1},
        {"key 19 wins over key 18", {scalarItem<bool>(18, true), scalarItem<int32_t>(19, 3)}, 3, 1},
        {"key 20 stored", {scalarItem<int32_t>(19, 3), scalarItem<int32_t>(20, 7)}, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ISS element;
        // 42 is not an expected result, so a value that reading left untouched is noticed.
        element.value19 = 42;
        element.value20 = 42;
        // The members are wrapped in a group under key 1 because readObject looks for the element
        // as an object under a key.
        readArchive(handArchive({groupItem(1, issMembers({}, c.values))}),
                    [&](Q7Archive& a) { a.readObject(1, element); });
        EXPECT_EQ(element.value19, c.value19);
        EXPECT_EQ(element.value20, c.value20);
        EXPECT_EQ(element.value16, 200);
    }
}

TEST_F(ServiceNetworkInfoTest, ElementsAreMadeAndReadByTheirStoredType) {
    // The type of a made element and that of a read one are listed apart because they can differ:
    // for the unknown type 5 the factory gives an element of type -1, while reading keeps the 5.
    struct Case {
        int32_t type;
        int32_t madeType;
        int32_t readType;
        bool iss;
        bool ruvek;
    };
    for (const Case& c : {Case{0, 0, 0, true, false}, Case{1, 1, 1, false, true}, Case{5, -1, 5, false, false},
                          Case{-1, -1, -1, false, false}}) {
        SCOPED_TRACE(c.type);
        const LoginElementPtr made = createLoginInfoExtraElement(c.type);
        EXPECT_EQ(made->type, c.madeType);
        EXPECT_TRUE(made->macAddresses.empty());
        LoginElementPtr fromArchive;
        // Group 3 is present but empty, which is enough for the two known classes; their values
        // then have no key to be read from.
        readArchive(handArchive({groupItem(10, issMembers({}, {}, c.type))}),
                    [&](Q7Archive& a) { fromArchive = readLoginInfoExtraElement(a, 10); });
        Bytes stream;
        append<int32_t>(stream, c.type);
        append<uint32_t>(stream, 0);
        // Both known classes go on with two numbers and a text. ISS then has two more numbers,
        // Ruvek one more text. A generic element ends after its type and the MAC count.
        if (c.iss || c.ruvek) {
            append<int32_t>(stream, 1);
            append<int32_t>(stream, 200);
            appendText(stream, "");
            if (c.iss) append<int32_t>(stream, 0);
            if (c.iss) append<int32_t>(stream, 0);
            else appendText(stream, "");
        }
        Q7MemoryStream memory;
        load(memory, stream);
        const LoginElementPtr fromStream = readLoginInfoExtraElement(memory);
        // The reader must use up exactly the bytes of its class; a position short of the end or an
        // exception would mean that the fields after the element are misread.
        EXPECT_EQ(memory.position(), stream.size());
        for (const LoginElementPtr& back : {fromArchive, fromStream}) {
            EXPECT_EQ(back->type, c.readType);
            EXPECT_EQ(dynamic_cast<ISS*>(back.get()) != nullptr, c.iss);
            EXPECT_EQ(dynamic_cast<Ruvek*>(back.get()) != nullptr, c.ruvek);
        }
    }
    // A stream too short for the type: the element's own read fails.
    Q7MemoryStream shortStream;
    // Two bytes cannot fill the four-byte type.
    load(shortStream, Bytes{1, 0});
    EXPECT_THROW(readLoginInfoExtraElement(shortStream), Q7Exception);
}

TEST_F(ServiceNetworkInfoTest, ElementsCompareByTypeThenByTheirValues) {
    const auto iss = std::make_shared<ISS>();
    const auto ruvek = std::make_shared<Ruvek>();
    const LoginElementPtr none;
    // Elements of different classes must be comparable both ways without taking one for the other;
    // the type, 0 for ISS and 1 for Ruvek, decides first.
    EXPECT_FALSE(iss->equals(*ruvek));
    EXPECT_FALSE(ruvek->equals(*iss));
    EXPECT_TRUE(iss->less(*ruvek));
    EXPECT_FALSE(ruvek->less(*iss));
    // The MAC lists are not compared.
    auto withMac = std::make_shared<ISS>();
    withMac->macAddresses = {MacAddress({1, 2, 3, 4, 5, 6})};
    EXPECT_TRUE(iss->equals(*withMac));
    struct Case {
        const char* what;
        LoginElementPtr a;
        LoginElementPtr b;
        bool equal;
        bool less;
    };
    auto issText = std::make_shared<ISS>();
    issText->text17 = Q7String(u"a");
    auto ruvekText18 = std::make_shared<Ruvek>();
    ruvekText18->text18 = Q7String(u"a");
    // An empty pointer sorts before any element in these cases, and two empty ones are equal. The
    // factory gives an unknown type such as 7 the type -1, which is why the last case sorts before
    // ISS with its type 0.
    const std::vector<Case> cases = {
        {"both empty", none, none, true, false},
        {"empty first", none, iss, false, true},
        {"empty last", iss, none, false, false},
        {"ISS before Ruvek", iss, ruvek, false, true},
        {"ISS text17", iss, issText, false, true},
        {"Ruvek text18", ruvek, ruvekText18, false, true},
        {"generic by type", createLoginInfoExtraElement(7), iss, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(equalLoginElements(c.a, c.b), c.equal);
        EXPECT_EQ(lessLoginElements(c.a, c.b), c.less);
        // Where a is less than b, the reverse must not hold as well, or the order could not be
        // used for sorting.
        if (c.less) {
            EXPECT_FALSE(lessLoginElements(c.b, c.a));
        }
    }
    // Clones are of the same class, with every field and the MAC list.
    withMac->value19 = 3;
    // clone returns a new object that the caller owns.
    std::unique_ptr<Q7Object> copy(withMac->clone());
    auto* cloned = dynamic_cast<ISS*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->equals(*withMac));
    // Checked apart from equals, which would not notice a missing MAC list.
    EXPECT_EQ(cloned->macAddresses.size(), 1u);
}

TEST_F(ServiceNetworkInfoTest, MissingRequiredItemsAndHugeCountsAreTheReadersFailure) {
    const Sample sample;
    struct Case {
        const char* what;
        std::vector<HandItem> items;
    };
    // Except for the first and last case, the item list is present and empty, so reading gets as
    // far as the login element. Version and texts are missing throughout; the generic element
    // below reads without them, so they are not what fails.
    const std::vector<Case> cases = {
        {"no item list", {groupItem(1, {scalarItem<int32_t>(1, 514)})}},
        {"an element without group 2", {listOf(4, {}), groupItem(10, {scalarItem<int32_t>(1, 0)})}},
        {"an ISS element without group 3",
         {listOf(4, {}), groupItem(10, {scalarItem<int32_t>(1, 0), groupItem(2, {})})}},
        {"a Ruvek element without group 3",
         {listOf(4, {}), groupItem(10, {scalarItem<int32_t>(1, 1), groupItem(2, {})})}},
        {"an item count beyond the archive", {groupItem(4, {scalarItem<uint32_t>(1, 0x10000000u)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceNetworkInfo record;
        // Each case reads into a new record, so nothing from a failed read carries over.
        EXPECT_THROW(readArchive(handArchive(c.items), [&](Q7Archive& a) { record.unarchive(a); }), Q7Exception);
    }
    // A generic element needs only group 2.
    ServiceNetworkInfo generic;
    readArchive(handArchive({listOf(4, {}), groupItem(10, {scalarItem<int32_t>(1, 5), groupItem(2, {})})}),
                [&](Q7Archive& a) { generic.unarchive(a); });
    ASSERT_NE(generic.loginElement, nullptr);
    EXPECT_EQ(generic.loginElement->type, 5);

    // Stream counts larger than the data: items, MAC addresses, MAC bytes.
    Bytes head;
    append<uint32_t>(head, 514);
    for (int i = 0; i < 3; ++i) appendText(head, "");
    append<uint16_t>(head, 1);
    Bytes manyItems = head;
    append<uint32_t>(manyItems, 0x7FFFFFFFu);
    Bytes manyMacs = head;
    // No items, value7 off, a login element present, of type 0, and then a MAC count of 0x10000000
    // with nothing behind it.
    append<uint32_t>(manyMacs, 0);
    manyMacs.push_back(0);
    manyMacs.push_back(1);
    append<int32_t>(manyMacs, 0);
    append<uint32_t>(manyMacs, 0x10000000u);
    Bytes manyBytes = manyMacs;
    // Takes off the four bytes of the MAC count and puts a count of 1 in their place. The
    // oversized number is then the byte count of that one address.
    manyBytes.resize(manyBytes.size() - 4);
    append<uint32_t>(manyBytes, 1);
    append<uint32_t>(manyBytes, 0xFFFFFFF0u);
    for (const Bytes& bytes : {manyItems, manyMacs, manyBytes}) {
        ServiceNetworkInfo record;
        EXPECT_THROW(readStream(bytes, record), Q7Exception);
    }
}

TEST_F(ServiceNetworkInfoTest, PasswordTextsAreEncipheredOnlyWithTheSwitchAndAKeyedArchive) {
    const Q7String key(testKey);
    const Sample sample;
    // Switch off: plain texts, also in an archive with a key.
    EXPECT_EQ(keyedBytes(key, [&](Q7Archive& a) { sample.record.archive(a); }), sample.archived());

    passwordArchiveEncryption = true;
    const Bytes enciphered = keyedBytes(key, [&](Q7Archive& a) { sample.record.archive(a); });
    // Built from the whole range of bytes, so zero bytes do not end the text early and the search
    // covers the entire archive.
    const std::string text(enciphered.begin(), enciphered.end());
    for (const char* secret : {"pw-two", "pw-three", "iss-pw"}) EXPECT_EQ(text.find(secret), std::string::npos);
    // Each is a password record deciphered with the archive's key.
    readArchive(enciphered, [&](Q7Archive& a) {
        PasswordString stored;
        ASSERT_TRUE(a.readObject(2, stored));
        EXPECT_EQ(stored.get(&key), Q7String(u"pw-two"));
        // text2 is read at the root first; then the path moves to group 3 of the login element,
        // where text17 has its key.
        a.pathFromRoot({10, 3});
        ASSERT_TRUE(a.readObject(17, stored));
        EXPECT_EQ(stored.get(&key), Q7String(u"iss-pw"));
    });
    ServiceNetworkInfo back;
    // The record itself gets the key from the archive it is read from, and equals then compares
    // the deciphered texts.
    readKeyed(key, enciphered, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back.equals(sample.record));
    // Plain texts stored earlier still read with the switch on.
    ServiceNetworkInfo older;
    // The switch is still on here, so the reader has to tell a plain text from a password record
    // by what is stored under the key.
    readKeyed(key, sample.archived(), [&](Q7Archive& a) { older.unarchive(a); });
    EXPECT_TRUE(older.equals(sample.record));
}

}  // namespace
