/*
 * Checks how the audio record and the audio alarm record are written to and read from archives of
 * two kinds, binary and XML. Plain structs hold the expected values; the Fill builders lay them
 * out as archive items by hand, while inOf and outOf put the same values into records, so that a
 * record's own output is compared with a separately written layout. Reading starts from those
 * laid-out items, often into a record that already holds other values, which shows what is
 * replaced, kept or reset. Damaged items must end in the archive's exception with a given code.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/AudioAlarmConfig.h"
#include "Q7Setup/AudioConfig.h"

namespace Morv::testing {
namespace {

// The declaration order is the order of the brace lists below: {1, 2, 70, 1, 3, {4, 1, 9}} means
// enable 1, device 2, volume 70, gain 1, noise 3 and three detection types. Moving a field would
// shift these values without a compile error, as they are all small integers.
struct In {
    uint8_t enable;
    uint32_t device, volume;
    uint8_t gain, noise;
    std::vector<uint8_t> detect;
};
// Read the brace lists in this order too: {1, 80, 0, 1} is enabled, volume 80, alarm device 0 and
// live device 1. The devices are two separate bytes here, not the one 32-bit number an input has.
struct Out {
    uint8_t enable;
    uint32_t volume;
    uint8_t alarmDevice, liveDevice;
};

// Items 1, 2, 3, 5, 6, and 7 only when there are detection types.
Fill inItems(const In& in) {
    // The values are captured by copy, so the Fill can run after the argument it was built from is
    // gone.
    return [in](Q7Archive& a) {
        a.write<uint8_t>(1, in.enable, u"Enable");
        a.write<uint32_t>(2, in.device, u"Device");
        a.write<uint32_t>(3, in.volume, u"Volume");
        a.write<uint8_t>(5, in.gain, u"GainControl");
        a.write<uint8_t>(6, in.noise, u"NoiseFilter");
        // An input without detection types has five items and no trace of key 7, which is a
        // different form from an array of length zero. deskMic takes this path, lobbyMic does not.
        if (!in.detect.empty())
            a.writeArray(7, in.detect.data(), static_cast<uint32_t>(in.detect.size()), u"AutoDetectTypes");
    };
}

Fill outItems(const Out& out) {
    return [out](Q7Archive& a) {
        a.write<uint8_t>(1, out.enable, u"Enable");
        a.write<uint32_t>(2, out.volume, u"Volume");
        a.write<uint8_t>(3, out.alarmDevice, u"AlarmDevice");
        a.write<uint8_t>(4, out.liveDevice, u"LiveDevice");
    };
}

// Use, then the types as an unnamed uint8 array only when there are any.
Fill guideItems(bool use, const std::vector<uint8_t>& types) {
    // The types arrive as a vector and not as a set, so that a test can lay out what a set could
    // not hold, such as {9, 1, 9}.
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        if (!types.empty()) a.writeArray(2, types.data(), static_cast<uint32_t>(types.size()), u"");
    };
}

// Both lists go through list even when they are empty, unlike the detection types, which inItems
// leaves out itself. How an empty list looks is thus left to the kind of archive being filled.
Fill audioItems(uint16_t codec, const std::vector<In>& ins, const std::vector<Out>& outs) {
    return [=](Q7Archive& a) {
        a.write<uint16_t>(1, codec, u"AudioCodec");
        std::vector<Fill> i, o;
        for (const In& x : ins) i.push_back(inItems(x));
        for (const Out& x : outs) o.push_back(outItems(x));
        list(a, 2, u"AudioIn", i);
        list(a, 3, u"AudioOut", o);
    };
}

// The detection types go in with their order and duplicates unchanged, and expectIn compares them
// as a sequence. For an input the order therefore counts, while the guide's types are an ordered
// set.
AudioConfig::AudioIn inOf(const In& in) {
    AudioConfig::AudioIn item;
    item.Enable = in.enable;
    item.Device = in.device;
    item.Volume = in.volume;
    item.GainControl = in.gain;
    item.NoiseFilter = in.noise;
    item.AutoDetectTypes = in.detect;
    return item;
}
AudioConfig::AudioOut outOf(const Out& out) {
    AudioConfig::AudioOut item;
    item.Enable = out.enable;
    item.Volume = out.volume;
    item.AlarmDevice = out.alarmDevice;
    item.LiveDevice = out.liveDevice;
    return item;
}

// EXPECT rather than ASSERT lets one run report each field that differs. The caller's SCOPED_TRACE
// tells which case it was.
void expectIn(const AudioConfig::AudioIn& item, const In& in) {
    EXPECT_EQ(item.Enable, in.enable);
    EXPECT_EQ(item.Device, in.device);
    EXPECT_EQ(item.Volume, in.volume);
    EXPECT_EQ(item.GainControl, in.gain);
    EXPECT_EQ(item.NoiseFilter, in.noise);
    EXPECT_EQ(item.AutoDetectTypes, in.detect);
}
void expectOut(const AudioConfig::AudioOut& item, const Out& out) {
    EXPECT_EQ(item.Enable, out.enable);
    EXPECT_EQ(item.Volume, out.volume);
    EXPECT_EQ(item.AlarmDevice, out.alarmDevice);
    EXPECT_EQ(item.LiveDevice, out.liveDevice);
}

// A new input has noise filter 0, but an element read without that item gets 255, as the fallback
// test shows. The two defaults must not be merged.
const In newIn{0, 0, 0, 0, 0, {}};
// Both devices start at 255, which keeps an untouched output apart from one set to device 0, like
// speaker's alarm device.
const Out newOut{0, 0, 255, 255};
// The detection types 4, 1, 9 are not ascending, so a record that sorted them on writing or
// reading would fail the comparison.
const In lobbyMic{1, 2, 70, 1, 3, {4, 1, 9}};
const In deskMic{1, 5, 40, 0, 0, {}};
const Out speaker{1, 80, 0, 1};

TEST(AudioConfigTest, StoredFormsOfANewAndAFilledRecord) {
    AudioConfig fresh;
    EXPECT_EQ(fresh.categoryType, 255);
    EXPECT_EQ(fresh.version, 2u);
    expectIn(AudioConfig::AudioIn(), newIn);
    expectOut(AudioConfig::AudioOut(), newOut);

    AudioConfig filled;
    // The record takes only the address of this list, so the list has to live as long as the
    // records that point to it. Of its numbers, 4 is the one that brings in the guide.
    const auto guide = subCategories({1, 4});
    filled.subCategories = &guide;
    filled.AudioCodec = 6;
    filled.AudioInList = {inOf(lobbyMic), inOf(deskMic)};
    filled.AudioOutList = {outOf(speaker)};
    filled.Guide.Use = true;
    filled.Guide.Types = {7, 3};

    expectForms(fresh, audioItems(0, {}, {}));
    const Fill expected = [](Q7Archive& a) {
        audioItems(6, {lobbyMic, deskMic}, {speaker})(a);
        // The record was given the types as {7, 3}; they are expected as {3, 7} because the set
        // hands them out in ascending order.
        a.writeObject(4, Items(guideItems(true, {3, 7})), u"AudioGuide");
    };
    expectForms(filled, expected);

    for (bool xml : {false, true}) {
        AudioConfig read;
        // The reader needs the bound list as well: without number 4 in it, the stored guide would
        // be passed over and the checks on Guide would fail.
        read.subCategories = &guide;
        readFrom(xml, expected, read);
        EXPECT_EQ(read.AudioCodec, 6);
        ASSERT_EQ(read.AudioInList.size(), 2u);
        expectIn(read.AudioInList[0], lobbyMic);
        expectIn(read.AudioInList[1], deskMic);
        ASSERT_EQ(read.AudioOutList.size(), 1u);
        expectOut(read.AudioOutList[0], speaker);
        EXPECT_TRUE(read.Guide.Use);
        EXPECT_EQ(read.Guide.Types, (std::set<uint8_t>{3, 7}));

        AudioConfig readFresh;
        // The 9 makes the later check meaningful: a new record already holds 0, so only a changed
        // starting value proves that the stored 0 was read.
        readFresh.AudioCodec = 9;
        readFrom(xml, audioItems(0, {}, {}), readFresh);
        EXPECT_EQ(readFresh.AudioCodec, 0);
        EXPECT_TRUE(readFresh.AudioInList.empty());
    }
}

TEST(AudioConfigTest, TheGuideIsStoredOnceForEveryBoundEntryFour) {
    const Fill items = audioItems(1, {}, {speaker});
    const Fill withGuide = [&](Q7Archive& a) {
        items(a);
        a.writeObject(4, Items(guideItems(true, {2})), u"AudioGuide");
    };
    // bound is kept apart from ids because a record without a list and a record with an empty one
    // are different states. When it is false, ids is not given to the record at all.
    struct Case {
        const char* what;
        bool bound;
        std::initializer_list<uint8_t> ids;
        bool guide;
    };
    // In the last row number 4 occurs twice while withGuide holds the guide once, so writing one
    // guide per matching entry would fail. The numbers 1, 2 and 3 add nothing to the stored form.
    const Case cases[] = {
        {"no bound list", false, {}, false},
        {"1, 2, 3", true, {1, 2, 3}, false},
        {"4", true, {4}, true},
        {"4 twice", true, {4, 2, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ids = subCategories(c.ids);
        AudioConfig record;
        if (c.bound) record.subCategories = &ids;
        record.AudioCodec = 1;
        record.AudioOutList = {outOf(speaker)};
        record.Guide.Use = true;
        record.Guide.Types = {2};
        // The guide is filled in each case, so a form without it comes from the list alone and not
        // from a guide that happens to be empty.
        expectForms(record, c.guide ? withGuide : items);
        for (bool xml : {false, true}) {
            AudioConfig read;
            if (c.bound) read.subCategories = &ids;
            // The archive holds the guide in each case, also where the record is not expected to
            // take it. A guide that stays at its defaults then shows that a stored but unbound
            // item is ignored, while the output is read regardless.
            readFrom(xml, withGuide, read);
            EXPECT_EQ(read.Guide.Use, c.guide);
            EXPECT_EQ(read.Guide.Types.size(), c.guide ? 1u : 0u);
            EXPECT_EQ(read.AudioOutList.size(), 1u);
        }
    }
}

TEST(AudioConfigTest, AbsentItemsOfAnInputFallBackAsTheirRulesSay) {
    // Each row stores one element and names the input it should leave behind. The first row stores
    // only Enable 0 and shows three different rules at once: device 2, volume 70 and gain 1 are
    // kept, the noise filter becomes 255, and the detection types are emptied.
    struct Case {
        const char* what;
        Fill element;
        In expected;
    };
    // Read over an input that held lobbyMic's values.
    const Case cases[] = {
        {"no NoiseFilter", [](Q7Archive& i) { i.write<uint8_t>(1, 0, u"Enable"); }, {0, 2, 70, 1, 255, {}}},
        {"no AutoDetectTypes",
         [](Q7Archive& i) { i.write<uint8_t>(6, 4, u"NoiseFilter"); }, {1, 2, 70, 1, 4, {}}},
        {"AutoDetectTypes replaced",
         [](Q7Archive& i) {
             // The expected {8, 8} keeps both entries, and none of the held 4, 1, 9 remains: an
             // input's types are replaced as a whole and not reduced to distinct values.
             const uint8_t types[] = {8, 8};
             i.write<uint8_t>(6, 3, u"NoiseFilter");
             i.writeArray(7, types, 2, u"AutoDetectTypes");
         },
         {1, 2, 70, 1, 3, {8, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AudioConfig read;
            read.AudioInList = {inOf(lobbyMic)};
            readFrom(xml, [&](Q7Archive& a) { list(a, 2, u"AudioIn", {c.element}); }, read);
            ASSERT_EQ(read.AudioInList.size(), 1u);
            expectIn(read.AudioInList[0], c.expected);
        }
    }
    // An output keeps what its element lacks; a new one has no devices.
    for (bool xml : {false, true}) {
        AudioConfig read;
        // One output is held and two are stored, so the first element is read over an existing
        // output and the second needs a new one.
        read.AudioOutList = {outOf(speaker)};
        const Fill two = [](Q7Archive& a) {
            list(a, 3, u"AudioOut",
                 {[](Q7Archive& o) { o.write<uint32_t>(2, 5u, u"Volume"); }, [](Q7Archive&) {}});
        };
        readFrom(xml, two, read);
        ASSERT_EQ(read.AudioOutList.size(), 2u);
        // Only the volume was stored, so 80 becomes 5 while enable 1 and the devices 0 and 1 stay
        // as speaker had them.
        expectOut(read.AudioOutList[0], {1, 5, 0, 1});
        expectOut(read.AudioOutList[1], newOut);
    }
}

TEST(AudioConfigTest, TheGuideTypesAreAnAscendingSetReplacedOnReading) {
    AudioConfig::AudioGuide guide;
    // Inserting 7, 3, 3 leaves {3, 7}, so this covers the order and the removal of duplicates on
    // the writing side.
    for (uint8_t type : {7, 3, 3}) guide.Types.insert(type);
    expectForms(guide, guideItems(false, {3, 7}));
    expectForms(AudioConfig::AudioGuide(), guideItems(false, {}));
    // The XML element of an unnamed array is the archive's own.
    EXPECT_NE(xmlOf(guide).find("<Array type=\"array\" key=\"2\">"), std::string::npos) << xmlOf(guide);

    struct Case {
        const char* what;
        Fill stored;
        bool use;
        std::set<uint8_t> types;
    };
    // Here the two items follow different rules: missing types empty the set, whereas a missing
    // Use keeps the value held before.
    const Case cases[] = {
        {"no types stored", [](Q7Archive& a) { a.write<bool>(1, false, u"Use"); }, false, {}},
        {"duplicates collapse", guideItems(true, {9, 1, 9}), true, {1, 9}},
        {"no Use", [](Q7Archive& a) {
             const uint8_t types[] = {4};
             a.writeArray(2, types, 1, u"");
         },
         true, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AudioConfig::AudioGuide read;
            // The starting values are chosen to tell the outcomes apart: true can only survive in
            // the row without Use if it is kept, and {5, 6} is in no expected set, so leftovers or
            // a merge would show.
            read.Use = true;
            read.Types = {5, 6};
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.Use, c.use);
            EXPECT_EQ(read.Types, c.types);
        }
    }
}

TEST(AudioConfigTest, DamagedItemsRaiseTheArchivesException) {
    struct Case {
        const char* what;
        Fill stored;
        // The code from a binary archive and from XML text; -1: not expressible in XML.
        int32_t binaryCode;
        int32_t xmlCode;
    };
    // Puts the damaged element inside an input list, so the exception has to come up through the
    // reading of the list and of the record.
    const auto inputWith = [](Fill element) {
        return Fill([element](Q7Archive& a) { list(a, 2, u"AudioIn", {element}); });
    };
    // The noise filter row differs from the right form only in its sign, int8_t instead of
    // uint8_t, and still fails with 6. Values are not converted between types, even when they
    // would fit.
    const Case cases[] = {
        {"an input count beyond its group",
         [](Q7Archive& a) {
             // The group is built by hand because list would write a count that matches its
             // elements. This one claims 0xFFFFFFFF inputs and contains none.
             a.createGroup(2);
             a.pathInto(2);
             a.write<uint32_t>(1, 0xFFFFFFFFu);
             a.pathOut();
         },
         Q7Archive::Corrupt, -1},
        {"detection types claiming more than stored",
         inputWith([](Q7Archive& i) {
             i.createGroup(7);
             i.pathInto(7);
             // The claim is 100000000 types, yet only two bytes follow. The read has to fail on
             // that difference and must not rely on the count.
             i.write<uint32_t>(1, 100000000u);
             const uint8_t two[] = {1, 2};
             i.writeBinary(2, two, 2);
             i.pathOut();
         }),
         Q7Archive::Corrupt, -1},
        {"detection types of another width",
         inputWith([](Q7Archive& i) {
             const uint16_t wide[] = {1, 2};
             i.writeArray(7, wide, 2, u"AutoDetectTypes");
         }),
         // The binary archive knows the array's element size, the tree its element type.
         7, 6},
        {"a noise filter of another type", inputWith([](Q7Archive& i) { i.write<int8_t>(6, 1, u"NoiseFilter"); }),
         6, 6},
        {"the codec of another type", [](Q7Archive& a) { a.write<uint32_t>(1, 1u, u"AudioCodec"); }, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            const int32_t code = xml ? c.xmlCode : c.binaryCode;
            if (code < 0) continue;
            AudioConfig read;
            EXPECT_EQ(archiveFailureCode([&] { readFrom(xml, c.stored, read); }), code);
        }
    }
}

// "Use" first, then the sound files, the names in the list form.
Fill audioAlarmItems(bool use, const std::vector<const char16_t*>& names) {
    // Use has the higher key, 2, and still goes in first. Keep the two calls in this order, since
    // the layout stands for the order in which the record writes its items.
    return [=](Q7Archive& a) {
        a.write<bool>(2, use, u"Use");
        a.writeObject(1, Items([names](Q7Archive& f) {
                          std::vector<Fill> elements;
                          for (const char16_t* name : names) elements.push_back(text(name));
                          list(f, 1, u"Name", elements);
                      }),
                      u"AudioFile");
    };
}

TEST(AudioAlarmConfigTest, StoredFormsOfANewAndAFilledRecord) {
    AudioAlarmConfig fresh;
    EXPECT_EQ(fresh.categoryType, 255);
    EXPECT_EQ(fresh.version, 1u);
    AudioAlarmConfig filled;
    filled.Use = true;
    filled.AudioFile.Name = {Q7String(u"door.wav"), Q7String(u"glass break.wav")};
    // The list names neither of the record's own keys in full, yet the expected form has both
    // items: this record stores everything whatever list is bound.
    const auto unrelated = subCategories({2});
    filled.subCategories = &unrelated;

    struct Case {
        const AudioAlarmConfig& record;
        bool use;
        std::vector<const char16_t*> names;
    };
    const Case cases[] = {{fresh, false, {}}, {filled, true, {u"door.wav", u"glass break.wav"}}};
    for (const Case& c : cases) {
        const Fill expected = audioAlarmItems(c.use, c.names);
        expectForms(c.record, expected);
        for (bool xml : {false, true}) {
            AudioAlarmConfig read;
            // Starting from the opposite value makes sure that the flag was really read, for false
            // as well as for true.
            read.Use = !c.use;
            readFrom(xml, expected, read);
            EXPECT_EQ(read.Use, c.use);
            std::vector<std::u16string> names;
            for (const Q7String& name : read.AudioFile.Name) names.push_back(name.str());
            EXPECT_EQ(names, std::vector<std::u16string>(c.names.begin(), c.names.end()));
        }
    }
}

TEST(AudioAlarmConfigTest, TheSoundFileListFollowsTheListRules) {
    // The rows run over three held names: no list keeps all three, a list of one leaves just that
    // one, and an empty list empties them where the archive can express it.
    struct Case {
        const char* what;
        Fill stored;
        std::vector<std::u16string> names;
        bool binaryOnly;
    };
    const Case cases[] = {
        {"no list: the names stay", [](Q7Archive&) {}, {u"a.wav", u"b.wav", u"c.wav"}, false},
        {"one name stored", [](Q7Archive& f) { list(f, 1, u"Name", {text(u"z.wav")}); }, {u"z.wav"}, false},
        {"an empty list", [](Q7Archive& f) { f.writeEmptyArray(1, u"Name"); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AudioAlarmConfigAudioFile read;
            read.Name = {Q7String(u"a.wav"), Q7String(u"b.wav"), Q7String(u"c.wav")};
            readFrom(xml, c.stored, read);
            std::vector<std::u16string> names;
            for (const Q7String& name : read.Name) names.push_back(name.str());
            // A binary archive has no empty list: the names stay.
            if (!xml && c.names.empty()) EXPECT_EQ(names.size(), 3u);
            else EXPECT_EQ(names, c.names);
        }
    }
    // A name that is not a string, and a count beyond the group.
    const Fill notText = [](Q7Archive& f) {
        list(f, 1, u"Name", {[](Q7Archive& e) { e.write<uint32_t>(1, 3u, u"X"); }});
    };
    for (bool xml : {false, true}) {
        AudioAlarmConfigAudioFile read;
        archiveFailureCode([&] { readFrom(xml, notText, read); });
    }
    const Fill claims = [](Q7Archive& f) {
        f.createGroup(1);
        f.pathInto(1);
        // The group claims 3000000 names and holds not a single one.
        f.write<uint32_t>(1, 3000000u);
        f.pathOut();
    };
    AudioAlarmConfigAudioFile read;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claims), read); }), Q7Archive::Corrupt);
    // A count of the three-level layout, which the group's 254 empty sub-groups seem to hold:
    // the whole archive is far too small for that many names.
    const Fill threeLevels = [](Q7Archive& f) {
        f.createGroup(1);
        f.pathInto(1);
        // The count is 16516350. Key 1 of the group holds the count itself, which leaves keys 2 to
        // 255, that is 254 sub-groups of 255 times 255 names.
        f.write<uint32_t>(1, 254u * 255u * 255u);
        // The counter is wider than the key on purpose: a uint8_t would wrap from 255 to 0 and the
        // loop would not end.
        for (uint32_t group = 2; group <= 255; ++group) f.createGroup(static_cast<uint8_t>(group));
        f.pathOut();
    };
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(threeLevels), read); }), Q7Archive::Corrupt);
    // The same record went through both refused reads, so this also shows that no name was added
    // before the exception was raised.
    EXPECT_TRUE(read.Name.empty());
}

}  // namespace
}  // namespace Morv::testing
