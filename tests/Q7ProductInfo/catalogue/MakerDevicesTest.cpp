// The recorder line 90000 and family 250000, other makers' cameras, the camera families 610000
// to 170000, alarm devices and programs: their rules after loading (store, edit, read back by
// archive and by stream), their own records and clones, and hostile stored data.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7ProductInfo/catalogue/cameras/Family610000.h"
#include "Q7ProductInfo/catalogue/devices/AlarmDevices.h"
#include "Q7ProductInfo/catalogue/devices/Programs.h"
#include "Q7ProductInfo/catalogue/makers/OtherMakers.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// The default type suits recorders and cameras. Alarm devices and PC programs have to pass their
// own type, or the arguments would describe a video server with that code.
BuildArguments code(uint32_t c, uint32_t oem = 0, uint32_t type = Q7ProductInfo::TYPE_VIDEO_SERVER) {
    BuildArguments a;
    a.code = c;
    a.oem = oem;
    a.type = type;
    return a;
}

using Edit = std::function<void(Q7ProductInfo&)>;
using Check = std::function<void(Q7ProductInfo&)>;

// One row: a product, what is stored, what reading it back must give.
struct Reload {
    const char* what;
    BuildArguments product;
    Edit edit;
    Check check;
};

// Each row goes through store, edit and read back, and its check runs once for every product
// returned. The trace adds the row's text to a failure. ASSERT_TRUE leaves only this helper: the
// remaining rows are skipped, but the calling test goes on after the call. An ASSERT inside a
// check likewise leaves only that check.
void runReloads(const std::vector<Reload>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (auto& back : reloadedProducts(row.product, row.edit)) {
            ASSERT_TRUE(back);
            row.check(*back);
        }
    }
}

// Cameras go through this cast too, so the recorder and camera tests can share the helpers below.
Q7ProductInfo_VideoServer& server(Q7ProductInfo& p) { return as<Q7ProductInfo_VideoServer>(p); }
// Reduces the codec records to their numbers, so a check does not depend on the other values a
// codec record may hold. The result is a copy.
std::set<int32_t> audioCodecs(Q7ProductInfo& p) {
    std::set<int32_t> out;
    for (const auto& c : server(p).audioCodecInfo.codecs) out.insert(c.codec);
    return out;
}
// Clears first, so the stored set is exactly the list given. Each codec is built from its number
// alone.
void setAudioCodecs(Q7ProductInfo& p, std::initializer_list<int32_t> codecs) {
    server(p).audioCodecInfo.codecs.clear();
    for (int32_t c : codecs) server(p).audioCodecInfo.codecs.insert(Q7ProductInfoCaps::AudioCodecInfo::Codec(c));
}
// The complete set that 92001 must fill in when its search events were stored empty. It is
// compared as a whole, so one event too many fails as well.
const std::set<int32_t> search92000{100, 201, 202, 400000, 100002, 200000, 200001, 200003, 200005};

// Rows come in pairs: one product that a rule changes, and a neighbour or another value that the
// same rule must leave alone. The second half keeps a repair from spreading to the whole line.
TEST(MakerDevicesTest, RecorderLine90000RepairsStoredValues) {
    // Codec 1 is replaced by 5, not just removed: {1} gives {5}. With {5, 1} the replacement meets
    // the 5 already there, and the result is again {5}. {4} has no 1 and stays.
    runReloads({
        {"a lowest audio codec 1 becomes codec 5", code(90001), [](auto& p) { setAudioCodecs(p, {1}); },
         [](auto& p) { EXPECT_EQ(audioCodecs(p), (std::set<int32_t>{5})); }},
        {"also beside 5", code(90001), [](auto& p) { setAudioCodecs(p, {5, 1}); },
         [](auto& p) { EXPECT_EQ(audioCodecs(p), (std::set<int32_t>{5})); }},
        {"codec 4 stays", code(90001), [](auto& p) { setAudioCodecs(p, {4}); },
         [](auto& p) { EXPECT_EQ(audioCodecs(p), (std::set<int32_t>{4})); }},
        {"the sub-family's models repair the codec too", code(92001), [](auto& p) { setAudioCodecs(p, {1}); },
         [](auto& p) { EXPECT_EQ(audioCodecs(p), (std::set<int32_t>{5})); }},
        {"90002 with no search events", code(90002), [](auto& p) { server(p).remoteSearchCaps.events.clear(); },
         [](auto& p) {
             // The fill has to be selective. 90002 gets 300004 but none of the four events named
             // here, while 90001 below even loses a stored 300004.
             const auto& e = server(p).remoteSearchCaps.events;
             EXPECT_FALSE(e.contains(203) || e.contains(300) || e.contains(300001) || e.contains(300002));
             EXPECT_TRUE(e.contains(300004));
         }},
        {"90001 with 300004 stored loses it", code(90001), [](auto& p) { server(p).remoteSearchCaps.events.insert(300004); },
         [](auto& p) { EXPECT_FALSE(server(p).remoteSearchCaps.events.contains(300004)); }},
        {"90003 fills no admin value", code(90003), [](auto& p) { server(p).remoteAdminCaps.upgradeType = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAdminCaps.upgradeType, 0); }},
        {"90001 fills them", code(90001),
         [](auto& p) {
             // Zero or false stands for a value that was not stored. All four are cleared
             // together, so each must be filled by itself.
             server(p).remoteAdminCaps.upgradeType = 0;
             server(p).remoteAdminCaps.eventLog = false;
             server(p).textInSearchCaps.version = 0;
             server(p).remoteAccessCaps.authorities = 0;
         },
         [](auto& p) {
             EXPECT_EQ(server(p).remoteAdminCaps.upgradeType, 2);
             EXPECT_TRUE(server(p).remoteAdminCaps.eventLog);
             EXPECT_EQ(server(p).textInSearchCaps.version, 2);
             // 131039 is 0x1FFDF, that is bits 0 to 16 without bit 5 (131071 - 32).
             EXPECT_EQ(server(p).remoteAccessCaps.authorities, 131039u);
         }},
        {"91001 of OEM 200 loses 300003", code(91001, 200), [](auto& p) { server(p).eventCaps.events.insert(300003); },
         [](auto& p) { EXPECT_FALSE(server(p).eventCaps.events.contains(300003)); }},
        {"91001 of OEM 0 keeps it", code(91001), [](auto& p) { server(p).eventCaps.events.insert(300003); },
         [](auto& p) { EXPECT_TRUE(server(p).eventCaps.events.contains(300003)); }},
        {"91002 fills its search events", code(91002), [](auto& p) { server(p).remoteSearchCaps.events.clear(); },
         [](auto& p) { EXPECT_TRUE(server(p).remoteSearchCaps.events.contains(1210000002)); }},
        {"91101 with no authorities", code(91101), [](auto& p) { server(p).remoteAccessCaps.authorities = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessCaps.authorities, 0x17EDFu); }},
        {"the 91100 family object keeps none", code(91100), [](auto& p) { server(p).remoteAccessCaps.authorities = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessCaps.authorities, 0u); }},
    });
}

