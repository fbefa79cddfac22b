// The recorder families 450000 to 2880000: their post-load fix-ups through archive, stream and
// XML (store, edit, reload), the version and build comparison they use, the shared builders
// against each other, and damaged stored products of these families.
#include <gtest/gtest.h>

#include <regex>

#include "CatalogueTestKit.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7ProductInfo/catalogue/recorders/Family110000.h"
#include "Q7ProductInfo/catalogue/recorders/Family2880000.h"
#include "Q7ProductInfo/catalogue/recorders/Family450000.h"
#include "Q7ProductInfo/catalogue/recorders/Family60000.h"
#include "Q7ProductInfo/catalogue/recorders/Family980000.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// Leaves every build argument but the code and the OEM at its default. Each call builds a new
// object owned by the caller, so a test may edit it without touching another's.
std::unique_ptr<Q7ProductInfo> product(uint32_t code, uint32_t oem = 0) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    return buildProduct(arguments);
}

// The cast is to a reference, so a product outside the video server branch throws std::bad_cast
// and ends the test instead of being read as the wrong type.
Q7ProductInfo_VideoServer& server(Q7ProductInfo& p) { return dynamic_cast<Q7ProductInfo_VideoServer&>(p); }

// The product stored after edit, read back by the factory from the binary archive, into a fresh
// object of the same entry from the stream, and by the factory from XML.
std::vector<std::unique_ptr<Q7ProductInfo>> reloaded(uint32_t code, uint32_t oem,
                                                     const std::function<void(Q7ProductInfo_VideoServer&)>& edit) {
    // The edit is made once, before anything is written, so the archive, the stream and the XML
    // all start from the same edited object. The results come back in that order.
    auto stored = product(code, oem);
    edit(server(*stored));
    std::vector<std::unique_ptr<Q7ProductInfo>> out;
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, *stored); }),
                [&](Q7Archive& a) { out.push_back(Q7ProductInfo::createFromArchive(a, 1)); });
    // The stream form is read into an existing object, which the factory does not create here.
    // This one is built without the edit, so an edited value found in it afterwards came through
    // the stream, and a repaired one from the rule run on reading.
    out.push_back(product(code, oem));
    readStream(streamBytes(*stored), *out.back());
    readXml(writeXml([&](Q7XmlArchive& a) { a.writeObject(1, *stored); }),
            [&](Q7Archive& a) { out.push_back(Q7ProductInfo::createFromArchive(a, 1)); });
    // Ties the code to the class: 60002 has to come back as Q7ProductInfo_Model60002 by all three
    // ways. A code passed to this helper therefore needs a class named after that very code.
    for (const auto& back : out) EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + std::to_string(code));
    return out;
}

using Edit = std::function<void(Q7ProductInfo_VideoServer&)>;
using Check = std::function<bool(const Q7ProductInfo_VideoServer&)>;

// One row of a rule table. The edit changes a freshly built product before it is stored, and the
// check is asked of every object read back. An empty edit stores the constructor's values, so such
// a row shows what loading alone makes of them.
struct FixupCase {
    const char* what;
    uint32_t code;
    uint32_t oem;
    Edit edit;
    Check holds;
};

// Each row is checked three times, once per stored form. The expectation is not fatal, so a
// failing row prints its text and the remaining rows still run.
void runFixupCases(const std::vector<FixupCase>& cases) {
    for (const auto& c : cases)
        for (auto& back : reloaded(c.code, c.oem, c.edit)) EXPECT_TRUE(c.holds(server(*back))) << c.what;
}

std::set<int32_t> searchEvents(const Q7ProductInfo_VideoServer& d) { return d.remoteSearchCaps.events; }
// Reduces the codec entries to their codec numbers. Other fields of an entry play no part in a
// comparison, and an entry held twice counts once: 7 and 7 give {7}.
std::set<int32_t> codecsOf(const Q7ProductInfo_VideoServer& d) {
    std::set<int32_t> out;
    for (const auto& c : d.audioCodecInfo.codecs) out.insert(c.codec);
    return out;
}
// Clears first, so the given list replaces the constructor's codecs instead of being added to
// them. The entries themselves are made by the catalogue's own helper.
void setCodecs(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> codecs) {
    d.audioCodecInfo.codecs.clear();
    catalogue::addAudioCodecs(d.audioCodecInfo, codecs);
}

