/*
 * Checks how event configuration items are stored in and read from an archive, in its binary form
 * and its XML tree form. The expected content is spelled out as a Fill, a function that writes
 * keys, values and names one by one, so the key numbers and names in these tests pin the stored
 * format. The same Fill then serves as input for reading, often into an object that already holds
 * values, which shows what an absent item resets and what it leaves alone. The last tests leave
 * the archive aside and check grid construction with its size limit, and the spelling of the
 * shared item names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EventRecordTestSupport.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/EventItemNames.h"

namespace Morv::testing {
namespace {

std::vector<int32_t> channelsOf(const Q7ChannelSet& set) {
    std::vector<int32_t> channels;
    // The loop asks only for == on the iterator, so the set's iterator needs no != of its own.
    for (auto it = set.begin(); !(it == set.end()); ++it) channels.push_back(*it);
    return channels;
}

// Which keys of the top group a binary archive holds.
std::vector<int> keysOf(const Bytes& bytes) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    std::vector<int> keys;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end. Key 0 is not probed.
    for (int key = 1; key < 256; ++key)
        if (archive.itemInfo(static_cast<uint8_t>(key))) keys.push_back(key);
    return keys;
}

TEST(EventConfigActionToTakeTest, ANewAndAFilledActionAreStoredItemByItem) {
    const EventConfigActionToTake fresh;
    expectStoredAndRead(fresh, actionItems({}));
    // No presets: nothing at key 12 in the binary form, an empty array in the tree form.
    EXPECT_EQ(keysOf(binaryOf(fresh)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19}));
    // The tree form spells out item names, so finding the name shows that the empty array was
    // still written.
    EXPECT_NE(xmlOf(fresh).find("PtzPresetAllCamera"), std::string::npos);

    expectStoredAndRead(actionOf(alarmAction), actionItems(alarmAction));
    for (bool xml : {false, true}) {
        EventConfigActionToTake read;
        readFrom(xml, actionItems(alarmAction), read);
        EXPECT_EQ(read.IrCutFilter, (std::vector<uint8_t>{2, 0, 1}));
        EXPECT_EQ(read.BlackAndWhiteMode, (std::vector<uint8_t>{1, 1}));
        EXPECT_EQ(read.PtzPresetAllCamera, (std::vector<uint8_t>{5, 255, 9}));
        // Channels 64 and 65 lie beyond the bits 0 to 63 of a 64-bit mask, so the set has to carry
        // more than one such word.
        EXPECT_EQ(channelsOf(read.EmailAttachChannelSet), (std::vector<int32_t>{0, 64, 65}));
        EXPECT_EQ(read.AlarmOutOffChannel, 12u);
        EXPECT_EQ(read.PtzPreset, 7);
    }

    // Empty mode lists write neither of their keys.
    Action noModes = alarmAction;
    // Compared with a new action, keys 10, 11, 18 and 19 vanish: each mode list has one key for a
    // single mode and one for the whole list. Key 12 appears because this action has presets.
    // Reading these items back would not give empty lists again, since a list with neither key
    // stored reads as a single 0, as the next test shows.
    noModes.irCut.clear();
    noModes.blackAndWhite.clear();
    expectForms(actionOf(noModes), actionItems(noModes));
    EXPECT_EQ(keysOf(binaryOf(actionOf(noModes))),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 16, 17}));
}

TEST(EventConfigActionToTakeTest, AbsentItemsReadAsTheirRulesSay) {
    using Check = std::function<void(const EventConfigActionToTake&)>;
    // One row per rule: the items in the archive and what must hold after reading them into an
    // action that was already filled.
    struct Case {
        const char* what;
        Fill stored;
        Check check;
    };
    const Case cases[] = {
        {"a single IR-cut mode of an older form", [](Q7Archive& a) { a.write<uint8_t>(10, 3, u"IrCutFilter"); },
         [](const EventConfigActionToTake& x) {
             // The lone value at key 10 becomes a list of one, {3}. The other mode has neither of
             // its keys here, so it falls back to {0}.
             EXPECT_EQ(x.IrCutFilter, (std::vector<uint8_t>{3}));
             EXPECT_EQ(x.BlackAndWhiteMode, (std::vector<uint8_t>{0}));
         }},
        {"the whole list wins over the single mode",
         [](Q7Archive& a) {
             // Both keys are present with different values, so the result tells which one was
             // used: {4, 5} comes from key 19, and the 7 at key 11 leaves no trace.
             a.write<uint8_t>(11, 7, u"BlackAndWhiteMode");
             numbers<uint8_t>(a, 19, u"BlackAndWhiteMode", {4, 5});
         },
         [](const EventConfigActionToTake& x) { EXPECT_EQ(x.BlackAndWhiteMode, (std::vector<uint8_t>{4, 5})); }},
        {"nothing stored",
         [](Q7Archive&) {},
         [](const EventConfigActionToTake& x) {
             // The masks, the off channel and the channel sets read as empty...
             EXPECT_EQ(x.AlarmOutChannel, 0u);
             EXPECT_EQ(x.AlarmOutOffChannel, 0u);
             EXPECT_EQ(x.RecordChannels, 0u);
             EXPECT_EQ(x.NotifyMask, 0u);
             EXPECT_EQ(x.FtpAttachChannelSet.count(), 0u);
             EXPECT_EQ(x.EmailAttachChannelSet.count(), 0u);
             // An absent mode list is neither kept nor emptied: the earlier {2, 0, 1} gives way to
             // one mode of 0.
             EXPECT_EQ(x.IrCutFilter, (std::vector<uint8_t>{0}));
             EXPECT_EQ(x.BlackAndWhiteMode, (std::vector<uint8_t>{0}));
             // ...the other scalars and the presets keep what they held.
             EXPECT_EQ(x.AudioAlarm, 4);
             EXPECT_TRUE(x.FtpUpload);
             EXPECT_EQ(x.PtzPreset, 7);
             EXPECT_EQ(x.SpotMonitor, 2);
             EXPECT_TRUE(x.AttachImageOnMail);
             EXPECT_TRUE(x.UseAudioAlarm);
             EXPECT_TRUE(x.ImageTransfer);
             EXPECT_EQ(x.PtzPresetAllCamera, (std::vector<uint8_t>{5, 255, 9}));
         }},
        {"channel sets replaced",
         [](Q7Archive& a) { a.writeObject(16, Items(channelItems({7})), u"FtpAttachChannelSet"); },
         [](const EventConfigActionToTake& x) {
             // The stored set takes the place of the old one instead of being merged into it, so
             // only 7 is left. The e-mail set has no item here and is emptied.
             EXPECT_EQ(channelsOf(x.FtpAttachChannelSet), (std::vector<int32_t>{7}));
             EXPECT_EQ(x.EmailAttachChannelSet.count(), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            // Starting from a filled action makes the two rules distinguishable: in a fresh one, a
            // value that was kept could look the same as one that was reset.
            EventConfigActionToTake read = actionOf(alarmAction);
            readFrom(xml, c.stored, read);
            c.check(read);
        }
    }
    // In the tree form an empty preset array replaces the presets.
    EventConfigActionToTake read = actionOf(alarmAction);
    // Only the tree form can express this. The binary form writes nothing for an empty array, so
    // there it reads like an absent item and the old presets stay.
    readXml(xmlOf([](Q7Archive& a) { a.writeEmptyArray(12, u"PtzPresetAllCamera"); }), read);
    EXPECT_TRUE(read.PtzPresetAllCamera.empty());
}

Fill conditionItems(int32_t interval, bool use, uint32_t begin, uint32_t end) {
    // Captures by value, because the returned function runs after the parameters of this call are
    // gone.
    return [=](Q7Archive& a) {
        a.write<int32_t>(1, interval, u"IgnoreInterval");
        a.write<bool>(2, use, u"UseIgnoreTime");
        a.write<uint32_t>(3, begin, u"IgnoreTimeBegin");
        a.write<uint32_t>(4, end, u"IgnoreTimeEnd");
    };
}

Q7SetupEventIgnoreCondition conditionOf(int32_t interval, bool use, uint32_t begin, uint32_t end) {
    Q7SetupEventIgnoreCondition c;
    c.IgnoreInterval = interval;
    c.UseIgnoreTime = use;
    c.IgnoreTimeBegin = begin;
    c.IgnoreTimeEnd = end;
    return c;
}

void expectCondition(const Q7SetupEventIgnoreCondition& c, int32_t interval, bool use, uint32_t begin, uint32_t end) {
    EXPECT_EQ(c.IgnoreInterval, interval);
    EXPECT_EQ(c.UseIgnoreTime, use);
    EXPECT_EQ(c.IgnoreTimeBegin, begin);
    EXPECT_EQ(c.IgnoreTimeEnd, end);
}

TEST(Q7SetupEventIgnoreConditionTest, StoredUnderItsOwnKeys) {
    // A new condition has an interval of -1, not 0, and its ignore time is switched off.
    expectStoredAndRead(Q7SetupEventIgnoreCondition(), conditionItems(-1, false, 0, 0));
    expectStoredAndRead(conditionOf(30, true, 3600, 7200), conditionItems(30, true, 3600, 7200));
    for (bool xml : {false, true}) {
        Q7SetupEventIgnoreCondition read = conditionOf(30, true, 3600, 7200);
        // Only key 4 is stored, so the end time changes from 7200 to 9 and the other three fields
        // keep their values.
        readFrom(xml, [](Q7Archive& a) { a.write<uint32_t>(4, 9u, u"IgnoreTimeEnd"); }, read);
        expectCondition(read, 30, true, 3600, 9);
    }
}

// Reads through unarchiveWithKeys on the given items.
bool readWithKeys(bool xml, const Fill& stored, Q7SetupEventIgnoreCondition& c, uint8_t interval, uint8_t use,
                  uint8_t begin, uint8_t end) {
    // Adapter that lets the ordinary read path reach unarchiveWithKeys, which needs four extra
    // arguments and returns a result. The override passes the chosen keys on and holds the
    // returned bool until the read is over.
    struct Reader : Q7Object {
        Q7SetupEventIgnoreCondition* target = nullptr;
        // In the order unarchiveWithKeys takes them: interval, use, begin, end. The assignments
        // below must keep that order.
        uint8_t keys[4]{};
        bool any = false;
        void unarchive(Q7Archive& a) override { any = target->unarchiveWithKeys(a, keys[0], keys[1], keys[2], keys[3]); }
    } reader;
    reader.target = &c;
    reader.keys[0] = interval;
    reader.keys[1] = use;
    reader.keys[2] = begin;
    reader.keys[3] = end;
    readFrom(xml, stored, reader);
    return reader.any;
}

TEST(Q7SetupEventIgnoreConditionTest, KeysOfTheCallersChoice) {
    const Q7SetupEventIgnoreCondition c = conditionOf(-5, true, 100, 200);
    // The keys picked for the four fields and the items they should produce. A key of 0 leaves its
    // field out of the archive.
    struct Case {
        uint8_t interval, use, begin, end;
        Fill expected;
    };
    const Case cases[] = {
        {19, 24, 22, 23,
         [](Q7Archive& a) {
             // The items are listed in field order, here 19, 24, 22, 23, and not sorted by key.
             a.write<int32_t>(19, -5, u"IgnoreInterval");
             a.write<bool>(24, true, u"UseIgnoreTime");
             a.write<uint32_t>(22, 100u, u"IgnoreTimeBegin");
             a.write<uint32_t>(23, 200u, u"IgnoreTimeEnd");
         }},
        {0, 5, 6, 7,
         [](Q7Archive& a) {
             a.write<bool>(5, true, u"UseIgnoreTime");
             a.write<uint32_t>(6, 100u, u"IgnoreTimeBegin");
             a.write<uint32_t>(7, 200u, u"IgnoreTimeEnd");
         }},
        {9, 0, 0, 1,
         [](Q7Archive& a) {
             a.write<int32_t>(9, -5, u"IgnoreInterval");
             a.write<uint32_t>(1, 200u, u"IgnoreTimeEnd");
         }},
        {0, 0, 0, 0, [](Q7Archive&) {}},
    };
    for (const Case& k : cases) {
        // The casts to int make the trace print numbers; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(::testing::Message() << int(k.interval) << ' ' << int(k.use) << ' ' << int(k.begin) << ' '
                                          << int(k.end));
        const auto write = [&](Q7Archive& a) { c.archiveWithKeys(a, k.interval, k.use, k.begin, k.end); };
        EXPECT_EQ(binaryOf(write), binaryOf(k.expected));
        EXPECT_EQ(xmlOf(write), xmlOf(k.expected));
        for (bool xml : {false, true}) {
            Q7SetupEventIgnoreCondition read;
            // The OR is nonzero as soon as one key was chosen. For 9, 0, 0, 1 it gives 9, so
            // something must have been found; for four zeros nothing is read and the result is
            // false.
            EXPECT_EQ(readWithKeys(xml, k.expected, read, k.interval, k.use, k.begin, k.end),
                      (k.interval | k.use | k.begin | k.end) != 0);
            // A field without a key keeps its default. With keys 9, 0, 0, 1 the expected values
            // are -5, false, 0 and 200.
            expectCondition(read, k.interval ? -5 : -1, k.use != 0, k.begin ? 100 : 0, k.end ? 200 : 0);
        }
    }
}

TEST(Q7SetupEventIgnoreConditionTest, ReadingFromChosenKeysTellsWhetherAnyWasThere) {
    // Holds just one of the keys asked for below, which is enough for a result of true.
    const Fill onlySix = [](Q7Archive& a) { a.write<uint32_t>(6, 77u, u"IgnoreTimeBegin"); };
    // Has items, but at keys 1 and 8, so a search for 5, 6 and 7 must come back false and leave
    // the condition untouched.
    const Fill unrelated = [](Q7Archive& a) {
        a.write<int32_t>(1, 3, u"IgnoreInterval");
        a.write<uint32_t>(8, 1u, u"X");
    };
    for (bool xml : {false, true}) {
        Q7SetupEventIgnoreCondition c = conditionOf(30, true, 3600, 7200);
        EXPECT_TRUE(readWithKeys(xml, onlySix, c, 0, 5, 6, 7));
        expectCondition(c, 30, true, 77, 7200);

        c = conditionOf(30, true, 3600, 7200);
        EXPECT_FALSE(readWithKeys(xml, unrelated, c, 0, 5, 6, 7));
        expectCondition(c, 30, true, 3600, 7200);

        // A key of 0 is skipped, not read as key 0.
        c = conditionOf(30, true, 3600, 7200);
        EXPECT_TRUE(readWithKeys(xml, unrelated, c, 1, 0, 0, 0));
        expectCondition(c, 3, true, 3600, 7200);

        // The round trip through chosen keys.
        Q7SetupEventIgnoreCondition back;
        const Q7SetupEventIgnoreCondition source = conditionOf(-9, true, 1, 2);
        EXPECT_TRUE(readWithKeys(xml, [&](Q7Archive& a) { source.archiveWithKeys(a, 14, 13, 17, 18); }, back, 14, 13,
                                 17, 18));
        expectCondition(back, -9, true, 1, 2);
    }
}

TEST(Q7SetupEventVAEngineTest, StoredAtKeysOneAndTwo) {
    const auto engineItems = [](uint32_t day, uint32_t night) {
        // Day and night are captured by value since the Fill outlives this call.
        return Fill([=](Q7Archive& a) {
            a.write<uint32_t>(1, day, u"SensitivityDay");
            a.write<uint32_t>(2, night, u"SensitivityNight");
        });
    };
    expectStoredAndRead(Q7SetupEventVAEngine(), engineItems(0, 0));
    Q7SetupEventVAEngine engine;
    engine.SensitivityDay = 8;
    engine.SensitivityNight = 3;
    expectStoredAndRead(engine, engineItems(8, 3));
    for (bool xml : {false, true}) {
        Q7SetupEventVAEngine read = engine;
        // With key 1 absent the day sensitivity stays at 8, while the night one goes from 3 to 5.
        readFrom(xml, [](Q7Archive& a) { a.write<uint32_t>(2, 5u, u"SensitivityNight"); }, read);
        EXPECT_EQ(read.SensitivityDay, 8u);
        EXPECT_EQ(read.SensitivityNight, 5u);
    }
}

TEST(Q7SetupEventConfigGridItemTest, GridsAreBuiltWithTheirCellsOff) {
    const Q7SetupEventConfigGridItem grid(44, 36);
    EXPECT_EQ(grid.GridSizeX, 44);
    EXPECT_EQ(grid.GridSizeY, 36);
    // 44 x 36 = 1584 cells, one byte each.
    EXPECT_EQ(grid.cells, std::vector<uint8_t>(1584, 0));
    // Cells given are kept as they are, whatever the grid size.
    const Q7SetupEventConfigGridItem given(4, 2, {1, 0, 2});
    // Three cells stay three although 4 x 2 would need eight, and the 2 is not reduced to 1. Code
    // that walks the cells cannot take their count from the grid size.
    EXPECT_EQ(given.cells, (std::vector<uint8_t>{1, 0, 2}));
    const Q7SetupEventConfigGridItem copy(given);
    EXPECT_EQ(copy.cells, given.cells);
    EXPECT_EQ(copy.GridSizeX, 4);

    const Q7SetupEventConfigZoneItem<GeneralVAZoneInfo> zones(3, 2);
    EXPECT_EQ(zones.cells, std::vector<uint8_t>(6, 0));
    EXPECT_EQ(zones.ZoneType, 0);
    EXPECT_TRUE(zones.zones.empty());
    EXPECT_TRUE(Q7SetupEventConfigZoneItem<GeneralZoneInfo>().cells.empty());

    // The largest grid is 256 x 256; a larger one is refused before anything is allocated.
    EXPECT_EQ(Q7SetupEventConfigGridItem(256, 256).cells.size(), 65536u);
    // The limit applies to the product and not to each side: 65535 x 1 is accepted, while 257 x
    // 256 = 65792 is refused.
    EXPECT_EQ(Q7SetupEventConfigGridItem(65535, 1).cells.size(), 65535u);
    EXPECT_THROW(Q7SetupEventConfigGridItem(257, 256), Q7RangeException);
    // This product, 4294836225, does not fit a signed 32-bit int, so the case also covers the
    // arithmetic of the size check itself.
    EXPECT_THROW(Q7SetupEventConfigGridItem(65535, 65535), Q7RangeException);
}

TEST(EventItemNamesTest, TheSharedNamesSpellTheStoredItemNames) {
    // Item names are part of the stored tree form, so a changed spelling would change the files
    // written. The expected texts are literals here so that such a change shows up.
    const std::pair<const Q7String*, const char16_t*> names[] = {
        {&itemName::Use, u"Use"},
        {&itemName::Action, u"Action"},
        {&itemName::IgnoreInterval, u"IgnoreInterval"},
        {&itemName::UseIgnoreTime, u"UseIgnoreTime"},
        {&itemName::IgnoreTimeBegin, u"IgnoreTimeBegin"},
        {&itemName::IgnoreTimeEnd, u"IgnoreTimeEnd"},
        {&itemName::DayTimeBegin, u"DayTimeBegin"},
        {&itemName::DayTimeEnd, u"DayTimeEnd"},
        {&itemName::GridSizeX, u"GridSizeX"},
        {&itemName::GridSizeY, u"GridSizeY"},
        {&itemName::ImageSizeX, u"ImageSizeX"},
        {&itemName::ImageSizeY, u"ImageSizeY"},
        {&itemName::SensitivityDay, u"SensitivityDay"},
        {&itemName::SensitivityNight, u"SensitivityNight"},
        {&itemName::MinBlockDay, u"MinBlockDay"},
        {&itemName::MinBlockNight, u"MinBlockNight"},
        {&itemName::ActivationTime, u"ActivationTime"},
        {&itemName::BeginTime, u"BeginTime"},
        {&itemName::EndTime, u"EndTime"},
        {&itemName::PortDevice, u"PortDevice"},
    };
    // Wrapping the literal in a string compares the characters; the bare pointer would not.
    for (const auto& [name, text] : names) EXPECT_EQ(name->str(), std::u16string(text));
    // The same name also exists as a plain text constant, and the two must not drift apart.
    EXPECT_EQ(std::u16string(itemText::PortDevice), itemName::PortDevice.str());
}

}  // namespace
}  // namespace Morv::testing
