/*
 * Tests the general item with its nested product information, then the record that joins thirteen
 * sections. Builder functions describe the expected archive content, and twin functions set the
 * same values on the records, so the two sides have to be changed together. Product information is
 * an archive inside a binary item, which makes damage to the inner bytes a failure of the outer
 * read. The record writes and reads only the sections named in the list its subCategories pointer
 * refers to, in that list's order, so a list must be bound before either.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Foundation/Q7Base64.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Setup/VAConfig.h"
#include "VAConfigTestSupport.h"

namespace Morv::testing {
namespace {

// ---- The nested product information ----

struct Identity {
    // With these default values the tests expect a plain Q7ProductInfo back, not one of the device
    // classes.
    uint32_t type = 9;
    uint32_t vendor = 3;
    std::vector<uint32_t> modelLine{999999};
    uint32_t oem = 40;
    // The text members point at string literals, which live as long as the program, so copies of
    // this struct can be kept in a Fill without further care.
    const char16_t* name = u"Analytics box";
    uint16_t firmwareType = 2;
    const char16_t* hw = u"H2";
    const char16_t* sw = u"1.4.0";
    const char16_t* build = u"b33";
    uint32_t languageSet = 1;
    std::vector<uint32_t> languages{};
};

// The product information's own items, in its table's order.
Fill identityItems(const Identity& p) {
    // Captures a copy, because the Fill runs later, when an argument such as the temporary
    // Identity{} is gone. The array pointers below refer to that copy.
    return [p](Q7Archive& a) {
        // Key 128 goes first although its number is the highest. The nested archive is compared
        // byte by byte, so the writing order matters as much as the values.
        a.write<uint8_t>(128, 1, u"version");
        a.write<uint32_t>(1, p.type, u"type");
        a.write<uint32_t>(2, p.vendor, u"vendor");
        a.writeArray<uint32_t>(3, p.modelLine.data(), static_cast<uint32_t>(p.modelLine.size()), u"modelLine");
        a.write<uint32_t>(4, p.oem, u"oem");
        writeText(a, 5, p.name, u"name");
        a.write<uint16_t>(6, p.firmwareType, u"firmwareType");
        writeText(a, 10, p.hw, u"hwVersion");
        writeText(a, 11, p.sw, u"swVersion");
        writeText(a, 12, p.build, u"swBuild");
        a.write<uint32_t>(20, p.languageSet, u"languageSet");
        // An empty language list leaves key 21 out, while modelLine is written whatever its
        // length.
        if (!p.languages.empty())
            a.writeArray<uint32_t>(21, p.languages.data(), static_cast<uint32_t>(p.languages.size()), u"languages");
    };
}

std::shared_ptr<Q7ProductInfo> productOf(const Identity& p) {
    auto info = std::make_shared<Q7ProductInfo>(p.type, p.vendor, 0, p.oem, Q7String(p.name));
    // Replaces the whole list, since the constructor call above passes 0 instead of the model
    // line.
    info->modelLine = p.modelLine;
    info->firmwareType = p.firmwareType;
    info->hwVersion = p.hw;
    info->swVersion = p.sw;
    info->swBuild = p.build;
    info->languageSet = p.languageSet;
    info->languages.insert(p.languages.begin(), p.languages.end());
    return info;
}

// A binary archive of its own holding the object's items at key 1.
Bytes innerArchive(const Fill& objectItems) {
    // Key 1 is counted within the inner archive and has nothing to do with the keys of the archive
    // that later carries these bytes.
    return binaryOf([&](Q7Archive& a) { a.writeObject(1, Items(objectItems), u""); });
}

std::string base64Of(const Bytes& bytes) {
    // Three bytes become four characters, rounded up, plus one place that the resize below removes
    // again. For 8 bytes: (8 + 2) / 3 = 3 groups, 12 characters, 13 places.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    base64Encode(text.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    text.resize(text.size() - 1);
    return text;
}

// Compares the fields in the Q7ProductInfo table only, so the class of the two objects has no
// influence. Tests that care about it compare typeid separately.
bool sameIdentity(const Q7ProductInfo& a, const Q7ProductInfo& b) {
    return record::equalFields(a, b, Q7ProductInfo::fields);
}

// ---- The general item ----

struct General {
    // The defaults have to equal those of a new VAConfigGeneralItem, because General{} is the
    // expected form of one.
    bool use = false;
    const char16_t* name = u"";
    const char16_t* mac = u"";
    Q7NetworkInfo network;
    // Raw bytes and not an Identity, so that a test can also store content that is cut short or no
    // archive at all. Without a value, key 5 is left out.
    std::optional<Bytes> product;
    int32_t camera = -1;
    uint8_t cameraType = 0;
    std::vector<uint32_t> detectionTypes;
    uint8_t trackSensitivity = 0;
    int32_t hostCamera = -1;
    std::vector<Q7PolygonF32> dynamicAreas;
    std::vector<Q7PolygonF32> nonTracking;
    // No value leaves key 13 out, which is different from the default 0, which is written.
    std::optional<uint8_t> backgroundSubtraction = uint8_t{0};
};

// Keys 1 to 13 in the written order, 8 before 7; key 4 only in a binary archive.
Fill generalItem(const General& g) {
    // Holds its own copy of g, since the Fill is run after callers such as generalItem(General{})
    // have dropped theirs.
    return [g](Q7Archive& a) {
        a.write<bool>(1, g.use, u"Use");
        writeText(a, 2, g.name, u"Name");
        writeText(a, 3, g.mac, u"RegisteredMac");
        if (!a.isTreeArchive()) a.writeObject(4, g.network, u"NetworkInfo");
        if (g.product) a.writeBinary(5, g.product->data(), static_cast<uint32_t>(g.product->size()), u"ProductInfo");
        a.write<int32_t>(6, g.camera, u"Camera");
        a.write<uint8_t>(8, g.cameraType, u"CameraType");
        // An empty set leaves nothing in either form, whereas the two area lists below still have
        // an array element in a tree archive when empty.
        if (!g.detectionTypes.empty())
            a.writeArray<uint32_t>(7, g.detectionTypes.data(), static_cast<uint32_t>(g.detectionTypes.size()),
                                   u"ForegroundDetectionTypes");
        a.write<uint8_t>(9, g.trackSensitivity, u"ObjectTrackSensitivity");
        a.write<int32_t>(10, g.hostCamera, u"HostCamera");
        objectList(a, 11, u"DynamicBackgroundArea", g.dynamicAreas);
        objectList(a, 12, u"NonTrackingArea", g.nonTracking);
        if (g.backgroundSubtraction) a.write<uint8_t>(13, *g.backgroundSubtraction, u"BackgroundSubtraction");
    };
}

Q7NetworkInfo networkOf(const char16_t* address) {
    Q7NetworkInfo info;
    info.Address = address;
    info.Port[0] = 4520;
    return info;
}

// The stored side of entranceItem(). A value changed in one must be changed in the other, or the
// comparisons of both the general item and the whole record fail.
General entrance() {
    General g;
    g.use = true;
    g.name = u"Entrance";
    g.mac = u"00:1A:2B:3C:4D:5E";
    g.network = networkOf(u"10.0.0.21");
    g.product = innerArchive(identityItems(Identity{}));
    g.camera = 3;
    g.cameraType = 1;
    g.detectionTypes = {3, 7};
    g.trackSensitivity = 5;
    g.hostCamera = 2;
    g.dynamicAreas = {triangle(0.0f)};
    g.nonTracking = {triangle(0.1f), triangle(0.2f)};
    g.backgroundSubtraction = 4;
    return g;
}

VAConfigGeneralItem entranceItem() {
    VAConfigGeneralItem item;
    item.Use = true;
    item.Name = u"Entrance";
    item.RegisteredMac = u"00:1A:2B:3C:4D:5E";
    item.NetworkInfo = networkOf(u"10.0.0.21");
    // Built from the same default Identity that entrance() turns into bytes, so the item has to
    // produce exactly those bytes when it is stored.
    item.ProductInfo = productOf(Identity{});
    item.Camera = 3;
    item.CameraType = 1;
    for (uint32_t type : {7u, 3u, 3u}) item.ForegroundDetectionTypes.insert(type);
    item.ObjectTrackSensitivity = 5;
    item.HostCamera = 2;
    item.DynamicBackgroundArea = {triangle(0.0f)};
    item.NonTrackingArea = {triangle(0.1f), triangle(0.2f)};
    item.BackgroundSubtraction = 4;
    return item;
}

// expectStoredForms for records that hold general items: a record read from the XML form keeps
// the network information it had, so only its XML form is the stored one.
template <typename Record, typename Make>
void expectGeneralForms(const Record& record, const Fill& expected, Make make) {
    const Bytes binary = binaryOf(expected);
    const std::string xml = xmlOf(expected);
    EXPECT_EQ(binaryOf(record), binary);
    EXPECT_EQ(xmlOf(record), xml);
    // The binary form carries everything, so a record read from it must reproduce both forms.
    auto fromBinary = make();
    readBinary(binary, *fromBinary);
    EXPECT_EQ(binaryOf(*fromBinary), binary);
    EXPECT_EQ(xmlOf(*fromBinary), xml);
    // A new record again. Its network information is still the default after the XML read, so its
    // binary form would differ from the expected one and is not compared.
    auto fromXml = make();
    readXml(xml, *fromXml);
    EXPECT_EQ(xmlOf(*fromXml), xml);
}

// For records that can be read as soon as they are constructed. VAConfig needs the other overload,
// because its sections are skipped until a list is bound.
template <typename Record>
void expectGeneralForms(const Record& record, const Fill& expected) {
    expectGeneralForms(record, expected, [] { return std::make_unique<Record>(); });
}

TEST(VAConfigGeneralTest, AGeneralItemInBothFormsWithItsNestedProductInformation) {
    const VAConfigGeneralItem fresh;
    EXPECT_EQ(fresh.Camera, -1);
    EXPECT_EQ(fresh.HostCamera, -1);
    EXPECT_FALSE(fresh.ProductInfo);
    // The ordinary check works here, because the network information is the default on both sides
    // and nothing shows when XML leaves it out.
    expectStoredAndRead(fresh, generalItem(General{}));

    // Inserting 7, 3 and 3 stores the array [3, 7]; the product information is an archive of
    // its own in one binary item, base64 in the XML form.
    const VAConfigGeneralItem item = entranceItem();
    expectGeneralForms(item, generalItem(entrance()));
    // The base64 text must appear in one piece; a line break within it would make the search fail.
    EXPECT_NE(xmlOf(item).find(base64Of(*entrance().product)), std::string::npos);

    for (bool xml : {false, true}) {
        VAConfigGeneralItem read;
        readFrom(xml, generalItem(entrance()), read);
        ASSERT_TRUE(read.ProductInfo);
        EXPECT_EQ(typeid(*read.ProductInfo), typeid(Q7ProductInfo));
        EXPECT_TRUE(sameIdentity(*read.ProductInfo, *item.ProductInfo));
        // The set was filled from 7, 3, 3 and comes back ordered and without the duplicate.
        EXPECT_EQ(read.ForegroundDetectionTypes, (std::set<uint32_t>{3, 7}));
        ASSERT_EQ(read.NonTrackingArea.size(), 2u);
        EXPECT_EQ(read.NonTrackingArea[1], triangle(0.2f));
    }
}

TEST(VAConfigGeneralTest, AKnownDeviceComesBackAsItsClassAndCopiesKeepTheOldObject) {
    VAConfigGeneralItem item;
    item.ProductInfo = Q7ProductInfo::createVideoServer(5, {1000}, 0, Q7String(u"Recorder"));
    ASSERT_TRUE(item.ProductInfo);
    // A type_info lives until the program ends, so this reference stays valid whatever happens to
    // the object it was taken from.
    const auto& modelClass = typeid(*item.ProductInfo);
    EXPECT_NE(modelClass, typeid(Q7ProductInfo));
    // Set after the factory call, so the 9.1 found later must come from the stored items and not
    // from what the factory fills in.
    item.ProductInfo->swVersion = u"9.1";
    for (bool xml : {false, true}) {
        // Copying an item shares its product information: item, read and copy all point to one
        // object here.
        VAConfigGeneralItem read = item;
        const VAConfigGeneralItem copy = read;
        EXPECT_EQ(copy.ProductInfo, read.ProductInfo);
        // The read has to put a new object in place. Writing into the shared one would change item
        // and copy as well.
        if (xml) readXml(xmlOf(item), read);
        else readBinary(binaryOf(item), read);
        ASSERT_TRUE(read.ProductInfo);
        EXPECT_EQ(typeid(*read.ProductInfo), modelClass);
        EXPECT_TRUE(sameIdentity(*read.ProductInfo, *item.ProductInfo));
        EXPECT_EQ(read.ProductInfo->swVersion, Q7String(u"9.1"));
        // A new object; the copy made before still holds the old one.
        EXPECT_NE(read.ProductInfo, copy.ProductInfo);
        EXPECT_EQ(copy.ProductInfo, item.ProductInfo);
    }
}

TEST(VAConfigGeneralTest, AbsentItems) {
    // Everything removed below is present in the item that is read into, so each expectation tells
    // an emptied member from a kept one.
    General stored = entrance();
    stored.product.reset();
    stored.backgroundSubtraction.reset();
    stored.network = networkOf(u"10.9.9.9");
    stored.detectionTypes.clear();
    stored.dynamicAreas.clear();
    for (bool xml : {false, true}) {
        VAConfigGeneralItem read = entranceItem();
        readFrom(xml, generalItem(stored), read);
        EXPECT_FALSE(read.ProductInfo);
        // Key 13 is an exception among the scalars: when absent it resets the held 4 to 0, while
        // Camera and Name further down keep their values.
        EXPECT_EQ(read.BackgroundSubtraction, 0);
        EXPECT_TRUE(read.ForegroundDetectionTypes.empty());
        // An empty list still has its array element in a tree; in a binary archive it is
        // absent: either way the list is emptied.
        EXPECT_TRUE(read.DynamicBackgroundArea.empty());
        EXPECT_EQ(read.NonTrackingArea.size(), 2u);
        // The network information lives only in binary archives.
        EXPECT_EQ(read.NetworkInfo.Address, Q7String(xml ? u"10.0.0.21" : u"10.9.9.9"));
        // Other absent scalars keep the member.
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(1, false, u"Use"); }, read);
        EXPECT_EQ(read.Camera, 3);
        EXPECT_EQ(read.Name, Q7String(u"Entrance"));
    }
}

// The outer bytes with the size of the binary item that holds marker claimed as size.
Bytes withClaimedSize(Bytes bytes, const Bytes& marker, uint32_t size) {
    // Finds the item by its content, so the marker must be a byte sequence that does not occur
    // earlier in the archive.
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    // The ASSERT macros cannot be used in a function that returns a value, so a failed search is
    // reported and the function goes on.
    EXPECT_NE(at, bytes.end());
    // The size is held in the four bytes directly before the content: with the marker at offset
    // 50, the field starts at 46.
    const size_t field = static_cast<size_t>(at - bytes.begin()) - 4;
    // Lowest byte first. 5000 is 0x1388 and becomes 88 13 00 00.
    for (int i = 0; i < 4; ++i) bytes[field + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
}

TEST(VAConfigGeneralTest, BadNestedProductInformation) {
    const Bytes good = innerArchive(identityItems(Identity{}));
    // Eight bytes that fail as an archive and also serve as the marker by which withClaimedSize
    // finds the item.
    const Bytes notAnArchive{'M', 'A', 'R', 'K', 'E', 'R', '!', '?'};
    Identity unknown;
    unknown.type = 12;
    // Changes nothing but the product bytes of a complete item, so a failure can be put down to
    // them.
    const auto stored = [](const Bytes& product) {
        General g = entrance();
        g.product = product;
        return generalItem(g);
    };
    struct Case {
        const char* what;
        Bytes outer;
        int32_t code;  // 0: read without failure
    };
    // A failure inside the nested archive reaches the caller of the outer read with its own code,
    // which is why the first case gives BadMagic although the outer archive is intact. An intact
    // inner archive that lacks key 1 is no failure and just leaves no product information.
    const Case cases[] = {
        {"bytes that are no archive", binaryOf(stored(notAnArchive)), Q7Archive::BadMagic},
        {"a truncated inner archive", binaryOf(stored(Bytes(good.begin(), good.begin() + good.size() / 2))),
         Q7Archive::Corrupt},
        {"an inner archive without key 1", binaryOf(stored(binaryOf([](Q7Archive&) {}))), 0},
        {"an inner archive cut inside its root", binaryOf(stored(Bytes(good.begin(), good.begin() + 30))),
         Q7Archive::Corrupt},
        {"an item claiming 4 GB", withClaimedSize(binaryOf(stored(notAnArchive)), notAnArchive, 0xFFFFFFFFu),
         Q7Archive::Corrupt},
        {"an item claiming more than the archive", withClaimedSize(binaryOf(stored(notAnArchive)), notAnArchive, 5000),
         Q7Archive::Corrupt},
        {"a damaged count of zones", binaryOf([&](Q7Archive& a) {
             // There is no key 5 here, so the product information held before must already be gone
             // when the list at key 11 fails.
             a.write<bool>(1, true, u"Use");
             claimedList(11, 200000)(a);
         }),
         Q7Archive::Corrupt},
    };
    for (const auto& c : cases) {
        VAConfigGeneralItem read = entranceItem();
        // The stored item has Use set, so starting from false makes the later check prove that key
        // 1 was taken over before the failure.
        read.Use = false;
        // Read directly in this case: an exception would end the test as a failure, which is what
        // the expected code 0 means.
        if (c.code == 0) {
            readBinary(c.outer, read);
        } else {
            EXPECT_EQ(archiveFailureCode([&] { readBinary(c.outer, read); }), c.code) << c.what;
        }
        // The item held valid product information before the read. A failed or empty read must not
        // leave it there, where it would pass for the stored one.
        EXPECT_FALSE(read.ProductInfo) << c.what;
        // Members before the failure keep their new values.
        EXPECT_TRUE(read.Use) << c.what;
    }

    // In the XML form a binary item that claims more bytes than its base64 text holds is
    // refused by the reader.
    std::string text = xmlOf(stored(good));
    // The attribute is looked up with its true size, so the replacement hits the item with these
    // bytes.
    const std::string size = "datasize=\"" + std::to_string(good.size()) + "\"";
    const size_t at = text.find(size);
    ASSERT_NE(at, std::string::npos) << text;
    // This fits an unsigned 32-bit size but lies far beyond the text that follows.
    text.replace(at, size.size(), "datasize=\"4000000000\"");
    VAConfigGeneralItem fromXml;
    archiveFailureCode([&] { readXml(text, fromXml); });
    EXPECT_FALSE(fromXml.ProductInfo);

    // A type no factory knows: the plain identity.
    VAConfigGeneralItem read;
    // The inner archive is well formed, only its type 12 is unusual, so the read succeeds and the
    // number is kept.
    readBinary(binaryOf(stored(innerArchive(identityItems(unknown)))), read);
    ASSERT_TRUE(read.ProductInfo);
    EXPECT_EQ(typeid(*read.ProductInfo), typeid(Q7ProductInfo));
    EXPECT_EQ(read.ProductInfo->type, 12u);

    // Uses the full item, so the damage can also fall within the nested archive.
    expectDamageSurvived(binaryOf(generalItem(entrance())), [] { return std::make_unique<VAConfigGeneralItem>(); }, 60,
                         100);
}

// ---- The record ----

// Every section with content, in the stored form and as the record holds it.
struct SectionForm {
    // The number is both the key of the section in the record's archive and the value that names
    // it in the list of sub-categories.
    uint8_t id;
    const char16_t* name;
    Fill stored;
};

// Used by allSections() and fillAll() alike, so the stored rules and those of the record cannot
// drift apart.
const Rule alert{true, 3, 70, 120, 1};
const std::vector<NamedZone> hall{{triangle(0.0f), u"Hall"}};

// The stored side of fillAll(), value for value. Sections 1 to 8 are built with itemSection and 9
// to 13 with namedSection, which also takes the name of its items.
std::vector<SectionForm> allSections() {
    const CrossingLine fence{lineOf(0.1f, 0.5f, 0.9f, 0.5f), u"Fence", 12, 5, 2, 1};
    return {
        {1, u"General", itemSection({generalItem(entrance()), generalItem(General{})})},
        {2, u"PeopleCounting", itemSection({peopleCountingItem(PeopleCounting{})})},
        {3, u"HeatMap", itemSection({heatMapItem(HeatMap{true, {triangle(0.3f)}, 5, true, 10, 20, 3, 9})})},
        {4, u"QueueManagement", itemSection({queueManagementItem(QueueManagement{true, 1, {QueueZone{}}, 2.5f, {}})})},
        {5, u"CrowdDetection", itemSection({zoneRuleItem(true, 2, hall, crowdItems(1, 30, int16_t{60}))})},
        {6, u"SocialDistance", itemSection({zoneRuleItem(false, 4, {}, socialDistanceItems(2, 3, 4))})},
        {7, u"MaskRule", itemSection({zoneRuleItem(true, 5, hall, maskRuleItems(1, 2, 3))})},
        {8, u"QueueMonitoring", itemSection({queueMonitoringItem(QueueMonitoring{true, 1, hall, 5, 9, 50})})},
        {9, u"ObjectDetection",
         namedSection(u"ObjectDetectionItem", {detectionRule(alert, zonesAt3({vaZoneItems({u"Door", 1, 0, true}, [](Q7Archive&) {})}))})},
        {10, u"Intrusion", namedSection(u"IntrusionItem", {detectionRule(alert, zonesAt3({intrusionZoneItems({u"Gate", 2, 1, true}, 1)}))})},
        {11, u"LineCrossing", namedSection(u"LineCrossingItem", {detectionRule(alert, linesAt3({crossingLineItems(fence)}))})},
        {12, u"Loitering", namedSection(u"LoiteringItem", {detectionRule(alert, zonesAt3({loiteringZoneItems(VaZone{}, 2, 0)}))})},
        {13, u"FaceDetection", namedSection(u"FaceDetectionItem", {detectionRule(Rule{}, zonesAt3({}))})},
    };
}

// Expects a record without content. Several sections are appended to, so a second call would give
// them two items where allSections() has one.
void fillAll(VAConfig& record) {
    // The second item is a default one and pairs with generalItem(General{}).
    record.General.items = {entranceItem(), VAConfigGeneralItem()};
    record.PeopleCounting.items.resize(1);
    auto& heat = record.HeatMap.items.emplace_back();
    heat.Use = true;
    heat.Zone = {triangle(0.3f)};
    heat.Cooldown = 5;
    heat.UseIgnoreTime = true;
    heat.IgnoreTimeBegin = 10;
    heat.IgnoreTimeEnd = 20;
    heat.RecordDuration = 3;
    heat.Confidence = 9;
    auto& queue = record.QueueManagement.items.emplace_back();
    queue.Use = true;
    queue.Mode = 1;
    // One default zone, matching the single QueueZone{} on the stored side.
    queue.ZoneInfo.resize(1);
    queue.IgnoreTime = 2.5f;
    // zoneRuleOf sets the members these rule classes share. The three set after it are the
    // arguments of crowdItems, here 1, 30 and 60; the distance and mask rules below follow the
    // same pattern.
    auto& crowd = record.CrowdDetection.items.emplace_back(zoneRuleOf<VAConfigCrowdDetectionItem>(true, 2, hall));
    crowd.Confidence = 1;
    crowd.MaxPeople = 30;
    crowd.MinStayTime = 60;
    auto& distance = record.SocialDistance.items.emplace_back(zoneRuleOf<VAConfigSocialDistanceItem>(false, 4, {}));
    distance.Sensitivity = 2;
    distance.Confidence = 3;
    distance.IgnoreInterval = 4;
    auto& mask = record.MaskRule.items.emplace_back(zoneRuleOf<VAConfigMaskRuleItem>(true, 5, hall));
    mask.Condition = 1;
    mask.Confidence = 2;
    mask.IgnoreInterval = 3;
    auto& monitoring = record.QueueMonitoring.items.emplace_back(zoneRuleOf<VAConfigQueueMonitoringItem>(true, 1, hall));
    monitoring.MidCongestion = 5;
    monitoring.HighCongestion = 9;
    monitoring.Confidence = 50;
    auto& object = record.ObjectDetection.items.emplace_back(detectionRuleOf<VAConfigObjectDetectionItem>(alert));
    // The zone is created in the list and filled there through the reference that emplace_back
    // returns.
    setZone(object.geometry.emplace_back(), {u"Door", 1, 0, true});
    auto& intrusion = record.Intrusion.items.emplace_back(detectionRuleOf<VAConfigIntrusionItem>(alert));
    setZone(intrusion.geometry.emplace_back(), {u"Gate", 2, 1, true});
    intrusion.geometry[0].Direction = 1;
    auto& crossing = record.LineCrossing.items.emplace_back(detectionRuleOf<VAConfigLineCrossingItem>(alert));
    auto& line = crossing.geometry.emplace_back();
    line.Line = lineOf(0.1f, 0.5f, 0.9f, 0.5f);
    line.Name = u"Fence";
    line.Id = 12;
    line.Classification = 5;
    line.Direction = 2;
    line.BoxBaseType = 1;
    // A single default zone, which is stored with type 2 and a MinTime of 0.
    record.Loitering.items.emplace_back(detectionRuleOf<VAConfigLoiteringItem>(alert)).geometry.resize(1);
    // One default rule without zones, so the last section shows that a rule with nothing set is
    // still stored.
    record.FaceDetection.items.resize(1);
}

Fill recordOf(const std::vector<SectionForm>& sections, std::initializer_list<uint8_t> ids) {
    // Both arguments are copied, the ids into a vector, because the array behind an
    // initializer_list does not outlive the call that made it.
    return [sections, ids = std::vector<uint8_t>(ids)](Q7Archive& a) {
        // The ids drive the outer loop, so {13, 2, 11} writes the sections in just that order. An
        // id without a section writes nothing.
        for (uint8_t id : ids)
            for (const auto& s : sections)
                if (s.id == id) object(a, id, s.name, s.stored);
    };
}

TEST(VAConfigTest, ANewRecord) {
    const VAConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 1u);
    EXPECT_EQ(record.subCategories, nullptr);
    EXPECT_TRUE(record.General.items.empty());
    EXPECT_TRUE(record.FaceDetection.items.empty());
    // Without a bound list nothing is written, and nothing read.
    expectForms(record, [](Q7Archive&) {});
    VAConfig read;
    // The archive does have sections 1 and 2, so the empty list afterwards comes from the missing
    // binding and not from missing data.
    readBinary(binaryOf(recordOf(allSections(), {1, 2})), read);
    EXPECT_TRUE(read.General.items.empty());
}

TEST(VAConfigTest, AllThirteenSectionsInBothForms) {
    // The record stores only the address of this list, so the list has to live as long as the
    // record is written or read.
    const auto bound = subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    VAConfig record;
    record.subCategories = &bound;
    fillAll(record);
    const Fill expected = recordOf(allSections(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // Binds the list before handing the record over. Without it the read would skip every section
    // and the comparison would fail.
    const auto make = [&] {
        auto made = std::make_unique<VAConfig>();
        made->subCategories = &bound;
        return made;
    };
    // The general section has network information that XML leaves out, so this check is needed in
    // place of the ordinary one.
    expectGeneralForms(record, expected, make);
    expectDamageSurvived(binaryOf(expected), make, 40, 60);
}

TEST(VAConfigTest, OnlyTheBoundSectionsInListOrder) {
    const std::vector<SectionForm> sections = allSections();
    VAConfig record;
    // Filled once with all sections and then written under different lists, so what is missing
    // from an archive is missing because of the list alone.
    fillAll(record);
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> bound;
        Fill expected;
    };
    // In the third case 0, 14 and 255 name no section. They are passed over without an error, and
    // the 5 among them is still written.
    const Case cases[] = {
        {"1 and 9", {1, 9}, recordOf(sections, {1, 9})},
        {"list order, not number order", {13, 2, 11}, recordOf(sections, {13, 2, 11})},
        {"0 and 14 are skipped", {0, 14, 5, 255}, recordOf(sections, {5})},
        {"an empty list", {}, recordOf(sections, {})},
    };
    for (const auto& c : cases) {
        const auto bound = subCategories(c.bound);
        // Set anew in each pass, because the pointer must refer to the list of the current case.
        record.subCategories = &bound;
        expectForms(record, c.expected);
    }

    // Reading with a list that also names 2 leaves the people-counting section unchanged.
    const auto reading = subCategories({1, 2, 9, 14});
    for (bool xml : {false, true}) {
        VAConfig read;
        read.subCategories = &reading;
        // Four items, a number no stored section has, so finding four again means that the section
        // was not touched.
        read.PeopleCounting.items.resize(4);
        // A bound section that is absent from the archive is left alone. This differs from a
        // section that is present but has no items, which is emptied, as the next test shows.
        readFrom(xml, recordOf(sections, {1, 9}), read);
        EXPECT_EQ(read.General.items.size(), 2u);
        EXPECT_EQ(read.ObjectDetection.items.size(), 1u);
        EXPECT_EQ(read.PeopleCounting.items.size(), 4u);
    }
}

TEST(VAConfigTest, AnEmptyGeneralSection) {
    const auto bound = subCategories({1});
    VAConfig record;
    record.subCategories = &bound;
    // A section of its own, since the general section in allSections() has two items.
    const Fill expected = recordOf({{1, u"General", itemSection({})}}, {1});
    expectForms(record, expected);
    // The section object is written even with nothing in it. Its presence is what lets a reader
    // empty the list.
    EXPECT_EQ(binaryOf(record), binaryOf([](Q7Archive& a) { object(a, 1, u"General", [](Q7Archive&) {}); }));
    EXPECT_NE(xmlOf(record).find("ItemArray type=\"array\" key=\"1\""), std::string::npos) << xmlOf(record);
    for (bool xml : {false, true}) {
        VAConfig read;
        read.subCategories = &bound;
        // Two held items, so that the empty list after the read is a result and not the starting
        // state.
        read.General.items.resize(2);
        readFrom(xml, expected, read);
        EXPECT_TRUE(read.General.items.empty());
    }
}

}  // namespace
}  // namespace Morv::testing
