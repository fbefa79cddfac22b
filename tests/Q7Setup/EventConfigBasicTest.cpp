/*
 * Checks how event records are stored and read back by spelling out each expected form by hand,
 * key by key, as a Fill and setting it against the record's own output. Small builder functions
 * return a Fill for one item, the tests nest these in lists, and expectStoredAndRead gets the
 * record together with the expected Fill. Loops over xml then read partial or older groups in the
 * binary form (false) and the tree form (true) to pin down which fields keep their value, which
 * are cleared and which take a fallback. The last test feeds damaged groups and expects the
 * archive's failure codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "EventRecordTestSupport.h"
#include "Q7Setup/EventConfigBasic.h"

namespace Morv::testing {
namespace {

// The default argument lets an item builder pass {} for an action that nothing was set on, which
// is what a newly made item stores.
Fill action(const Action& x = {}) {
    return actionItems(x);
}

// ---- Alarm inputs ----

Fill alarmInItem(bool use, const char16_t* title, uint8_t type, const Action& act, std::vector<int32_t> combined) {
    // Captures by value because the Fill runs after this function has returned. For the title only
    // the pointer is copied, so the text must outlive the Fill, as the string literals used here
    // do.
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        writeText(a, 2, title, u"Title");
        a.write<uint8_t>(3, type, u"Type");
        a.writeObject(4, Items(action(act)), u"Action");
        // The numbers are written in the order given. The record holds them in a std::set, so
        // callers must list them ascending or the expected form will not match.
        numbers<int32_t>(a, 5, u"CombinedEvents", combined);
    };
}

// Covers the new record, a filled one, and reading groups from which keys are missing.
TEST(EventConfigAlarmInTest, StoredFormsAndTheMissingIgnoreTime) {
    expectStoredAndRead(EventConfigAlarmIn(), [](Q7Archive& a) {
        list(a, 1, u"AlarmInItem", {});
        a.write<int8_t>(2, -1, u"PanicRecordAlarmIn");
        a.write<float>(3, 0.0f, u"NetworkLossIgnoreTime");
    });

    EventConfigAlarmIn record;
    // Only the first item is filled in. The second stays as built, so its expected form spells out
    // the defaults: not in use, empty title, type 0, no combined events.
    record.items.resize(2);
    record.items[0].Use = true;
    record.items[0].Title = u"Back door";
    record.items[0].Type = 2;
    record.items[0].Action = actionOf(alarmAction);
    // Given out of order on purpose: the set sorts them, so the stored form below has 3 before 7.
    record.items[0].CombinedEvents = {7, 3};
    record.PanicRecordAlarmIn = 4;
    record.NetworkLossIgnoreTime = 2.5f;
    const Fill expected = [](Q7Archive& a) {
        list(a, 1, u"AlarmInItem",
             {alarmInItem(true, u"Back door", 2, alarmAction, {3, 7}), alarmInItem(false, u"", 0, {}, {})});
        a.write<int8_t>(2, 4, u"PanicRecordAlarmIn");
        a.write<float>(3, 2.5f, u"NetworkLossIgnoreTime");
    };
    expectStoredAndRead(record, expected);

    for (bool xml : {false, true}) {
        EventConfigAlarmIn read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 2u);
        EXPECT_EQ(read.items[0].CombinedEvents, (std::set<int32_t>{3, 7}));
        EXPECT_EQ(read.items[0].Title, Q7String(u"Back door"));

        // Stored before the ignore time existed: -1, not the new record's 0.
        EventConfigAlarmIn older;
        readFrom(xml, [](Q7Archive& a) { a.write<int8_t>(2, 1, u"PanicRecordAlarmIn"); }, older);
        EXPECT_EQ(older.NetworkLossIgnoreTime, -1.0f);
        EXPECT_EQ(older.PanicRecordAlarmIn, 1);

        // An item without combined events has none, whatever it held.
        EventConfigAlarmIn::AlarmInItem item;
        item.CombinedEvents = {1, 2};
        // Set beforehand to show the difference between the fields: the stored group lacks both
        // keys 3 and 5, and reading it leaves Type at 9 but empties CombinedEvents.
        item.Type = 9;
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(1, true, u"Use"); }, item);
        EXPECT_TRUE(item.CombinedEvents.empty());
        EXPECT_EQ(item.Type, 9);
    }
}

// ---- Video loss and blinding ----

Fill videoLossItem(float network, const Action& act, float analog) {
    return [=](Q7Archive& a) {
        a.write<float>(1, network, u"NetworkLossIgnoreTime");
        a.writeObject(2, Items(action(act)), u"Action");
        a.write<float>(3, analog, u"AnalogLossIgnoreTime");
    };
}

// Checks the defaults to the bit, the stored form, and that a group without the list leaves the
// items alone.
TEST(EventConfigVideoLossTest, StoredFormsAndTheKeptList) {
    const EventConfigVideoLoss::VideoLossItem fresh;
    uint32_t bits = 0;
    // Compares the bit pattern, since comparing the float with the double literal 0.1 would fail:
    // 0.1 has a different nearest value in each width. memcpy reads the bits without breaking the
    // aliasing rules.
    std::memcpy(&bits, &fresh.NetworkLossIgnoreTime, 4);
    EXPECT_EQ(bits, 0x3DCCCCCDu);  // the float32 nearest to 0.1
    EXPECT_EQ(fresh.AnalogLossIgnoreTime, fresh.NetworkLossIgnoreTime);

    EventConfigVideoLoss record;
    record.items.resize(2);
    record.items[1].NetworkLossIgnoreTime = 3.0f;
    record.items[1].AnalogLossIgnoreTime = 0.5f;
    record.items[1].Action = actionOf(alarmAction);
    record.UseIgnoringTime = true;
    record.IgnoreTimeBegin = 100;
    record.IgnoreTimeEnd = 200;
    record.Obscuration = 40;
    const Fill expected = [](Q7Archive& a) {
        list(a, 1, u"VideoLossItem", {videoLossItem(0.1f, {}, 0.1f), videoLossItem(3.0f, alarmAction, 0.5f)});
        a.write<bool>(2, true, u"UseIgnoringTime");
        a.write<uint32_t>(3, 100u, u"IgnoreTimeBegin");
        a.write<uint32_t>(4, 200u, u"IgnoreTimeEnd");
        a.write<uint16_t>(5, 40, u"Obscuration");
    };
    expectStoredAndRead(record, expected);
    for (bool xml : {false, true}) {
        // Starts as a copy of the full record, so whatever the stored group does not mention must
        // survive. Only key 5 is stored: both items remain and just Obscuration changes, from 40
        // to 7. EventConfigVALoss and EventConfigPIR below empty their lists in the same
        // situation.
        EventConfigVideoLoss read = record;
        readFrom(xml, [](Q7Archive& a) { a.write<uint16_t>(5, 7, u"Obscuration"); }, read);
        EXPECT_EQ(read.items.size(), 2u);
        EXPECT_EQ(read.Obscuration, 7);
    }
}

Fill videoBlindItem(bool use, uint8_t black, uint8_t white, int16_t activation, const Action& act) {
    // Use has key 5 but is written ahead of keys 1 to 4, so the order of these lines does not
    // follow the key numbers and should not be sorted.
    return [=](Q7Archive& a) {
        a.write<bool>(5, use, u"Use");
        a.write<uint8_t>(1, black, u"BlackSensitivity");
        a.write<uint8_t>(2, white, u"WhiteSensitivity");
        a.write<int16_t>(3, activation, u"ActivationTime");
        a.writeObject(4, Items(action(act)), u"Action");
    };
}

TEST(EventConfigVideoBlindTest, StoredForms) {
    EventConfigVideoBlind record;
    record.items.resize(2);
    record.items[0].Use = true;
    record.items[0].BlackSensitivity = 3;
    record.items[0].WhiteSensitivity = 4;
    record.items[0].ActivationTime = -20;
    record.items[0].Action = actionOf(alarmAction);
    record.UseIgnoreTime = true;
    record.IgnoreTimeBegin = 5;
    record.IgnoreTimeEnd = 6;
    expectStoredAndRead(record, [](Q7Archive& a) {
        // The second item was never touched, so its 1, 1 and 0 are the defaults for the two
        // sensitivities and the activation time. The first one's -20 shows that the signed time
        // keeps its sign.
        list(a, 1, u"VideoBlindItem", {videoBlindItem(true, 3, 4, -20, alarmAction), videoBlindItem(false, 1, 1, 0, {})});
        a.write<bool>(2, true, u"UseIgnoreTime");
        a.write<uint32_t>(3, 5u, u"IgnoreTimeBegin");
        a.write<uint32_t>(4, 6u, u"IgnoreTimeEnd");
    });
}

// ---- Text input ----

Fill portItems(uint8_t type, uint8_t baud, uint8_t dataBit, uint8_t stopBit, uint8_t parity, uint16_t tcp) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, type, u"PortType");
        a.write<uint8_t>(2, baud, u"BaudRate");
        a.write<uint8_t>(3, dataBit, u"DataBit");
        a.write<uint8_t>(4, stopBit, u"StopBit");
        a.write<uint8_t>(5, parity, u"Parity");
        a.write<uint16_t>(6, tcp, u"TcpPort");
    };
}

// The values of one text input setup, in the order the brace initializers below give them. The
// texts are unowned pointers and need to outlive the Fill built from them. The port is a Fill of
// its own because it is stored as a nested group.
struct TextSetup {
    Fill port;
    uint8_t product;
    bool anyCharacter;
    const char16_t *start, *end;
    uint8_t moreLines;
    const char16_t* delimiter;
    const char16_t* ignore;
    bool caseSensitive;
    uint32_t timeOut;
};

// Keys 1 to 7, then the case flag (9) before the text it applies to (8), then 10.
Fill textInSetup(const TextSetup& s) {
    return [s](Q7Archive& a) {
        a.writeObject(1, Items(s.port), u"PortDevice");
        a.write<uint8_t>(2, s.product, u"TextInProduct");
        a.write<bool>(3, s.anyCharacter, u"AllowAnyCharacter");
        writeText(a, 4, s.start, u"TransStart");
        writeText(a, 5, s.end, u"TransEnd");
        a.write<uint8_t>(6, s.moreLines, u"MoreLines");
        writeText(a, 7, s.delimiter, u"Delimiter");
        a.write<bool>(9, s.caseSensitive, u"CaseSensitive");
        writeText(a, 8, s.ignore, u"IgnoreString");
        a.write<uint32_t>(10, s.timeOut, u"TimeOut");
    };
}

// Three groups deep: the port's items sit inside the setup, the setup inside the item, and each
// level is wrapped in Items before writeObject stores it.
Fill textInItem(const TextSetup& s, const char16_t* title, const Action& act) {
    return [=](Q7Archive& a) {
        a.writeObject(1, Items(textInSetup(s)), u"TextInSetup");
        writeText(a, 2, title, u"Title");
        a.writeObject(3, Items(action(act)), u"Action");
    };
}

TEST(EventConfigTextInTest, StoredFormsWithThePortAndTheCaseFlagFirst) {
    EventConfigTextIn record;
    record.items.resize(2);
    // Taken after the resize, because growing the vector later could move the items and leave this
    // reference dangling.
    auto& s = record.items[0].TextInSetup;
    s.PortDevice.PortType = 2;
    s.PortDevice.TcpPort = 4001;
    s.TextInProduct = 3;
    s.AllowAnyCharacter = true;
    s.TransStart = u"<STX>";
    s.TransEnd = u"<ETX>";
    s.MoreLines = 2;
    s.Delimiter = u";";
    s.IgnoreString = u"VOID";
    s.CaseSensitive = true;
    s.TimeOut = 30;
    record.items[0].Title = u"Till 1";
    record.items[0].Action = actionOf(alarmAction);
    const TextSetup till{portItems(2, 5, 8, 1, 0, 4001), 3, true, u"<STX>", u"<ETX>", 2, u";", u"VOID", true, 30};
    // The form of an untouched item: product 1, and 5, 8, 1 and 0 for the serial port values. The
    // first item sets only the port type and the TCP port, which is why its form above repeats
    // those same four numbers.
    const TextSetup fresh{portItems(0, 5, 8, 1, 0, 0), 1, false, u"", u"", 0, u"", u"", false, 0};
    expectStoredAndRead(record, [&](Q7Archive& a) {
        list(a, 1, u"TextIn", {textInItem(till, u"Till 1", alarmAction), textInItem(fresh, u"", {})});
    });
}

// ---- Audio ----

struct Audio {
    // One value of this type feeds both sides of a test: audioItem turns it into the stored form
    // and audioOf into the record's item. A new field has to be added in both functions, or the
    // two sides will disagree.
    bool use;
    uint8_t sensitivity;
    float activation;
    bool useIgnore;
    uint32_t begin, end;
    uint8_t interval;
    Action act;
};

Fill audioItem(const Audio& x) {
    return [x](Q7Archive& a) {
        a.write<bool>(1, x.use, u"Use");
        a.write<uint8_t>(2, x.sensitivity, u"Sensitivity");
        a.write<float>(3, x.activation, u"ActivationTime");
        a.write<bool>(4, x.useIgnore, u"UseIgnoreTime");
        a.write<uint32_t>(5, x.begin, u"IgnoreTimeBegin");
        a.write<uint32_t>(6, x.end, u"IgnoreTimeEnd");
        a.write<uint8_t>(7, x.interval, u"IgnoreInterval");
        a.writeObject(8, Items(action(x.act)), u"Action");
    };
}

// The counterpart of audioItem. It sets every field that audioItem writes, so comparing the two
// forms covers the whole item.
EventConfigAudio::AudioItem audioOf(const Audio& x) {
    EventConfigAudio::AudioItem item;
    item.Use = x.use;
    item.Sensitivity = x.sensitivity;
    item.ActivationTime = x.activation;
    item.UseIgnoreTime = x.useIgnore;
    item.IgnoreTimeBegin = x.begin;
    item.IgnoreTimeEnd = x.end;
    item.IgnoreInterval = x.interval;
    item.Action = actionOf(x.act);
    return item;
}

const Audio scream{true, 5, 1.5f, true, 60, 120, 10, alarmAction};
// Must equal a newly built AudioItem, sensitivity 1 included: the test below compares it with the
// item that reading an empty binary group creates.
const Audio quiet{false, 1, 0.0f, false, 0, 0, 0, {}};

TEST(EventConfigAudioTest, TheFirstItemIsAlsoStoredFlat) {
    EventConfigAudio record;
    record.items = {audioOf(scream), audioOf(quiet)};
    expectStoredAndRead(record, [](Q7Archive& a) {
        // The list is at key 200, clear of keys 1 to 8, which the first item also occupies
        // directly in the record's group. The flat copy comes after the list and is the same Fill,
        // run on the record's archive and not on a nested one.
        list(a, 200, u"AudioItem", {audioItem(scream), audioItem(quiet)});
        audioItem(scream)(a);
    });

    // An empty record: nothing in the binary form, an empty array in the tree form.
    const EventConfigAudio empty;
    // The two forms differ for an empty record, which is why each is compared separately and why
    // reading them back gives different results: no items from the tree form, one new item from
    // the binary form.
    EXPECT_EQ(binaryOf(empty), binaryOf([](Q7Archive&) {}));
    EXPECT_EQ(xmlOf(empty), xmlOf([](Q7Archive& a) { a.writeEmptyArray(200, u"AudioItem"); }));
    EventConfigAudio fromTree;
    // Holds an item before reading, so that an empty list afterwards proves the stored empty array
    // cleared it.
    fromTree.items = {audioOf(scream)};
    readXml(xmlOf(empty), fromTree);
    EXPECT_TRUE(fromTree.items.empty());
    // Without key 200 the binary form reads as the older single-source form: one new item.
    EventConfigAudio fromBinary;
    readBinary(binaryOf(empty), fromBinary);
    ASSERT_EQ(fromBinary.items.size(), 1u);
    EXPECT_EQ(binaryOf(fromBinary.items[0]), binaryOf(audioItem(quiet)));
}

TEST(EventConfigAudioTest, AnOlderSingleSourceFormReadsAsAListOfOne) {
    for (bool xml : {false, true}) {
        EventConfigAudio read;
        // The flat keys 1 to 8 stand alone here, with no list at key 200. Reading has to make one
        // item out of them, equal to scream in every stored field.
        readFrom(xml, audioItem(scream), read);
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_EQ(binaryOf(read.items[0]), binaryOf(audioItem(scream)));

        // A record that held two keeps its first item, which reads what the group holds.
        EventConfigAudio held;
        held.items = {audioOf(scream), audioOf(quiet)};
        // Only key 2 is present. The list shrinks from two items to one, and that item is scream
        // with its sensitivity changed from 5 to 9, as the expected value below spells out.
        readFrom(xml, [](Q7Archive& a) { a.write<uint8_t>(2, 9, u"Sensitivity"); }, held);
        ASSERT_EQ(held.items.size(), 1u);
        Audio expected = scream;
        expected.sensitivity = 9;
        EXPECT_EQ(binaryOf(held.items[0]), binaryOf(audioItem(expected)));
    }
}

// ---- Tampering ----

struct Tamper {
    // As with Audio, one value feeds both the stored form and the record's item. There is no
    // interval among the fields because the item's form stores none; expectWindow checks that it
    // stays at -1.
    bool use;
    uint8_t sensitivity;
    int16_t activation;
    Action act;
    bool useIgnore;
    uint32_t begin, end;
};

Fill tamperingItem(const Tamper& x, bool ownWindow = true) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, x.use, u"Use");
        a.write<uint8_t>(2, x.sensitivity, u"Sensitivity");
        a.write<int16_t>(3, x.activation, u"ActivationTime");
        a.writeObject(4, Items(action(x.act)), u"Action");
        // Stopping after key 4 gives the older form of an item, without the window at keys 5 to 7.
        if (!ownWindow) return;
        a.write<bool>(5, x.useIgnore, u"UseIgnoreTime");
        a.write<uint32_t>(6, x.begin, u"IgnoreTimeBegin");
        a.write<uint32_t>(7, x.end, u"IgnoreTimeEnd");
    };
}

// Fills the window into the item's condition but leaves hasOwnIgnoreCondition alone; that flag is
// checked only on items that were read.
EventConfigTampering::TamperingItem tamperingOf(const Tamper& x) {
    EventConfigTampering::TamperingItem item;
    item.Use = x.use;
    item.Sensitivity = x.sensitivity;
    item.ActivationTime = x.activation;
    item.Action = actionOf(x.act);
    item.condition.UseIgnoreTime = x.useIgnore;
    item.condition.IgnoreTimeBegin = x.begin;
    item.condition.IgnoreTimeEnd = x.end;
    return item;
}

// These are EXPECT checks, so one mismatch does not hide the others. The caller's SCOPED_TRACE
// says which case failed.
void expectWindow(const EventConfigTampering::TamperingItem& item, bool use, uint32_t begin, uint32_t end) {
    EXPECT_EQ(item.condition.UseIgnoreTime, use);
    EXPECT_EQ(item.condition.IgnoreTimeBegin, begin);
    EXPECT_EQ(item.condition.IgnoreTimeEnd, end);
    EXPECT_EQ(item.condition.IgnoreInterval, -1);
}

// The two windows share no value, so a number in a result tells where it came from: 1000 and 2000
// from here, 30 and 40 from the item below.
const Tamper covered{true, 3, 15, alarmAction, true, 1000, 2000};
const Tamper sprayed{true, 2, -1, {}, false, 30, 40};

// The first item's window is written twice, once in the item at keys 5 to 7 and again in the
// record at keys 2 to 4. The second item's window appears in the item alone.
TEST(EventConfigTamperingTest, TheFirstItemsWindowIsAlsoTheRecords) {
    EventConfigTampering record;
    record.items = {tamperingOf(covered), tamperingOf(sprayed)};
    expectStoredAndRead(record, [](Q7Archive& a) {
        list(a, 1, u"TamperingItem", {tamperingItem(covered), tamperingItem(sprayed)});
        a.write<bool>(2, true, u"UseIgnoreTime");
        a.write<uint32_t>(3, 1000u, u"IgnoreTimeBegin");
        a.write<uint32_t>(4, 2000u, u"IgnoreTimeEnd");
    });
    // Without items there is no first window to repeat, so keys 2 to 4 are left out and just the
    // empty list remains.
    expectStoredAndRead(EventConfigTampering(), [](Q7Archive& a) { list(a, 1, u"TamperingItem", {}); });
    for (bool xml : {false, true}) {
        EventConfigTampering read;
        // The record's keys 2 to 4 are missing here, so the flag can come only from the item's own
        // keys.
        readFrom(xml, [](Q7Archive& a) { list(a, 1, u"TamperingItem", {tamperingItem(covered)}); }, read);
        EXPECT_TRUE(read.items.at(0).hasOwnIgnoreCondition);
    }
}

TEST(EventConfigTamperingTest, ItemsWithoutAWindowTakeTheRecords) {
    struct Case {
        const char* what;
        Fill stored;
        // Each item's use, begin and end.
        std::vector<std::tuple<bool, uint32_t, uint32_t>> windows;
    };
    const Case cases[] = {
        {"older items, the record's window",
         [](Q7Archive& a) {
             // Key 3 is left out on purpose. Both items end up with begin 0, not with the 1000 or
             // 30 they held before, so a part missing from the record's window resets the item's
             // part too.
             list(a, 1, u"TamperingItem", {tamperingItem(covered, false), tamperingItem(sprayed, false)});
             a.write<bool>(2, true, u"UseIgnoreTime");
             a.write<uint32_t>(4, 500u, u"IgnoreTimeEnd");
         },
         {{true, 0, 500}, {true, 0, 500}}},
        {"older items, no record window either",
         [](Q7Archive& a) { list(a, 1, u"TamperingItem", {tamperingItem(covered, false)}); },
         {{false, 0, 0}}},
        {"the first item's own window wins for all",
         [](Q7Archive& a) {
             // Key 6 alone makes the first item count as having its own window. From then on the
             // record's keys 2 and 3 are passed over, even for the second item, which has no
             // window keys: it keeps false, 30 and 40.
             list(a, 1, u"TamperingItem",
                  {[](Q7Archive& i) { i.write<uint32_t>(6, 77u, u"IgnoreTimeBegin"); }, tamperingItem(sprayed, false)});
             a.write<bool>(2, true, u"UseIgnoreTime");
             a.write<uint32_t>(3, 5u, u"IgnoreTimeBegin");
         },
         // Items read in place over the record's: the first keeps its other fields.
         {{true, 77, 2000}, {false, 30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            EventConfigTampering read;
            // Begins with two filled items so that leftovers show. Where one item is stored, the
            // size check also proves that the list shrank.
            read.items = {tamperingOf(covered), tamperingOf(sprayed)};
            readFrom(xml, c.stored, read);
            // An ASSERT, since the loop below indexes read.items by the expected count.
            ASSERT_EQ(read.items.size(), c.windows.size());
            for (size_t i = 0; i < c.windows.size(); ++i) {
                const auto& [use, begin, end] = c.windows[i];
                expectWindow(read.items[i], use, begin, end);
            }
        }
    }
}

// ---- Network failover, analytics loss, PIR ----

TEST(EventConfigNetworkFailoverTest, StoredForms) {
    EventConfigNetworkFailover record;
    record.items.resize(2);
    record.items[0].Use = true;
    record.items[0].Action = actionOf(alarmAction);
    // The inner lambda copies use and act, as the returned Fill is run after this call has ended.
    const auto item = [](bool use, const Action& act) {
        return Fill([=](Q7Archive& a) {
            a.write<bool>(1, use, u"Use");
            a.writeObject(2, Items(action(act)), u"Action");
        });
    };
    expectStoredAndRead(record, [&](Q7Archive& a) { list(a, 1, u"Item", {item(true, alarmAction), item(false, {})}); });
    expectStoredAndRead(EventConfigNetworkFailover(), [](Q7Archive& a) { list(a, 1, u"Item", {}); });
}

Fill vaLossItem(float ignore, const Action& act) {
    return [=](Q7Archive& a) {
        a.write<float>(1, ignore, u"IgnoreTime");
        a.writeObject(2, Items(action(act)), u"Action");
    };
}

// This list differs from the others here in two ways: an empty one is not written at all, and
// reading a group without it empties the record's list. The untouched first item shows the default
// ignore time of 0.1.
TEST(EventConfigVALossTest, TheListIsStoredOnlyWithItemsAndReplacedOnReading) {
    EventConfigVALoss record;
    record.items.resize(2);
    record.items[1].IgnoreTime = 4.0f;
    record.items[1].Action = actionOf(alarmAction);
    expectStoredAndRead(record, [](Q7Archive& a) {
        list(a, 1, u"VALossItem", {vaLossItem(0.1f, {}), vaLossItem(4.0f, alarmAction)});
    });
    // Nothing at all when empty, in the tree form too; a group without the list empties it.
    expectStoredAndRead(EventConfigVALoss(), [](Q7Archive&) {});
    EXPECT_EQ(xmlOf(EventConfigVALoss()).find("VALossItem"), std::string::npos);
    for (bool xml : {false, true}) {
        // Has two items before reading an empty group; they must be gone afterwards.
        // EventConfigVideoLoss keeps its items in the same case.
        EventConfigVALoss read = record;
        readFrom(xml, [](Q7Archive&) {}, read);
        EXPECT_TRUE(read.items.empty());
    }
}

// ActivityPeriod has key 5 but is written between keys 1 and 2. The combined events must be passed
// in ascending order, because the record keeps them in a set.
Fill pirItem(bool use, uint8_t period, uint32_t sensitivity, const Action& act, std::vector<int32_t> combined) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint8_t>(5, period, u"ActivityPeriod");
        a.write<uint32_t>(2, sensitivity, u"Sensitivity");
        a.writeObject(3, Items(action(act)), u"Action");
        numbers<int32_t>(a, 4, u"CombinedEvents", combined);
    };
}

TEST(EventConfigPIRTest, StoredFormsAndTheReplacedList) {
    EventConfigPIR record;
    record.UseIgnoreTime = true;
    record.IgnoreTimeBegin = 10;
    record.IgnoreTimeEnd = 20;
    record.IgnoreInterval = -3;
    record.items.resize(2);
    record.items[0].Use = true;
    record.items[0].ActivityPeriod = 9;
    record.items[0].Sensitivity = 70;
    record.items[0].Action = actionOf(alarmAction);
    record.items[0].CombinedEvents = {40, -2, 5};
    const Fill expected = [](Q7Archive& a) {
        a.write<bool>(1, true, u"UseIgnoreTime");
        a.write<uint32_t>(2, 10u, u"IgnoreTimeBegin");
        a.write<uint32_t>(3, 20u, u"IgnoreTimeEnd");
        a.write<int32_t>(4, -3, u"IgnoreInterval");
        // The events given as 40, -2, 5 are stored as -2, 5, 40. The second item shows the
        // defaults: period 2, sensitivity 0 and no events.
        list(a, 5, u"PIRItem", {pirItem(true, 9, 70, alarmAction, {-2, 5, 40}), pirItem(false, 2, 0, {}, {})});
    };
    expectStoredAndRead(record, expected);
    expectStoredAndRead(EventConfigPIR(), [](Q7Archive& a) {
        a.write<bool>(1, false, u"UseIgnoreTime");
        a.write<uint32_t>(2, 0u, u"IgnoreTimeBegin");
        a.write<uint32_t>(3, 0u, u"IgnoreTimeEnd");
        a.write<int32_t>(4, 0, u"IgnoreInterval");
        list(a, 5, u"PIRItem", {});
    });
    for (bool xml : {false, true}) {
        // A group with only key 4 treats the fields differently: the missing list empties the
        // items, while the missing key 1 leaves UseIgnoreTime at true.
        EventConfigPIR read = record;
        readFrom(xml, [](Q7Archive& a) { a.write<int32_t>(4, 8, u"IgnoreInterval"); }, read);
        EXPECT_TRUE(read.items.empty());
        EXPECT_EQ(read.IgnoreInterval, 8);
        EXPECT_TRUE(read.UseIgnoreTime);
    }
}

// ---- Damage ----

TEST(EventConfigBasicTest, DamagedItemsRaiseTheArchivesException) {
    // Each case pairs a reader with a broken group and the code expected from each form. The codes
    // can differ, as with the array of another width: 7 in binary, 6 in XML.
    struct Case {
        const char* what;
        std::function<void(bool, const Fill&)> read;
        Fill stored;
        int32_t binaryCode;
        int32_t xmlCode;  // -1: not expressible in XML
    };
    const auto alarmIn = [](bool xml, const Fill& f) {
        EventConfigAlarmIn r;
        readFrom(xml, f, r);
    };
    const auto pir = [](bool xml, const Fill& f) {
        EventConfigPIR r;
        readFrom(xml, f, r);
    };
    // Builds a list's group with nothing but its element count at key 1, so the count promises
    // elements that are not there. These writes carry no names, and the cases using them are run
    // in the binary form alone.
    const auto claims = [](uint8_t key, uint32_t count) {
        return Fill([=](Q7Archive& a) {
            a.createGroup(key);
            a.pathInto(key);
            a.write<uint32_t>(1, count);
            a.pathOut();
        });
    };
    const Case cases[] = {
        {"an ignore time of another type", alarmIn,
         [](Q7Archive& a) { a.write<double>(3, 1.0, u"NetworkLossIgnoreTime"); }, 6, 6},
        {"an item count beyond its group", alarmIn, claims(1, 100000000u), 3, -1},
        {"a PIR count beyond its group", pir, claims(5, 4000000u), 3, -1},
        {"combined events of another width", pir,
         [](Q7Archive& a) {
             list(a, 5, u"PIRItem", {[](Q7Archive& i) {
                      // Two 16-bit numbers where the record reads 32-bit ones.
                      const uint16_t wide[] = {1, 2};
                      i.writeArray(4, wide, 2, u"CombinedEvents");
                  }});
         },
         7, 6},
        {"combined events claiming more than stored", pir,
         [](Q7Archive& a) {
             list(a, 5, u"PIRItem", {[](Q7Archive& i) {
                      // Builds the array's group by hand: the count at key 1 says 50,000,000
                      // numbers, which would take 200,000,000 bytes, but the data at key 2 is 4
                      // bytes long. Reading has to notice this and fail with code 3.
                      i.createGroup(4);
                      i.pathInto(4);
                      i.write<uint32_t>(1, 50000000u);
                      const int32_t one = 1;
                      i.writeBinary(2, &one, 4);
                      i.pathOut();
                  }});
         },
         3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(archiveFailureCode([&] { c.read(false, c.stored); }), c.binaryCode);
        // Cases marked -1 stop after the binary check.
        if (c.xmlCode >= 0) {
            EXPECT_EQ(archiveFailureCode([&] { c.read(true, c.stored); }), c.xmlCode);
        }
    }
}

}  // namespace
}  // namespace Morv::testing