TEST(MakerDevicesTest, SubFamilies92000And93000RepairStoredValues) {
    // Returns the edit to run later. It captures by value because the parameters are gone when
    // runReloads calls it; the version pointer stays valid because the callers pass string
    // literals.
    const auto firstRelease = [](uint32_t watch, bool admin, const char16_t* version) {
        return [=](Q7ProductInfo& p) {
            p.swVersion = Q7String(version);
            server(p).remoteAccessCaps.watchCount = watch;
            server(p).remoteAccessableCaps.supportAdmin = admin;
        };
    };
    runReloads({
        {"92001 of the first release", code(92001), firstRelease(10, false, u"1.0.0"),
         [](auto& p) {
             // Stored as 10 watchers and no admin support, read as 3 and true. Both repairs hang
             // on the version text "1.0.0".
             EXPECT_EQ(server(p).remoteAccessCaps.watchCount, 3);
             EXPECT_TRUE(server(p).remoteAccessableCaps.supportAdmin);
         }},
        {"a longer version text", code(92001), firstRelease(10, false, u"1.0.0.1"),
         [](auto& p) {
             EXPECT_EQ(server(p).remoteAccessCaps.watchCount, 10);
             EXPECT_FALSE(server(p).remoteAccessableCaps.supportAdmin);
         }},
        {"92001 fills its search events", code(92001), [](auto& p) { server(p).remoteSearchCaps.events.clear(); },
         [](auto& p) { EXPECT_EQ(server(p).remoteSearchCaps.events, search92000); }},
        {"92002 keeps them empty", code(92002), [](auto& p) { server(p).remoteSearchCaps.events.clear(); },
         [](auto& p) { EXPECT_TRUE(server(p).remoteSearchCaps.events.empty()); }},
        {"92002 of OEM 360 notifies", code(92002, 360), [](auto& p) { server(p).remoteAccessableCaps.supportPush = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessableCaps.supportPush, 1); }},
        {"92101 of OEM 240", code(92101, 240),
         [](auto& p) { server(p).remoteAccessableCaps.supportPush = server(p).remoteAccessableCaps.supportNemlo = 0; },
         [](auto& p) {
             // Both flags were stored as 0 and OEM 240 must restore both. The next row stores the
             // same supportPush with OEM 3, where it stays 0.
             EXPECT_EQ(server(p).remoteAccessableCaps.supportPush, 1);
             EXPECT_EQ(server(p).remoteAccessableCaps.supportNemlo, 1);
         }},
        {"92101 of OEM 3", code(92101, 3), [](auto& p) { server(p).remoteAccessableCaps.supportPush = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessableCaps.supportPush, 0); }},
        {"93004 of OEM 360", code(93004, 360), [](auto& p) { server(p).remoteAccessableCaps.supportPush = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessableCaps.supportPush, 1); }},
        {"93001 of OEM 360", code(93001, 360), [](auto& p) { server(p).remoteAccessableCaps.supportPush = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessableCaps.supportPush, 0); }},
        {"93003 of the first release", code(93003),
         [](auto& p) {
             // The flag is stored as true because this rule switches it off; a stored false would
             // pass with no rule at all.
             p.swVersion = Q7String(u"1.0.0");
             server(p).remoteWatchCaps.interactiveBandwidthControl = true;
         },
         [](auto& p) { EXPECT_FALSE(server(p).remoteWatchCaps.interactiveBandwidthControl); }},
        {"another release", code(93003),
         [](auto& p) {
             // Same model and same edit with only the version changed, so the version is what
             // decides.
             p.swVersion = Q7String(u"1.0.1");
             server(p).remoteWatchCaps.interactiveBandwidthControl = true;
         },
         [](auto& p) { EXPECT_TRUE(server(p).remoteWatchCaps.interactiveBandwidthControl); }},
        {"93006 is not repaired", code(93006),
         [](auto& p) {
             // Version and flag are those of the first 93003 row. Only the model code differs, and
             // the flag must survive.
             p.swVersion = Q7String(u"1.0.0");
             server(p).remoteWatchCaps.interactiveBandwidthControl = true;
         },
         [](auto& p) { EXPECT_TRUE(server(p).remoteWatchCaps.interactiveBandwidthControl); }},
        {"93004 fills its search events after its events", code(93004),
         [](auto& p) {
             // Event 300 is taken out of the product's own events as well. The refilled search set
             // must then come without 300, though it does get 203 and 200005, so a fixed list that
             // includes 300 would fail.
             server(p).remoteSearchCaps.events.clear();
             server(p).eventCaps.events.erase(300);
         },
         [](auto& p) {
             const auto& e = server(p).remoteSearchCaps.events;
             EXPECT_TRUE(e.contains(203));
             EXPECT_FALSE(e.contains(300));
             EXPECT_TRUE(e.contains(200005));
         }},
    });
}