// "Above" a reference: 16-bit characters compared one by one, a prefix sorting first.
TEST(RecorderFamiliesTest, AVersionAboveAReferenceIsAnOrdinalComparison) {
    struct Case {
        const char16_t* text;
        bool above;
    };
    // Every text is compared with 4.2.0, and equal does not count as above. In 4.10.0 the third
    // character decides: '1' sorts before '2', so the text is below although 10 is more than 2.
    // "-1" is below because '-' sorts before '4', and "x" is above because 'x' sorts after it. The
    // character 0xffff requires an unsigned comparison; taken as a signed 16-bit value it would be
    // -1 and sort below.
    const Case cases[] = {
        {u"4.2.0", false},    // equal
        {u"4.2.1", true},     // above
        {u"4.3.0", true},
        {u"5", true},
        {u"4.1.9", false},    // below
        {u"", false},         // missing
        {u"4.2", false},      // a prefix sorts first
        {u"4.2.0 ", true},    // the longer text sorts after its prefix
        {u"4.2.0a", true},
        {u"4.10.0", false},   // not read as numbers
        {u"x", true},         // malformed texts sort by their characters
        {u"-1", false},
        {u"\xffff", true},
    };
    // Calls the comparison directly, with no product or load involved, so a failure here points at
    // the comparison and not at a family's rule.
    for (const auto& c : cases)
        EXPECT_EQ(catalogue::textAbove(Q7String(c.text), u"4.2.0"), c.above) << Q7String(c.text).toStdString();
}

TEST(RecorderFamiliesTest, Model60002KeepsItsSearchRecordTypeOnlyOnNewerFirmwareOfOems3And200) {
    struct Case {
        uint32_t oem;
        const char16_t* version;
        const char16_t* build;
        uint8_t expected;
    };
    // Version and build use the same ordinal comparison. DRA4211 and DRA4210 agree in six
    // characters and the last one decides, '1' after '0', so the first is above. DRA421 is a
    // prefix of the reference and sorts before it. In the row with version 4.2.0 and build DRA4211
    // the version is only equal, so the build alone is enough to keep the 2.
    const Case cases[] = {
        {3, u"4.2.0", u"", 1},          // equal version, no build
        {3, u"4.3.0", u"", 2},          // version above
        {200, u"4.2.1", u"", 2},
        {3, u"4.1.0", u"", 1},          // below
        {3, u"", u"", 1},               // missing
        {3, u"4.2", u"", 1},            // malformed: a prefix
        {3, u"4.10.0", u"", 1},         // ordinal
        {3, u"4.2.0", u"DRA4211", 2},   // build above the family's
        {3, u"4.2.0", u"DRA4210", 1},   // build equal
        {3, u"4.2.0", u"DRA421", 1},    // build a prefix
        {0, u"9.9.9", u"ZZZ9999", 1},   // other OEMs always 1
        {22, u"9.9.9", u"", 1},
    };
    for (const auto& c : cases) {
        for (auto& back : reloaded(60002, c.oem, [&](Q7ProductInfo_VideoServer& d) {
                 // Version and build are stored along with the value they govern. The rule runs on
                 // the loaded object, so all three have to survive the round trip before it can
                 // decide correctly.
                 d.swVersion = Q7String(c.version);
                 d.swBuild = Q7String(c.build);
                 d.remoteSearchCaps.recInfoType = 2;
             }))
            EXPECT_EQ(server(*back).remoteSearchCaps.recInfoType, c.expected)
                << c.oem << " " << Q7String(c.version).toStdString() << " " << Q7String(c.build).toStdString();
    }
    // Another model of the family keeps what was stored.
    for (auto& back : reloaded(60001, 0, [](auto& d) { d.remoteSearchCaps.recInfoType = 2; }))
        EXPECT_EQ(server(*back).remoteSearchCaps.recInfoType, 2);
}