// The set-up type that 93000 and 340001 of OEM 410 set is not the one a record stored without
// it reads as.
TEST(MakerDevicesTest, ARecordStoredWithoutItsSetUpTypeReadsTheDefaultOne) {
    // The first element names std::pair so that the type of the list can be deduced; the others
    // then need only braces.
    for (const auto& [c, oem] : {std::pair{93001u, 0u}, {93007u, 0u}, {340001u, 410u}}) {
        auto product = buildProduct(code(c, oem));
        // A precondition of the test: the built product has 6, which differs from the 5 expected
        // at the end. With equal values the test could not tell a default from a value left by the
        // constructor.
        ASSERT_EQ(server(*product).remoteAdminCaps.dulvSetupType, 6) << c;
        std::string text = writeXml([&](Q7XmlArchive& a) { a.writeObject(1, *product); });
        // The record's item 15, taken out of the stored text.
        const std::string item = "<dulvSetupType type=\"uint8\" key=\"15\">6</dulvSetupType>";
        const auto at = text.find(item);
        // If the text form changes, the test stops here; otherwise erase would be called with npos
        // and throw.
        ASSERT_NE(at, std::string::npos);
        text.erase(at, item.size());
        std::unique_ptr<Q7ProductInfo> back;
        // Reads under key 1, the key the product was written with. The class is chosen from the
        // stored identity, so the constructor of the same model runs again.
        readXml(text, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        ASSERT_TRUE(back);
        // The constructor puts 6 there, so 5 shows that reading a missing item writes the item's
        // default over the constructed value. Reading that skipped missing items would leave 6.
        EXPECT_EQ(server(*back).remoteAdminCaps.dulvSetupType, 5) << c;
    }
}

TEST(MakerDevicesTest, Family250000AndItsSubFamiliesRepairStoredValues) {
    // Stores q7searchVersion 2 next to the version text, so a repair to 1 can be seen.
    const auto version = [](const char16_t* text) {
        return [=](Q7ProductInfo& p) {
            p.swVersion = Q7String(text);
            server(p).remoteSearchCaps.q7searchVersion = 2;
        };
    };
    // The version rule compares the whole text: "1.0.1" lowers the search version to 1, while
    // "1.0.10" and "1.0.1 " with a blank keep 2. A comparison by prefix or after trimming would
    // break the second or third row.
    runReloads({
        {"250001 of release 1.0.1", code(250001), version(u"1.0.1"),
         [](auto& p) { EXPECT_EQ(server(p).remoteSearchCaps.q7searchVersion, 1); }},
        {"a longer text", code(250001), version(u"1.0.10"),
         [](auto& p) { EXPECT_EQ(server(p).remoteSearchCaps.q7searchVersion, 2); }},
        {"a trailing blank", code(250001), version(u"1.0.1 "),
         [](auto& p) { EXPECT_EQ(server(p).remoteSearchCaps.q7searchVersion, 2); }},
        {"250007 whatever the version", code(250007), version(u"1.0.0"),
         [](auto& p) { EXPECT_EQ(server(p).remoteSearchCaps.q7searchVersion, 2); }},
        {"250002 with VNC and no encryption type", code(250002),
         [](auto& p) {
             // An empty set together with VNC support is the state to repair. The read must put
             // type 0 into the set, which is not the same as leaving it empty.
             server(p).remoteAccessableCaps.supportVnc = true;
             server(p).remoteAccessableCaps.vncEncryptionType.clear();
         },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessableCaps.vncEncryptionType, (std::set<uint8_t>{0})); }},
        {"250007 of OEM 200 without 300011", code(250007, 200),
         [](auto& p) {
             // Removed from both sets, because the read has to restore the event in the product's
             // events and in its search events.
             server(p).eventCaps.events.erase(300011);
             server(p).remoteSearchCaps.events.erase(300011);
         },
         [](auto& p) {
             EXPECT_TRUE(server(p).eventCaps.events.contains(300011));
             EXPECT_TRUE(server(p).remoteSearchCaps.events.contains(300011));
         }},
        {"251001 with VNC and bit 19 clear", code(251001),
         [](auto& p) {
             // 0x80000 is 1 << 19. Clearing it with &= ~ leaves the other authority bits as they
             // were, so only this bit is out of step with the VNC support.
             server(p).remoteAccessableCaps.supportVnc = true;
             server(p).remoteAccessableCaps.vncEncryptionType.clear();
             server(p).remoteAccessCaps.authorities &= ~0x80000u;
         },
         [](auto& p) {
             // Two repairs on one record: the authority bit follows the VNC support, and the empty
             // encryption set becomes {0}. The 251002 row below clears the same bit without VNC
             // and must get it back clear.
             EXPECT_TRUE(server(p).remoteAccessCaps.authorities & 0x80000u);
             EXPECT_EQ(server(p).remoteAccessableCaps.vncEncryptionType, (std::set<uint8_t>{0}));
         }},
        {"251002 without VNC", code(251002), [](auto& p) { server(p).remoteAccessCaps.authorities &= ~0x80000u; },
         [](auto& p) { EXPECT_FALSE(server(p).remoteAccessCaps.authorities & 0x80000u); }},
        {"340003 with VNC and bit 19 clear", code(340003),
         [](auto& p) { server(p).remoteAccessCaps.authorities &= ~0x80000u; },
         [](auto& p) { EXPECT_TRUE(server(p).remoteAccessCaps.authorities & 0x80000u); }},
    });
}

TEST(MakerDevicesTest, OtherMakersCamerasApplyTheirRulesAfterLoading) {
    // Empties both the input count and the events, so whatever a check finds afterwards was added
    // by a rule during the read.
    const auto noAlarm = [](Q7ProductInfo& p) {
        server(p).deviceCaps.alarmInCount = 0;
        server(p).eventCaps.events.clear();
    };
    // Returns a copy of the set, since a lambda without a stated return type drops the reference.
    // The checks capture this lambda by reference, which holds because runReloads finishes before
    // the test ends.
    const auto events = [](Q7ProductInfo& p) { return server(p).eventCaps.events; };
    runReloads({
        {"AXIS 210 without an alarm input", code(1000004), noAlarm,
         [&](auto& p) {
             // The input count goes from 0 to 1, and the alarm events 1 and 2 come with it, next
             // to 100 and 101.
             EXPECT_EQ(server(p).deviceCaps.alarmInCount, 1);
             EXPECT_EQ(events(p), (std::set<int32_t>{1, 2, 100, 101}));
         }},
        {"the AXIS camera keeps none", code(1000012), noAlarm,
         [&](auto& p) {
             // The same edit on 1000012 brings back only 100 and 101. The count stays 0, so events
             // 1 and 2 must stay away. In the next row the dependence runs the other way: a stored
             // event 1 raises the count to 1.
             EXPECT_EQ(server(p).deviceCaps.alarmInCount, 0);
             EXPECT_EQ(events(p), (std::set<int32_t>{100, 101}));
         }},
        {"an AXIS event 1 means an alarm input", code(1000013),
         [](auto& p) { server(p).eventCaps.events = {1}; },
         [&](auto& p) { EXPECT_EQ(server(p).deviceCaps.alarmInCount, 1); }},
        {"AXIS audio input without audio", code(1000012),
         [](auto& p) {
             // A contradictory record: one audio input but no audio support. The read settles it
             // in favour of the input and also sets the input count in remoteAccessCaps.
             server(p).deviceCaps.audioInCount = 1;
             server(p).remoteAccessableCaps.supportAudio = false;
         },
         [](auto& p) {
             EXPECT_TRUE(server(p).remoteAccessableCaps.supportAudio);
             EXPECT_EQ(server(p).remoteAccessCaps.audioInCount, 1);
         }},
        {"AXIS network versions", code(1000008),
         [](auto& p) {
             // Neither text is "1.0", the value read when an item is missing, so a version that
             // was not stored cannot pass unnoticed.
             as<Q7ProductInfo_AXIS>(p).networkVersionCaps.httpVersion = Q7String(u"1.1");
             as<Q7ProductInfo_AXIS>(p).networkVersionCaps.rtspVersion = Q7String(u"2.0");
         },
         [](auto& p) {
             EXPECT_EQ(as<Q7ProductInfo_AXIS>(p).networkVersionCaps.httpVersion, Q7String(u"1.1"));
             EXPECT_EQ(as<Q7ProductInfo_AXIS>(p).networkVersionCaps.rtspVersion, Q7String(u"2.0"));
         }},
        {"UDP alarm events without an input", code(1200001),
         [](auto& p) {
             // Here the count decides: with 0 inputs the stored events 1 and 2 are removed,
             // whereas AXIS 1000013 keeps its event 1 and raises the count.
             server(p).deviceCaps.alarmInCount = 0;
             server(p).eventCaps.events.insert({1, 2});
         },
         [&](auto& p) { EXPECT_FALSE(events(p).contains(1) || events(p).contains(2)); }},
        {"with an input", code(1200001),
         [](auto& p) {
             // The count is set explicitly, so the row does not depend on what the constructor
             // gives 1200001.
             server(p).deviceCaps.alarmInCount = 1;
             server(p).eventCaps.events.insert({1, 2});
         },
         [&](auto& p) { EXPECT_TRUE(events(p).contains(1) && events(p).contains(2)); }},
        {"Tordane 1021001 gains nothing", code(1021001), noAlarm, [&](auto& p) { EXPECT_TRUE(events(p).empty()); }},
        {"Tordane 1021008 gains its events", code(1021008),
         [](auto& p) {
             // Everything the rule should restore is cleared: alarm input, events and audio. The
             // row above shows that 1021001, of the same maker, gains no events from an equally
             // empty state.
             server(p).deviceCaps.alarmInCount = 0;
             server(p).eventCaps.events.clear();
             server(p).remoteAccessableCaps.supportAudio = false;
         },
         [&](auto& p) {
             EXPECT_EQ(events(p), (std::set<int32_t>{1, 2, 100, 101}));
             EXPECT_EQ(server(p).deviceCaps.alarmInCount, 1);
             EXPECT_TRUE(server(p).remoteAccessableCaps.supportAudio);
         }},
        {"PELCO motion events", code(1080001), noAlarm, [&](auto& p) { EXPECT_EQ(events(p), (std::set<int32_t>{100, 101})); }},
        {"BASLER has no rule", code(1060001), noAlarm, [&](auto& p) { EXPECT_TRUE(events(p).empty()); }},
        {"the HITRON tick rule", code(1010003),
         [](auto& p) {
             // The watch tick type takes 1 when the search tick type is 1.
             server(p).remoteSearchCaps.tickType = 1;
             server(p).remoteWatchCaps.tickType = 0;
         },
         [](auto& p) { EXPECT_EQ(server(p).remoteWatchCaps.tickType, 1); }},
        {"only for search tick type 1", code(1010003),
         [](auto& p) {
             // With search type 2 the watch type stays 0, so the rule does not simply copy one
             // field to the other.
             server(p).remoteSearchCaps.tickType = 2;
             server(p).remoteWatchCaps.tickType = 0;
         },
         [](auto& p) { EXPECT_EQ(server(p).remoteWatchCaps.tickType, 0); }},
    });
}