// Rows where a repair fires stand beside rows where it must not: an alarm output count of 0 or 2
// becomes 1 but 3 stays, and 60001 gets its panic recording back while 60007 does not. A rule made
// wider by mistake fails the second kind.
TEST(RecorderFamiliesTest, Family60000RepairsOlderStoredValues) {
    runFixupCases({
        {"alarm output 2 becomes 1", 60007, 0, [](auto& d) { d.deviceCaps.alarmOutCount = 2; },
         [](auto& d) { return d.deviceCaps.alarmOutCount == 1; }},
        {"alarm output 0 becomes 1", 60002, 0, [](auto& d) { d.deviceCaps.alarmOutCount = 0; },
         [](auto& d) { return d.deviceCaps.alarmOutCount == 1; }},
        {"alarm output 3 stays", 60001, 0, [](auto& d) { d.deviceCaps.alarmOutCount = 3; },
         [](auto& d) { return d.deviceCaps.alarmOutCount == 3; }},
        {"60003 with audio and no channels", 60003, 0,
         [](auto& d) { d.deviceCaps.audioInCount = d.deviceCaps.audioOutCount = 0; },
         [](auto& d) { return d.deviceCaps.audioInCount == 4 && d.deviceCaps.audioOutCount == 1; }},
        {"60003 without audio keeps no channels", 60003, 0,
         [](auto& d) {
             // With audio support switched off, zero channels are a valid state and have to stay.
             // The row before this one leaves the support on, and there the same zeros become 4
             // inputs and 1 output.
             d.remoteAccessableCaps.supportAudio = false;
             d.deviceCaps.audioInCount = d.deviceCaps.audioOutCount = 0;
         },
         [](auto& d) { return d.deviceCaps.audioInCount == 0 && d.deviceCaps.audioOutCount == 0; }},
        {"60001 refills without the events the event set lacks", 60001, 0,
         [](auto& d) {
             // The empty search list is what calls for the refill, and the refill takes only
             // events the product's event set holds. Taking 300 and 300004 out of that set
             // beforehand must keep both out of the result.
             d.remoteSearchCaps.events.clear();
             catalogue::remove(d.eventCaps.events, {300, 300004});
         },
         [](auto& d) {
             // The whole set is compared, so an event too many fails as well as a missing one.
             // These are fourteen events; the order they are written in does not matter.
             return searchEvents(d) == std::set<int32_t>{1, 2, 100, 201, 202, 300001, 300002, 400000, 3, 100002,
                                                         200000, 200001, 200003, 300003};
         }},
        {"panic recording of 60001", 60001, 0, [](auto& d) { d.remoteAdminCaps.remotePanicRecording = false; },
         [](auto& d) { return d.remoteAdminCaps.remotePanicRecording; }},
        {"no panic recording repair for 60007", 60007, 0, [](auto&) {},
         [](auto& d) { return !d.remoteAdminCaps.remotePanicRecording; }},
        {"text-in version of 60001", 60001, 0, [](auto& d) { d.textInSearchCaps.version = 0; },
         [](auto& d) { return d.textInSearchCaps.version == 2; }},
        {"no text-in repair for 60007", 60008, 0,
         [](auto& d) {
             d.deviceCaps.textInCount = 4;
             d.textInSearchCaps.version = 0;
         },
         [](auto& d) { return d.textInSearchCaps.version == 0; }},
    });
}