TEST(MakerDevicesTest, AnAxisStoredWithoutItsVersionRecordReadsVersionOne) {
    // A camera stored by an older suite: the AXIS identity, no item 100.
    Q7ProductInfo_IpCamera older(3, 1000000, 0, 0, Q7String(u"old"), Q7ProductInfo::makeCameraDescriptor(0));
    // Adds the model's code behind the maker's 1000000. The object is still a plain
    // Q7ProductInfo_IpCamera in C++, so it is stored without the AXIS version record.
    older.modelLine.push_back(1000008);
    std::unique_ptr<Q7ProductInfo> back;
    // The class of the result comes from the stored identity and not from the class that wrote it,
    // which is why a plain camera comes back as Q7ProductInfo_AXIS_P3301.
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, older); }),
                [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
    ASSERT_TRUE(back);
    EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_AXIS_P3301");
    EXPECT_EQ(as<Q7ProductInfo_AXIS>(*back).networkVersionCaps.httpVersion, Q7String(u"1.0"));
    EXPECT_EQ(as<Q7ProductInfo_AXIS>(*back).networkVersionCaps.rtspVersion, Q7String(u"1.0"));
    // A record item without its version items reads them as 1.0 too.
    Q7ProductInfo_AXIS::NetworkVersionCaps versions;
    // Set to something other than "1.0", so the check below proves that the missing item was
    // written over and not merely left alone.
    versions.httpVersion = Q7String(u"3");
    // The writer lambda stores nothing, so unarchive finds neither version item.
    readArchive(archiveBytes([&](Q7Archive&) {}), [&](Q7Archive& a) { versions.unarchive(a); });
    EXPECT_EQ(versions.httpVersion, Q7String(u"1.0"));
    // The clone carries the versions.
    auto axis = buildProduct(code(1000008));
    as<Q7ProductInfo_AXIS>(*axis).networkVersionCaps.rtspVersion = Q7String(u"2.0");
    // clone returns an owning raw pointer; the unique_ptr takes it at once so that a throwing cast
    // below cannot leak it.
    std::unique_ptr<Q7Object> clone(axis->clone());
    // The cast to a reference throws std::bad_cast if the clone has another class, which fails the
    // test too.
    EXPECT_EQ(dynamic_cast<Q7ProductInfo_AXIS&>(*clone).networkVersionCaps.rtspVersion, Q7String(u"2.0"));
}