// Most rules of this line hang on the model, the OEM, the version or the build, so many rows
// differ from a neighbour in one of them. Push support shows the version limit: 1.2.2 gives 1,
// while 1.2.1 on 111101 and 1.2.0 on 111301 give 0.
TEST(RecorderFamiliesTest, TheLine110000AdjustsOnlyItsOwnModels) {
    runFixupCases({
        {"110001 OEM 280: 200005 goes before the refill", 110001, 280,
         [](auto& d) {
             // Tests an order of steps. The refill copies events that the event set holds, so with
             // this OEM 200005 has to leave the event set first. If the refill ran earlier, 200005
             // would be back in the search list.
             d.remoteSearchCaps.events.clear();
             d.eventCaps.events.insert(200005);
         },
         [](auto& d) { return !searchEvents(d).contains(200005) && !d.eventCaps.events.contains(200005); }},
        {"110001 refills 300 and 200005 when held", 110001, 0, [](auto& d) { d.remoteSearchCaps.events.clear(); },
         [](auto& d) { return searchEvents(d).contains(300) && searchEvents(d).contains(200005); }},
        {"110001 trims 202 and 300004", 110001, 0, [](auto&) {},
         [](auto& d) { return !searchEvents(d).contains(202) && !searchEvents(d).contains(300004); }},
        {"110002 is not trimmed", 110002, 0, [](auto& d) { d.remoteSearchCaps.events.insert(300004); },
         [](auto& d) { return searchEvents(d).contains(202) && searchEvents(d).contains(300004); }},
        {"111001 alarm output 1 becomes 2", 111001, 0, [](auto& d) { d.deviceCaps.alarmOutCount = 1; },
         [](auto& d) { return d.deviceCaps.alarmOutCount == 2; }},
        {"111201 keeps alarm output 1", 111201, 0, [](auto& d) { d.deviceCaps.alarmOutCount = 1; },
         [](auto& d) { return d.deviceCaps.alarmOutCount == 1; }},
        {"111002 version 1.1.0: 16 alarm inputs", 111002, 0,
         [](auto& d) {
             // The stored 8 makes the repair visible, since 16 can then come only from the rule.
             d.swVersion = Q7String(u"1.1.0");
             d.deviceCaps.alarmInCount = 8;
         },
         [](auto& d) { return d.deviceCaps.alarmInCount == 16; }},
        {"111002 another version keeps 8", 111002, 0,
         [](auto& d) {
             d.swVersion = Q7String(u"1.1.0.1");
             d.deviceCaps.alarmInCount = 8;
         },
         [](auto& d) { return d.deviceCaps.alarmInCount == 8; }},
        {"111002 version 1.1.0, OEM 240: no RTP", 111002, 240,
         [](auto& d) { d.swVersion = Q7String(u"1.1.0"); },
         [](auto& d) { return !d.remoteAccessableCaps.supportRtp && !d.eventCaps.events.contains(200005); }},
        {"111101 keeps codec 4", 111101, 0, [](auto& d) { setCodecs(d, {4}); },
         [](auto& d) { return codecsOf(d) == std::set<int32_t>{4}; }},
        {"111001 codec 4 becomes 7", 111001, 0, [](auto& d) { setCodecs(d, {4}); },
         [](auto& d) { return codecsOf(d) == std::set<int32_t>{7}; }},
        {"111101 codec 10 becomes 7", 111101, 0, [](auto& d) { setCodecs(d, {10, 12}); },
         [](auto& d) { return codecsOf(d) == std::set<int32_t>{7}; }},
        {"111001 older build loses 202", 111001, 0,
         [](auto& d) {
             d.swBuild = Q7String(u"DRB2309");
             d.remoteSearchCaps.events.insert(202);
         },
         [](auto& d) { return !searchEvents(d).contains(202); }},
        {"111001 newer build keeps 202", 111001, 0,
         [](auto& d) {
             // Uses the reference build itself, the edge of the rule: an equal build does not
             // count as older, so 202 stays. 300004 has to be absent all the same.
             d.swBuild = Q7String(catalogue::referenceBuild111000);
             d.remoteSearchCaps.events.insert(202);
         },
         [](auto& d) { return searchEvents(d).contains(202) && !searchEvents(d).contains(300004); }},
        {"111101 version 1.2.2: push and Nemlo", 111101, 0, [](auto& d) { d.swVersion = Q7String(u"1.2.2"); },
         [](auto& d) { return d.remoteAccessableCaps.supportPush == 1 && d.remoteAccessableCaps.supportNemlo == 1; }},
        {"111101 version 1.2.1: neither", 111101, 0, [](auto& d) { d.swVersion = Q7String(u"1.2.1"); },
         [](auto& d) { return d.remoteAccessableCaps.supportPush == 0; }},
        {"111101 OEM 240 on 1.0.1 loses four events", 111101, 240, [](auto& d) { d.swVersion = Q7String(u"1.0.1"); },
         [](auto& d) { return !d.eventCaps.events.contains(300005) && !d.eventCaps.events.contains(200005); }},
        {"111201 refill", 111201, 0, [](auto& d) { d.remoteSearchCaps.events.clear(); },
         [](auto& d) { return searchEvents(d).size() == 16 && searchEvents(d).contains(200005); }},
        {"111301 runs 111100's rule", 111301, 0, [](auto& d) { d.swVersion = Q7String(u"1.2.0"); },
         [](auto& d) { return d.remoteAccessableCaps.supportPush == 0; }},
        {"the defaults", 110001, 0,
         [](auto& d) {
             // Both values are stored as if never set. The load must give 2 and true, whatever the
             // constructor had put there.
             d.remoteAdminCaps.upgradeType = 0;
             d.remoteAdminCaps.eventLog = false;
         },
         [](auto& d) { return d.remoteAdminCaps.upgradeType == 2 && d.remoteAdminCaps.eventLog; }},
    });
}