TEST(MakerDevicesTest, CameraFamiliesOfTheFirstLineRepairStoredValues) {
    // operator[] inserts a default entry when key 0 is missing, so a check that cares whether the
    // entry exists must ask before it calls this. The return type is spelled out because the
    // lambda would otherwise return a copy.
    const auto map0 = [](Q7ProductInfo& p) -> Q7ProductInfoCaps::EncodingPerformanceCaps& {
        return as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCapsMap[0];
    };
    const auto videoCodecs = [](Q7ProductInfo& p) {
        std::set<int32_t> out;
        for (const auto& c : server(p).videoCodecInfo.codecs) out.insert(c.codec);
        return out;
    };
    const auto setVideo = [](Q7ProductInfo& p, std::initializer_list<int32_t> codecs) {
        server(p).videoCodecInfo.codecs.clear();
        for (int32_t c : codecs) server(p).videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(c));
    };
    // The codec rows turn on the count: {1, 3, 4} loses 3, but {1, 3} keeps it. In the authority
    // rows 13778 is 0x35D2 and 13650 is 0x3552, so the two groups differ in bit 0x80 alone. For
    // 170001 the filled value is 1234, which is 0x4D2.
    runReloads({
        {"50001 of release 1.1.0", code(50001),
         [](auto& p) {
             // Starts from one event and one codec, so additions are easy to tell. {100} gains
             // 500000 and 500001 because of the release, and 3, 4 and 300000 whatever the release;
             // the audio codecs go from {4} to {4, 5}.
             p.swVersion = Q7String(u"1.1.0");
             server(p).eventCaps.events = {100};
             setAudioCodecs(p, {4});
         },
         [](auto& p) {
             EXPECT_EQ(server(p).eventCaps.events, (std::set<int32_t>{100, 500000, 500001, 3, 4, 300000}));
             EXPECT_EQ(audioCodecs(p), (std::set<int32_t>{4, 5}));
         }},
        {"another release adds no analytics events", code(50001),
         [](auto& p) {
             // With "1.1.1" the release-bound additions are missing: neither 500000 and 500001 nor
             // audio codec 5. Events 3, 4 and 300000 still arrive.
             p.swVersion = Q7String(u"1.1.1");
             server(p).eventCaps.events = {100};
             setAudioCodecs(p, {4});
         },
         [](auto& p) {
             EXPECT_EQ(server(p).eventCaps.events, (std::set<int32_t>{100, 3, 4, 300000}));
             EXPECT_EQ(audioCodecs(p), (std::set<int32_t>{4}));
         }},
        {"three video codecs lose codec 3", code(50011), [&](auto& p) { setVideo(p, {1, 3, 4}); },
         [&](auto& p) { EXPECT_EQ(videoCodecs(p), (std::set<int32_t>{1, 4})); }},
        {"two keep it", code(50011), [&](auto& p) { setVideo(p, {1, 3}); },
         [&](auto& p) { EXPECT_EQ(videoCodecs(p), (std::set<int32_t>{1, 3})); }},
        {"group A authorities", code(50021), [](auto& p) { server(p).remoteAccessCaps.authorities = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessCaps.authorities, 13778u); }},
        {"other authorities", code(50012), [](auto& p) { server(p).remoteAccessCaps.authorities = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessCaps.authorities, 13650u); }},
        {"50001 without a compatibility type gets it again", code(50001),
         [&](auto& p) {
             // Both the map and the default record are reset, so type 4 can come only from the
             // model's rule and not from a copy of what was stored.
             as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCapsMap.clear();
             as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCaps = {};
         },
         [&](auto& p) { EXPECT_EQ(map0(p).compatibleType, 4); }},
        {"50023 gets none", code(50023), [](auto& p) { as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCapsMap.clear(); },
         [&](auto& p) {
             // Has to come before map0, whose operator[] would create the entry and hide that the
             // read had not.
             ASSERT_TRUE(as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCapsMap.contains(0));
             EXPECT_EQ(map0(p).compatibleType, 0);
         }},
        {"130004 stamps type 2 into the keyed entry only", code(130004),
         [](auto& p) {
             // The default record is reset here so that the last check can show that it stays at
             // type 0 while entry 0 is stamped.
             as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCapsMap.clear();
             as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCaps = {};
         },
         [&](auto& p) {
             // Type, from set and to set are stamped together. The default record keeps type 0,
             // unlike a stamp that fills both places.
             EXPECT_EQ(map0(p).compatibleType, 2);
             EXPECT_EQ(map0(p).compatibleFrom, (std::set<uint8_t>{1, 2}));
             EXPECT_EQ(map0(p).compatibleTo, (std::set<uint8_t>{2, 4}));
             EXPECT_EQ(as<Q7ProductInfo_IpCamera>(p).encodingPerformanceCaps.compatibleType, 0);
         }},
        {"130001 of release 1.1.0 streams", code(130001),
         [](auto& p) {
             // The version text is part of the condition under test, so it is stored along with
             // the flag that the rule must switch on.
             p.swVersion = Q7String(u"1.1.0");
             server(p).remoteAccessableCaps.supportRtsp = false;
         },
         [](auto& p) { EXPECT_TRUE(server(p).remoteAccessableCaps.supportRtsp); }},
        {"170001 authorities", code(170001), [](auto& p) { server(p).remoteAccessCaps.authorities = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAccessCaps.authorities, 1234u); }},
        {"UPnP check", code(170001), [](auto& p) { server(p).remoteAdminCaps.uPnPCheckVersion = 0; },
         [](auto& p) { EXPECT_EQ(server(p).remoteAdminCaps.uPnPCheckVersion, 1); }},
        {"610001 installer mode", code(610001),
         [](auto& p) {
             // The IP mode is kept in two records, cameraCaps and ipModeCaps, and both are set to
             // 1 so that they agree. The installer mode and the PTZ type then both go from 0 to 1.
             as<Q7ProductInfo_IpCamera>(p).cameraCaps.ipMode = 1;
             server(p).ipModeCaps.ipMode = 1;
             server(p).ipModeCaps.installerMode = 0;
             server(p).remotePtzCaps.ptzType = 0;
         },
         [](auto& p) {
             EXPECT_EQ(server(p).ipModeCaps.installerMode, 1);
             EXPECT_EQ(server(p).remotePtzCaps.ptzType, 1);
         }},
    });
    // A family-170000 object of a code outside its models keeps authorities 0.
    const CameraDescriptor descriptor = Q7ProductInfo::makeCameraDescriptor(0);
    // Built directly from the family class, so the object has the family's rules but a code that
    // belongs to none of its models. Unlike 170001, it must not have its zero authorities filled
    // with 1234.
    Q7ProductInfo_Family170000 stored(170099, 0, 0, Q7String(u"x"), descriptor);
    stored.remoteAccessCaps.authorities = 0;
    Q7ProductInfo_Family170000 back(170099, 0, 0, Q7String(u"x"), descriptor);
    readStream(streamBytes(stored), back);
    EXPECT_EQ(back.remoteAccessCaps.authorities, 0u);
    // One outside 130001 to 130006 gets no resolutions.
    EXPECT_TRUE(Q7ProductInfo_Family130000(130099, 0, 0, Q7String(u"x"), descriptor).encodingPerformanceCaps.resolutionInfo.empty());
}