// The length of a refilled list depends on the model: sixteen events for 120001, fifteen for
// 190002. For 120004 and 150001 an empty list is left empty, so emptiness alone does not bring a
// refill.
TEST(RecorderFamiliesTest, Families120000And190000RefillOrTrimTheirSearchEvents) {
    runFixupCases({
        {"120004 empty stays empty", 120004, 0, [](auto& d) { d.remoteSearchCaps.events.clear(); },
         [](auto& d) { return searchEvents(d).empty(); }},
        {"120001 gets the sixteen events", 120001, 0, [](auto& d) { d.remoteSearchCaps.events.clear(); },
         [](auto& d) { return searchEvents(d).size() == 16; }},
        {"120001 trim", 120001, 0, [](auto& d) { catalogue::add(d.remoteSearchCaps.events, {202, 300004, 1100000101}); },
         [](auto& d) {
             // The edit did not add 1100000100, yet it must be there after the load. The trim may
             // take 1100000101 without touching its neighbour.
             return !searchEvents(d).contains(202) && !searchEvents(d).contains(1100000101) &&
                    searchEvents(d).contains(1100000100);
         }},
        {"120002 {4, 7} becomes {7}", 120002, 0, [](auto& d) { setCodecs(d, {4, 7}); },
         [](auto& d) { return codecsOf(d) == std::set<int32_t>{7}; }},
        {"120002 {7, 10} stays", 120002, 0, [](auto& d) { setCodecs(d, {7, 10}); },
         [](auto& d) { return codecsOf(d) == std::set<int32_t>{7, 10}; }},
        {"120003 audio inputs 4 become 2", 120003, 0, [](auto& d) { d.deviceCaps.audioInCount = 4; },
         [](auto& d) { return d.deviceCaps.audioInCount == 2; }},
        {"190002 refill", 190002, 0, [](auto& d) { d.remoteSearchCaps.events.clear(); },
         [](auto& d) { return searchEvents(d).size() == 15; }},
        {"150001 has no rule", 150001, 0, [](auto& d) { d.remoteSearchCaps.events.clear(); },
         [](auto& d) { return searchEvents(d).empty(); }},
    });
}

// Several models share one edit and one check, so the rows are gathered in a list and run together
// at the end. Rows with the same label differ in their code.
TEST(RecorderFamiliesTest, ArchiveFandorVncAndBankTypeRulesRunAfterEveryLoad) {
    // Storing false means that a true after loading was set by the rule and not merely read back.
    const auto noFandor = [](Q7ProductInfo_VideoServer& d) { d.remoteSearchCaps.archiveFandor = false; };
    const auto fandor = [](const Q7ProductInfo_VideoServer& d) { return d.remoteSearchCaps.archiveFandor; };
    std::vector<FixupCase> cases;
    for (uint32_t code : {200001u, 203001u, 204001u, 202003u, 201001u, 102001u, 102102u, 100001u, 101002u})
        cases.push_back({"archiveFandor", code, 0, noFandor, fandor});
    // The counterpart of the nine models above: a stored false has to come back as false.
    cases.push_back({"102003 is not its models'", 102003, 0, noFandor, [](auto& d) { return !d.remoteSearchCaps.archiveFandor; }});
    for (uint32_t code : {260002u, 261003u, 100002u, 101001u})
        cases.push_back({"VNC encryption 0", code, 0, [](auto& d) { d.remoteAccessableCaps.vncEncryptionType.clear(); },
                         [](auto& d) { return d.remoteAccessableCaps.vncEncryptionType == std::set<uint8_t>{0}; }});
    cases.push_back({"no VNC, no encryption", 261001, 0,
                     [](auto& d) {
                         // Without VNC an empty encryption set is right and stays empty. The rows
                         // above leave VNC support as built, and there the empty set becomes {0}.
                         d.remoteAccessableCaps.supportVnc = false;
                         d.remoteAccessableCaps.vncEncryptionType.clear();
                     },
                     [](auto& d) { return d.remoteAccessableCaps.vncEncryptionType.empty(); }});
    const auto version120 = [](Q7ProductInfo_VideoServer& d) { d.swVersion = Q7String(u"1.2.0"); };
    const auto bank11 = [](const Q7ProductInfo_VideoServer& d) {
        // The set has to be exactly {11}. It takes both version 1.2.0 and an OEM other than 520:
        // the next rows change one of the two each and expect an empty set.
        return d.remoteRecordCaps.additionalSupportBankTypes == std::set<uint8_t>{11};
    };
    cases.push_back({"470001 1.2.0", 470001, 0, version120, bank11});
    cases.push_back({"470001 1.2.0 OEM 520", 470001, 520, version120,
                     [](auto& d) { return d.remoteRecordCaps.additionalSupportBankTypes.empty(); }});
    cases.push_back({"470001 1.2.1", 470001, 0, [](auto& d) { d.swVersion = Q7String(u"1.2.1"); },
                     [](auto& d) { return d.remoteRecordCaps.additionalSupportBankTypes.empty(); }});
    cases.push_back({"100003 1.0.0 panic", 100003, 0,
                     [](auto& d) {
                         // Two rules meet in this row. Panic recording is repaired for version
                         // 1.0.0 but not for 1.0.1, while the text-in version goes from 0 to 2 in
                         // both rows and so does not depend on the version.
                         d.swVersion = Q7String(u"1.0.0");
                         d.remoteAdminCaps.remotePanicRecording = false;
                         d.textInSearchCaps.version = 0;
                     },
                     [](auto& d) { return d.remoteAdminCaps.remotePanicRecording && d.textInSearchCaps.version == 2; }});
    cases.push_back({"100003 other version", 100003, 0,
                     [](auto& d) {
                         d.swVersion = Q7String(u"1.0.1");
                         d.remoteAdminCaps.remotePanicRecording = false;
                         d.textInSearchCaps.version = 0;
                     },
                     [](auto& d) { return !d.remoteAdminCaps.remotePanicRecording && d.textInSearchCaps.version == 2; }});
    // Codec 4 alone does not decide. {1, 4} is replaced by {7}, while {4, 7} stays as stored;
    // 120002 differs here and turns {4, 7} into {7}.
    cases.push_back({"100001 {1, 4} becomes {7}", 100001, 0, [](auto& d) { setCodecs(d, {1, 4}); },
                     [](auto& d) { return codecsOf(d) == std::set<int32_t>{7}; }});
    cases.push_back({"100001 {4, 7} stays", 100001, 0, [](auto& d) { setCodecs(d, {4, 7}); },
                     [](auto& d) { return codecsOf(d) == std::set<int32_t>{4, 7}; }});
    // Zero authorities are replaced by a full mask. 0x7FFDF is 0x7FFFF less 0x20: bits 0 to 18 are
    // set except bit 5.
    cases.push_back({"101001 authorities 0", 101001, 0, [](auto& d) { d.remoteAccessCaps.authorities = 0; },
                     [](auto& d) { return d.remoteAccessCaps.authorities == 0x7FFDF; }});
    cases.push_back({"2880001 8.8.0", 2880001, 0, [](auto& d) { d.swVersion = Q7String(u"8.8.0"); },
                     [](auto& d) { return d.remoteSearchCaps.privacyZoneInfoVersion == 0; }});
    // Four near misses of 8.8.0: a longer text, a prefix, an empty text and one more zero. None of
    // them may set off the rule.
    for (const char16_t* version : {u"8.8.0.1", u"8.8", u"", u"8.8.00"})
        cases.push_back({"2881005 other version", 2881005, 0,
                         [version](auto& d) {
                             // The version is captured by value because the edit runs later, in
                             // runFixupCases, when this loop variable is gone. The pointer stays
                             // good, since it points to a string literal.
                             d.swVersion = Q7String(version);
                             // Stores 1 because the rule writes 0; a kept value can then be told
                             // from a cleared one.
                             d.remoteSearchCaps.privacyZoneInfoVersion = 1;
                         },
                         [](auto& d) { return d.remoteSearchCaps.privacyZoneInfoVersion == 1; }});
    cases.push_back({"hardware 0.0", 2881002, 0, [](auto& d) { d.hwVersion = Q7String(u"0.0"); },
                     [](auto& d) { return d.hwVersion.isEmpty(); }});
    cases.push_back({"hardware 0.0.0", 2881002, 0, [](auto& d) { d.hwVersion = Q7String(u"0.0.0"); },
                     [](auto& d) { return d.hwVersion == Q7String(u"0.0.0"); }});
    runFixupCases(cases);

    // Only the exact text: a trailing blank too keeps the version (the rule itself; the XML
    // form does not keep trailing blanks of a text).
    Q7ProductInfo_Family2881000B nvr(2881004, 0, 0, Q7String(), false);
    // One object serves both calls, so the order matters. The text with the trailing blank has to
    // come first and leave the 1 in place; the exact text then clears it to 0. The other way
    // round, the first check would find the 0 already written.
    nvr.remoteSearchCaps.privacyZoneInfoVersion = 1;
    nvr.swVersion = Q7String(u"8.8.0 ");
    catalogue::adjustCapsAfterLoad2880000(nvr);
    EXPECT_EQ(nvr.remoteSearchCaps.privacyZoneInfoVersion, 1);
    nvr.swVersion = Q7String(u"8.8.0");
    catalogue::adjustCapsAfterLoad2880000(nvr);
    EXPECT_EQ(nvr.remoteSearchCaps.privacyZoneInfoVersion, 0);
}