// Three parts: the choice of class from a model line, the values kept when records are missing,
// and the round trip of edited records.
TEST(MakerDevicesTest, AlarmFactoryChoosesByTheLastKnownCodeAndKeepsMissingRecords) {
    struct Case {
        std::vector<uint32_t> line;
        const char* cls;
    };
    // The end of the line decides. {9100, 830000, 830001} gives the class of 830001, and {1960001,
    // 9100} gives the general alarm device although a more specific code comes earlier. 830000
    // alone names no class and gives no object.
    const Case cases[] = {
        {{9100, 830000, 830001}, "Q7ProductInfo_Model830001"},
        {{1960000, 1960001}, "Q7ProductInfo_BOSCH_B5512"},
        {{9100}, "Q7ProductInfo_AlarmDevice"},
        {{1960001, 9100}, "Q7ProductInfo_AlarmDevice"},
        {{830000}, "none"},
    };
    for (const auto& c : cases) {
        auto made = Q7ProductInfo::createAlarmDevice(1, c.line, 0, Q7String(u"x"));
        // The factory may return null, so that is turned into the text "none" before the name is
        // taken.
        EXPECT_EQ(made ? classNameOf(*made) : "none", c.cls);
    }
    // An alarm device stored without its records (an identity of type 10 only) keeps the
    // constructor's values.
    Q7ProductInfo_RemoteAccessable older(Q7ProductInfo::TYPE_ALARM_DEVICE, 1, 9100, 0, Q7String(u"old"));
    // Replaces the whole line, so it does not matter what the constructor put there. The last code
    // makes the read build an alarm device, while the stored bytes lack that class's records.
    older.modelLine = {9100, 830000, 830001};
    std::unique_ptr<Q7ProductInfo> back;
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, older); }),
                [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
    ASSERT_TRUE(back);
    // 8 inputs, authorities 0x8112 and tick type 1 are the constructor's values. A missing record
    // leaves them alone, unlike the missing set-up type item above, which is replaced by its
    // default.
    EXPECT_EQ(as<Q7ProductInfo_AlarmDevice>(*back).deviceCaps.alarmInCount, 8);
    EXPECT_EQ(as<Q7ProductInfo_AlarmDevice>(*back).remoteAccessCaps.authorities, 0x8112u);
    EXPECT_EQ(as<Q7ProductInfo_AlarmDevice>(*back).operationCaps.tickType, 1);
    // Edited records come back in both forms; the clone of the model is the model.
    runReloads({{"830001", code(830001, 0, Q7ProductInfo::TYPE_ALARM_DEVICE),
                 [](auto& p) {
                     // 3 and 2 differ from the constructor's 1 and 8, so the values checked must
                     // have come from the stored records.
                     as<Q7ProductInfo_AlarmDevice>(p).operationCaps.tickType = 3;
                     as<Q7ProductInfo_AlarmDevice>(p).deviceCaps.alarmInCount = 2;
                 },
                 [](auto& p) {
                     EXPECT_EQ(as<Q7ProductInfo_AlarmDevice>(p).operationCaps.tickType, 3);
                     EXPECT_EQ(as<Q7ProductInfo_AlarmDevice>(p).deviceCaps.alarmInCount, 2);
                 }}});
}

TEST(MakerDevicesTest, ThePanelRecordHasAKeyOfItsOwnAndTheCloneRenewsIt) {
    auto panel = buildProduct(code(1960001, 0, Q7ProductInfo::TYPE_ALARM_DEVICE));
    // A reference into the panel, so the counts set here are also what the archive, stream and
    // clone steps below work on.
    auto& counts = as<Q7ProductInfo_Bosch>(*panel).panelCaps;
    counts.areaCount = 8;
    // Larger than 255 on purpose: 300 needs two bytes, so a field stored in one byte would come
    // back as 44.
    counts.pointCount = 300;
    counts.outputCount = 70;
    counts.doorCount = 4;
    counts.keypadCount = 16;
    const Q7ProductInfo_Bosch::PanelCaps stored = counts;
    runReloads({{"panel", code(1960001, 0, Q7ProductInfo::TYPE_ALARM_DEVICE),
                 [&](auto& p) { as<Q7ProductInfo_Bosch>(p).panelCaps = stored; },
                 [&](auto& p) {
                     EXPECT_EQ(as<Q7ProductInfo_Bosch>(p).panelCaps, stored);
                     // The panel record must not disturb the type item of the identity, so the
                     // type is checked after the same round trip.
                     EXPECT_EQ(p.type, Q7ProductInfo::TYPE_ALARM_DEVICE);
                 }}});
    // In the keyed archive the record sits under key 200 beside the identity's type item 1.
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, *panel); }), [&](Q7Archive& a) {
        // Enters the product under key 1 for as long as this object lives; the reads below are
        // relative to it. If entering fails, the assertion leaves the lambda, since further reads
        // would look in the wrong place.
        const Q7Archive::ScopedPath product(a, 1, false);
        ASSERT_TRUE(product.entered());
        Q7ProductInfo_Bosch::PanelCaps read;
        // Reads the record by its own key, without building a product, so the test pins where the
        // record is stored and not just that it returns.
        EXPECT_TRUE(a.readObject(Q7ProductInfo_Bosch::panelCapsKey, read));
        EXPECT_EQ(read, stored);
        uint32_t type = 0;
        EXPECT_TRUE(a.read(1, type));
        EXPECT_EQ(type, Q7ProductInfo::TYPE_ALARM_DEVICE);
    });
    // The stream form: the product, then the five counts in table order with their widths.
    const Bytes all = streamBytes(*panel);
    // Three counts take two bytes, low byte first, and two take one: 3 * 2 + 2 = 8. So 8 gives 8,
    // 0; 300 = 1 * 256 + 44 gives 44, 1; 70 gives 70, 0; the doors and keypads give 4 and 16.
    // Changing the order or a width breaks panels already stored as a stream.
    const Bytes tail(all.end() - 8, all.end());
    EXPECT_EQ(tail, (Bytes{8, 0, 44, 1, 70, 0, 4, 16}));
    std::unique_ptr<Q7Object> clone(panel->clone());
    EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_BOSCH_B5512");
    // The clone starts with a fresh record and not with the 8, 300, 70, 4 and 16 set above. The
    // model line is copied, as the next check shows.
    EXPECT_EQ(dynamic_cast<Q7ProductInfo_Bosch&>(*clone).panelCaps, Q7ProductInfo_Bosch::PanelCaps());
    EXPECT_EQ(dynamic_cast<Q7ProductInfo&>(*clone).modelLine, panel->modelLine);
}