// The recorder category's rule keeps running before the families' own: a stored check
// protocol 0 becomes 2; network recorders keep it.
TEST(RecorderFamiliesTest, TheRecorderCategorysRuleRunsBeforeTheFamiliesOwn) {
    const auto zero = [](Q7ProductInfo_VideoServer& d) { d.remoteAdminCaps.remoteCheckProtocolType = 0; };
    // One edit for nineteen recorders from different families. If a family's own rule replaced the
    // category's instead of following it, the stored 0 would come back here.
    for (uint32_t code : {450001u, 2360001u, 980001u, 110001u, 111101u, 111301u, 120001u, 190001u, 60002u, 200001u,
                          202002u, 201001u, 260001u, 261001u, 100001u, 101001u, 102101u, 280011u, 470001u})
        for (auto& back : reloaded(code, 0, zero))
            EXPECT_EQ(server(*back).remoteAdminCaps.remoteCheckProtocolType, 2) << code;
    // The other side of the rule: for the network recorders a stored 0 is a value of its own and
    // must not be turned into 2.
    for (uint32_t code : {2880001u, 2881001u})
        for (auto& back : reloaded(code, 0, zero))
            EXPECT_EQ(server(*back).remoteAdminCaps.remoteCheckProtocolType, 0) << code;
}