TEST(MakerDevicesTest, ProgramsKeepTheirRecordWhenStoredAndRenewItWhenCloned) {
    const auto setup = code(42000, 0, Q7ProductInfo::TYPE_PC_PROGRAM);
    // The first row stores the program unedited, so it checks the value the program is built with;
    // the second shows that an edited value survives storing.
    runReloads({{"setup program", setup, [](auto&) {},
                 [](auto& p) { EXPECT_EQ(as<Q7ProductInfo_DULV>(p).clientSupportCaps.sfoSupportVersion, 2); }},
                {"edited", setup, [](auto& p) { as<Q7ProductInfo_DULV>(p).clientSupportCaps.vaMetadataObjectPackVersion = 7; },
                 [](auto& p) { EXPECT_EQ(as<Q7ProductInfo_DULV>(p).clientSupportCaps.vaMetadataObjectPackVersion, 7); }}});
    for (uint32_t c : {40000u, 41000u, 42000u, 44100u, 45000u}) {
        auto program = buildProduct(code(c, 7, Q7ProductInfo::TYPE_PC_PROGRAM));
        // Puts a mark into the record that the clone must not carry.
        as<Q7ProductInfo_DULV>(*program).clientSupportCaps.vaMetadataObjectPackVersion = 9;
        std::unique_ptr<Q7Object> clone(program->clone());
        auto& copy = dynamic_cast<Q7ProductInfo_DULV&>(*clone);
        EXPECT_EQ(classNameOf(copy), classNameOf(*program));
        EXPECT_EQ(copy.modelLine, program->modelLine);
        // Identity and record part ways here: model line and OEM are copied, while the client
        // record equals a newly made one.
        EXPECT_EQ(copy.oem, 7u);
        EXPECT_EQ(copy.clientSupportCaps, Q7ProductInfoCaps::ClientSupportCaps()) << c;
    }
}

// Hostile stored data: every cut of a stored product and every byte changed gives a product
// or the library's exception, never a crash or a runaway allocation (the sanitizer build
// checks the rest).
TEST(MakerDevicesTest, DamagedStoredProductsReadToAResultOrTheLibrarysException) {
    // A cross-section of the recorders, cameras, alarm devices and programs, so that damage
    // reaches different record layouts and loading rules.
    const BuildArguments products[] = {
        code(1000005), code(1021008), code(1040001), code(350002), code(90001), code(91101), code(93007),
        code(250001), code(340003), code(50001), code(130003), code(610001),
        code(9100, 0, Q7ProductInfo::TYPE_ALARM_DEVICE), code(830001, 0, Q7ProductInfo::TYPE_ALARM_DEVICE),
        code(1960001, 0, Q7ProductInfo::TYPE_ALARM_DEVICE), code(42000, 0, Q7ProductInfo::TYPE_PC_PROGRAM),
    };
    for (const auto& arguments : products) {
        SCOPED_TRACE(arguments.code);
        const auto product = buildProduct(arguments);
        ASSERT_TRUE(product);
        const Bytes archived = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *product); });
        const Bytes streamed = streamBytes(*product);
        int results = 0, failures = 0;
        // Catches the library's exception only. Anything else, such as std::bad_alloc or
        // std::out_of_range, leaves the lambda and fails the test.
        const auto attempt = [&](const std::function<void()>& read) {
            try {
                read();
                ++results;
            } catch (const Q7Exception&) {
                ++failures;
            }
        };
        // Every byte of the small products; some 500 places spread over the larger ones, which
        // still lands in every item.
        const size_t stride = std::max<size_t>(1, archived.size() / 500);
        // An archive of 1700 bytes gives a stride of 3 and about 567 cuts; one below 500 bytes
        // gives 0, raised to 1 so that the loop advances. The stream loops use the same stride
        // although their byte count may differ. The first cut is 0, so empty input is tried as
        // well.
        for (size_t cut = 0; cut < archived.size(); cut += stride) {
            const Bytes bytes(archived.begin(), archived.begin() + static_cast<std::ptrdiff_t>(cut));
            // The product is dropped at once, so its destruction is exercised too. What it
            // contains is not checked; returning without an exception counts as a result.
            attempt([&] { readArchive(bytes, [](Q7Archive& a) { Q7ProductInfo::createFromArchive(a, 1); }); });
        }
        for (size_t cut = 0; cut < streamed.size(); cut += stride) {
            const Bytes bytes(streamed.begin(), streamed.begin() + static_cast<std::ptrdiff_t>(cut));
            attempt([&] {
                // A new target for every attempt: readStream fills an existing object, and one
                // that a failed read left half filled would affect the next attempt.
                auto fresh = buildProduct(arguments);
                readStream(bytes, *fresh);
            });
        }
        // Changed bytes: item types, keys and counts.
        for (size_t at = 0; at < archived.size(); at += stride) {
            // The three masks change the lowest bit, the highest bit or all bits: a byte 0x05
            // becomes 0x04, 0x85 or 0xFA. XOR with a mask other than zero always changes the byte,
            // so no attempt repeats the intact archive.
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                // Copied inside the loop, so each attempt has exactly one damaged byte.
                Bytes bytes = archived;
                bytes[at] ^= flip;
                attempt([&] { readArchive(bytes, [](Q7Archive& a) { Q7ProductInfo::createFromArchive(a, 1); }); });
            }
        }
        for (size_t at = 0; at < streamed.size(); at += stride) {
            Bytes bytes = streamed;
            // The stream gets the full inversion only, one attempt for each place.
            bytes[at] ^= 0xFF;
            attempt([&] {
                auto fresh = buildProduct(arguments);
                readStream(bytes, *fresh);
            });
        }
        // Both outcomes must occur for each product. No failures would mean that damage goes
        // unnoticed throughout; no results would mean that every attempt was rejected, for
        // instance because the reading set-up itself is broken.
        EXPECT_GT(failures, 0);
        EXPECT_GT(results, 0);
    }
}

}  // namespace
}  // namespace Morv