// A stored remoteAdminCaps without dulvSetupType reads as the family's fallback.
TEST(RecorderFamiliesTest, AMissingSetupTypeReadsAsTheFamilysFallback) {
    struct Case {
        uint32_t code;
        uint8_t expected;
    };
    for (const auto& c : {Case{202003, 4}, Case{201001, 4}, Case{280001, 7}, Case{2880001, 5}, Case{2881004, 5}}) {
        auto stored = product(c.code);
        std::string xml = writeXml([&](Q7XmlArchive& a) { a.writeObject(1, *stored); });
        // Cuts the element out of the XML text, so the reader finds no value rather than a zero or
        // an empty one. The pattern excludes angle brackets inside the tag and the value, which
        // keeps a match within a single element.
        const std::string without = std::regex_replace(xml, std::regex("<dulvSetupType [^<>]*>[^<>]*</dulvSetupType>"), "");
        // Guards the test itself. If the pattern matched nothing, the unchanged XML would be read,
        // and the stored value could pass for the fallback. This check is fatal, so the test stops
        // before that.
        ASSERT_LT(without.size(), xml.size()) << c.code;
        std::unique_ptr<Q7ProductInfo> back;
        readXml(without, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        ASSERT_TRUE(back);
        EXPECT_EQ(server(*back).remoteAdminCaps.dulvSetupType, c.expected) << c.code;
        // The fallback is the class's: a copy has it too.
        const std::unique_ptr<Q7Object> copy(back->clone());
        // Compares the fallback field and not the value that was read; a copied value would not
        // show whether the copy carries the fallback too.
        EXPECT_EQ(dynamic_cast<Q7ProductInfo_VideoServer&>(*copy).remoteAdminCaps.dulvSetupTypeDefault, c.expected);
    }
}

// Each builder applied to a plain recorder; the columns in which two differ.
std::set<std::string> builderDifference(void (*a)(Q7ProductInfo_DVR&, uint32_t, uint32_t, uint16_t),
                                        void (*b)(Q7ProductInfo_DVR&, uint32_t, uint32_t, uint16_t), uint32_t oem,
                                        uint16_t firmwareType) {
    // Both recorders are built from the same arguments, so a column that differs afterwards was
    // set differently by the two builders. The result holds column names, not values, and an empty
    // set means the dumps agree.
    Q7ProductInfo_DVR x(1, 1, oem, Q7String()), y(1, 1, oem, Q7String());
    a(x, 1, oem, firmwareType);
    b(y, 1, oem, firmwareType);
    return differingColumns(dumpColumns(x), dumpColumns(y));
}

// Where a whole set is expected, an unlisted difference fails as much as a missing one, so a
// change to one shared builder has to be entered here. The parentheses around the longer sets keep
// the macro from splitting its arguments at their commas.
TEST(RecorderFamiliesTest, TheSharedBuildersDifferInTheirListedRows) {
    using namespace catalogue;
    using S = std::set<std::string>;
    // 2370000 against 980000: audio, setup and check protocol, frame acknowledgement, no 104/105.
    EXPECT_EQ(builderDifference(buildCommonCaps980000, buildCommonCaps2370000, 0, 0),
              (S{"remoteAccessableCaps.supportAudio", "remoteAdminCaps.dulvSetupType",
                 "remoteAdminCaps.remoteCheckProtocolType", "remoteWatchCaps.supportUseFrameAck",
                 "remoteSearchCaps.events", "eventCaps.events"}));
    // The password pair with firmware 20.
    EXPECT_EQ(builderDifference(buildCommonCaps980000, buildCommonCaps2370000, 410, 20).count(
                  "remoteAdminCaps.passwordComplexityType"),
              1u);
    // 2750000 equals 2370000 but for push.
    EXPECT_EQ(builderDifference(buildCommonCaps2370000, buildCommonCaps2750000, 0, 0), S{});
    // The same pair has no difference with OEM 0. With OEM 600 push support is the single column
    // that moves.
    EXPECT_EQ(builderDifference(buildCommonCaps2370000, buildCommonCaps2750000, 600, 0),
              S{"remoteAccessableCaps.supportPush"});
    // 2360000 against 980000.
    EXPECT_EQ(builderDifference(buildCommonCaps980000, buildCommonCaps2360000, 0, 0),
              (S{"remoteAccessableCaps.supportAudio", "remoteAccessCaps.allAuthorities",
                 "remoteWatchCaps.supportRequestKeyFrame", "remoteWatchCaps.codecs", "remoteSearchCaps.events",
                 "remoteSearchCaps.privacyZoneInfoVersion", "remoteSearchCaps.multiStreamSearchVersion",
                 "eventCaps.events"}));
    // With OEM 300 the eight columns of OEM 0 still differ, and two join them: push support and
    // the instant recording type.
    EXPECT_EQ(builderDifference(buildCommonCaps980000, buildCommonCaps2360000, 300, 0),
              (S{"remoteAccessableCaps.supportAudio", "remoteAccessableCaps.supportPush",
                 "remoteAccessCaps.allAuthorities", "remoteAdminCaps.instantRecordingType",
                 "remoteWatchCaps.supportRequestKeyFrame", "remoteWatchCaps.codecs", "remoteSearchCaps.events",
                 "remoteSearchCaps.privacyZoneInfoVersion", "remoteSearchCaps.multiStreamSearchVersion",
                 "eventCaps.events"}));
    // With OEM 410 both have privacy zones and the OEM events.
    const S with410 = builderDifference(buildCommonCaps980000, buildCommonCaps2360000, 410, 0);
    // The privacy zone version differs for OEM 0 and 300 but has to agree for 410. Only this
    // column and the next are looked at, so other differences are allowed here.
    EXPECT_FALSE(with410.contains("remoteSearchCaps.privacyZoneInfoVersion"));
    EXPECT_FALSE(with410.contains("remoteAdminCaps.instantRecordingType"));
}

// Damaged stored products of these families: truncated at every byte, bytes flipped.
// Each read gives an object or the library's exception.
TEST(RecorderFamiliesTest, DamagedStoredRecordersReadOrFailCleanly) {
    for (uint32_t code : {454001u, 982001u, 111302u, 120001u, 202002u, 60002u, 102101u, 470001u, 2880001u}) {
        const auto stored = product(code, 410);
        const Bytes good = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *stored); });
        int results = 0, failures = 0;
        // Counts how a read ended. Q7Exception is the one exception accepted; any other leaves the
        // lambda and fails the test. The pointer is declared inside the try block, so whatever it
        // owns is released when a read throws.
        const auto read = [&](const Bytes& bytes) {
            try {
                std::unique_ptr<Q7ProductInfo> back;
                readArchive(bytes, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
                ++results;
            } catch (const Q7Exception&) {
                ++failures;
            }
        };
        // Runs from an empty archive up to one that lacks its last byte. The complete archive is
        // not among them.
        for (size_t cut = 0; cut < good.size(); ++cut) read(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Every byte flipped, for one recorder, hybrid recorder and network recorder each (the
        // items are laid out alike in every family).
        const bool flipped = code == 454001 || code == 102101 || code == 2880001;
        if (flipped)
            for (size_t at = 0; at < good.size(); ++at) {
                // Starts from the good bytes each time, so exactly one byte is wrong in any read
                // and damage does not add up.
                Bytes bytes = good;
                // Inverts all eight bits, so the byte is sure to change: 0x00 becomes 0xFF and
                // 0x41 becomes 0xBE.
                bytes[at] ^= 0xFF;
                read(bytes);
            }
        const Bytes streamed = streamBytes(*stored);
        for (size_t cut = 0; cut < streamed.size(); ++cut) {
            // A new object for every cut, because a read that throws halfway may leave its target
            // partly overwritten, and the next read would then start from that state.
            auto into = product(code);
            try {
                readStream(Bytes(streamed.begin(), streamed.begin() + static_cast<std::ptrdiff_t>(cut)), *into);
                ++results;
            } catch (const Q7Exception&) {
                ++failures;
            }
        }
        // Archive and stream reads share the counters, so this asks that at least one damaged form
        // of either kind was refused.
        EXPECT_GT(failures, 0) << code;
        // A flipped byte inside a value reads as another value.
        if (flipped) {
            // Successful reads are asked for only where bytes were flipped. For the other codes
            // the data was merely cut short, and there every read may fail.
            EXPECT_GT(results, 0) << code;
        }
    }
}

}  // namespace
}  // namespace Morv
