/*
 * Checks how OnvifSetup and its sections are stored in both archives and read back. A table is a
 * map in memory but two parallel arrays in storage, the sorted keys under one key and their values
 * under the next, and most tests here turn on that split. Builders returning a Fill write the
 * stored layout by hand, and profile and configurations set the same values on records, so each
 * pair has to change together. The record writes and reads the sections named by its subCategories
 * pointer, in that list's order, so the pointer is set before either step and the list must stay
 * alive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/OnvifSetup.h"

namespace Morv::testing {
namespace {

using ProfileItem = OnvifSetup::Profiles::ProfileItem;
using Multicast = OnvifSetup::MulticastConfig;

// A table's two items; nothing at all for an empty one.
void stringTable(Q7Archive& a, uint8_t key, const char16_t* name, std::vector<Q7String> keys,
                 std::vector<Q7String> values) {
    // Only the keys decide whether anything is written; the caller passes as many values as keys.
    if (keys.empty()) return;
    const std::u16string base(name);
    const std::u16string keysName = base + u"Keys";
    const std::u16string valuesName = base + u"Values";
    strings(a, key, keysName, keys);
    // The values take the key after that of the names: "Metadata" at 9 gives MetadataKeys under 9
    // and MetadataValues under 10. The sum is an int, hence the cast back to the key's type.
    strings(a, static_cast<uint8_t>(key + 1), valuesName, values);
}

// The name is captured as a pointer, not as a copy of the text, so it has to outlive the returned
// Fill; the callers pass literals. Keys 10 and 11 are written before 7, so the items are not in
// key order.
Fill profileItems(const char16_t* name, int16_t videoId) {
    return [=](Q7Archive& a) {
        a.writeObject(1, Q7String(name), u"Name");
        a.writeObject(2, Q7String(u"vs"), u"VideoSourceToken");
        a.writeObject(3, Q7String(u"as"), u"AudioSourceToken");
        a.writeObject(4, Q7String(u"ve"), u"VideoEncoderToken");
        a.writeObject(5, Q7String(u"ae"), u"AudioEncoderToken");
        a.writeObject(6, Q7String(u"md"), u"MetadataToken");
        a.writeObject(10, Q7String(u"ptz"), u"PTZToken");
        a.writeObject(11, Q7String(u"va"), u"VideoAnalyticsToken");
        a.write<bool>(7, true, u"IsDefault");
        a.write<int16_t>(8, videoId, u"VideoId");
        a.write<int16_t>(9, -1, u"AudioId");
        a.write<int16_t>(12, 3, u"VideoSourceId");
        // Does not fit in one byte, so the value comes back right only if both bytes and the sign
        // are kept.
        a.write<int16_t>(13, -300, u"AudioOutId");
        a.writeObject(14, Q7String(u"ao"), u"AudioOutputToken");
        a.writeObject(15, Q7String(u"ad"), u"AudioDeCoderToken");
    };
}

// Gives the values that profileItems writes. AudioId is left alone, because its default is the -1
// expected there.
ProfileItem profile(const char16_t* name, int16_t videoId) {
    ProfileItem p;
    p.Name = name;
    p.VideoSourceToken = u"vs";
    p.AudioSourceToken = u"as";
    p.VideoEncoderToken = u"ve";
    p.AudioEncoderToken = u"ae";
    p.MetadataToken = u"md";
    p.PTZToken = u"ptz";
    p.VideoAnalyticsToken = u"va";
    p.IsDefault = true;
    p.VideoId = videoId;
    p.VideoSourceId = 3;
    p.AudioOutId = -300;
    p.AudioOutputToken = u"ao";
    p.AudioDeCoderToken = u"ad";
    return p;
}

Fill multicastItems(const char16_t* address, int32_t port, int32_t ttl, bool broadcasting) {
    return [=](Q7Archive& a) {
        a.writeObject(1, Q7String(address), u"Address");
        a.write<int32_t>(2, port, u"Port");
        a.write<int32_t>(3, ttl, u"TTL");
        a.write<bool>(4, broadcasting, u"Broadcasting");
    };
}

// Every table of a configurations section with one or two entries.
Fill configurationItems() {
    return [](Q7Archive& a) {
        // Keys appear sorted, and each value follows its key: a holds y and b holds x, although
        // configurations lists b first.
        stringTable(a, 1, u"VideoSource", {u"a", u"b"}, {u"y", u"x"});
        stringTable(a, 3, u"VideoEncoder", {u"e"}, {u"enc"});
        // An empty value is still an entry; leaving it out would make the two halves unequal.
        stringTable(a, 5, u"AudioSource", {u"as"}, {u""});
        stringTable(a, 7, u"AudioEncoder", {u"ae"}, {u"aenc"});
        stringTable(a, 9, u"Metadata", {u"m"}, {u"meta"});
        stringTable(a, 11, u"PtzConfig", {u"p"}, {u"ptz"});
        stringTable(a, 13, u"AnalyticsConfig", {u"an"}, {u"rules"});
        stringTable(a, 15, u"MaskConfig", {u"mask"}, {u"m1"});
        strings(a, 17, u"MulticastConfigKeys", {u"m1", u"m2"});
        // The second entry is what a default Multicast stores: no address, port 0, TTL 1, not
        // broadcasting.
        list(a, 18, u"MulticastConfigValues",
             {multicastItems(u"239.0.0.1", 5000, 4, true), multicastItems(u"", 0, 1, false)});
        strings(a, 19, u"FramerateLimitsKeys", {u"f"});
        numbers<uint8_t>(a, 20, u"FramerateLimitsValues", {25});
        // The tables take two keys each, but 21 and 22 are not used here, so this one starts at
        // 23.
        stringTable(a, 23, u"AudioOutput", {u"out"}, {u"speaker"});
        stringTable(a, 25, u"AudioDecoder", {u"dec"}, {u"g711"});
    };
}

// The record side of configurationItems. VideoSource and MulticastConfig name their later key
// first, so a match with the expected items also shows that the entries are written in key order.
OnvifSetupConfigurations configurations() {
    OnvifSetupConfigurations c;
    c.VideoSource = {{u"b", u"x"}, {u"a", u"y"}};
    c.VideoEncoder = {{u"e", u"enc"}};
    c.AudioSource = {{u"as", u""}};
    c.AudioEncoder = {{u"ae", u"aenc"}};
    c.Metadata = {{u"m", u"meta"}};
    c.PtzConfig = {{u"p", u"ptz"}};
    c.AnalyticsConfig = {{u"an", u"rules"}};
    c.MaskConfig = {{u"mask", u"m1"}};
    Multicast first;
    first.Address = u"239.0.0.1";
    first.Port = 5000;
    first.TTL = 4;
    first.Broadcasting = true;
    c.MulticastConfig = {{u"m2", Multicast()}, {u"m1", first}};
    c.FramerateLimits = {{u"f", 25}};
    c.AudioOutput = {{u"out", u"speaker"}};
    c.AudioDecoder = {{u"dec", u"g711"}};
    return c;
}

Fill generalItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<uint8_t>(2, 7, u"EventType");
        strings(a, 3, u"PresetTokensKeys", {u"home", u"pos1"});
        // The values follow the sorted names, home and then pos1. The first is the largest 32-bit
        // value, which a signed or narrower type would not hold.
        numbers<uint32_t>(a, 4, u"PresetTokensValues", {0xFFFFFFFF, 1});
    };
}

// Other tests rest on these values: profile leaves AudioId unset, and items read from a list fall
// back to them. VideoSourceId starts at 0, unlike the other three ids, which start at -1.
TEST(OnvifSetupTest, DefaultsAsTheRecordStarts) {
    const OnvifSetup setup;
    EXPECT_EQ(setup.version, 1u);
    EXPECT_EQ(setup.categoryType, 255);
    EXPECT_EQ(setup.General.EventType, 255);
    const ProfileItem p;
    EXPECT_EQ(p.VideoSourceId, 0);
    EXPECT_EQ(p.VideoId, -1);
    EXPECT_EQ(p.AudioId, -1);
    EXPECT_EQ(p.AudioOutId, -1);
    EXPECT_EQ(Multicast().TTL, 1);
}

TEST(OnvifSetupTest, FullRecordStoredFormsAndReadBack) {
    // The list runs from 5 down to 1, and the expected sections follow in the same order, so it is
    // the list and not the section's key that sets the order.
    const auto all = subCategories({5, 4, 3, 2, 1});
    OnvifSetup record;
    record.subCategories = &all;
    record.General.Use = true;
    record.General.EventType = 7;
    record.General.PresetTokens = {{u"pos1", 1}, {u"home", 0xFFFFFFFF}};
    record.Profiles.Items = {{u"P2", profile(u"second", 2)}, {u"P1", profile(u"first", 1)}};
    record.Profiles2.Items = {{u"only", profile(u"", -1)}};
    record.Configurations = configurations();
    // Given as z then y, stored as y then z, so the values become 255 and 0, the two ends of the
    // byte range.
    record.Configurations2.FramerateLimits = {{u"z", 0}, {u"y", 255}};
    const Fill expected = [](Q7Archive& a) {
        object(a, 5, u"Configurations2", [](Q7Archive& c) {
            strings(c, 19, u"FramerateLimitsKeys", {u"y", u"z"});
            numbers<uint8_t>(c, 20, u"FramerateLimitsValues", {255, 0});
        });
        object(a, 4, u"Profiles2", [](Q7Archive& p) {
            strings(p, 1, u"Token", {u"only"});
            list(p, 2, u"Profile", {profileItems(u"", -1)});
        });
        object(a, 3, u"General", generalItems());
        object(a, 2, u"Configurations", configurationItems());
        object(a, 1, u"Profiles", [](Q7Archive& p) {
            strings(p, 1, u"Token", {u"P1", u"P2"});
            list(p, 2, u"Profile", {profileItems(u"first", 1), profileItems(u"second", 2)});
        });
    };
    // A record to be read into needs the bound list as well, since sections outside it are passed
    // over. The lambda refers to the list above, which outlives each record made.
    const auto make = [&] {
        auto read = std::make_unique<OnvifSetup>();
        read->subCategories = &all;
        return read;
    };
    expectStoredForms(record, expected, make);
    expectDamageSurvived(binaryOf(record), make);
    for (bool xml : {false, true}) {
        OnvifSetup read;
        read.subCategories = &all;
        readFrom(xml, expected, read);
        EXPECT_EQ(read.General.PresetTokens.at(u"home"), 0xFFFFFFFFu);
        EXPECT_EQ(read.Profiles.Items.at(u"P2").Name.str(), u"second");
        EXPECT_EQ(read.Profiles.Items.at(u"P2").AudioOutId, -300);
        EXPECT_EQ(read.Configurations.MulticastConfig.at(u"m1").TTL, 4);
        EXPECT_EQ(read.Configurations.VideoSource.at(u"a").str(), u"y");
        EXPECT_EQ(read.Configurations2.FramerateLimits.at(u"y"), 255);
    }
}

// A section outside the bound list is neither written, even when it holds entries, nor read when
// the archive has it.
TEST(OnvifSetupTest, OnlyTheBoundSectionsAreWrittenAndRead) {
    const auto onlyGeneral = subCategories({3});
    OnvifSetup record;
    record.subCategories = &onlyGeneral;
    record.General.Use = true;
    record.General.EventType = 7;
    record.General.PresetTokens = {{u"pos1", 1}, {u"home", 0xFFFFFFFF}};
    record.Configurations.VideoSource = {{u"a", u"b"}};
    const Fill expected = [](Q7Archive& a) { object(a, 3, u"General", generalItems()); };
    EXPECT_EQ(binaryOf(record), binaryOf(expected));
    EXPECT_EQ(xmlOf(record), xmlOf(expected));
    const Fill both = [](Q7Archive& a) {
        object(a, 3, u"General", generalItems());
        object(a, 2, u"Configurations", configurationItems());
    };
    for (bool xml : {false, true}) {
        OnvifSetup read;
        read.subCategories = &onlyGeneral;
        // Reading a configurations section empties its tables first, so this entry can survive
        // only if the section is skipped as a whole.
        read.Configurations.Metadata = {{u"kept", u"k"}};
        readFrom(xml, both, read);
        EXPECT_TRUE(read.General.Use);
        EXPECT_EQ(read.Configurations.Metadata.size(), 1u);
        EXPECT_TRUE(read.Configurations.VideoSource.empty());
    }
}

TEST(OnvifSetupTest, EmptyTablesWriteNothingInEitherArchive) {
    OnvifSetupConfigurations c;
    c.VideoSource = {{u"b", u"x"}, {u"a", u"y"}};
    const Fill expected = [](Q7Archive& a) { stringTable(a, 1, u"VideoSource", {u"a", u"b"}, {u"y", u"x"}); };
    EXPECT_EQ(binaryOf(c), binaryOf(expected));
    EXPECT_EQ(xmlOf(c), xmlOf(expected));
    // Spells out the text itself instead of relying on the archive helpers on both sides. Each
    // half is an element named after it with "Array" added, and its entries are numbered from key
    // 2.
    EXPECT_EQ(xmlOf(c), document("\n\t<VideoSourceKeysArray type=\"array\" key=\"1\">\n"
                                 "\t\t<VideoSourceKeys type=\"string\" key=\"2\">a</VideoSourceKeys>\n"
                                 "\t\t<VideoSourceKeys type=\"string\" key=\"3\">b</VideoSourceKeys>\n"
                                 "\t</VideoSourceKeysArray>\n"
                                 "\t<VideoSourceValuesArray type=\"array\" key=\"2\">\n"
                                 "\t\t<VideoSourceValues type=\"string\" key=\"2\">y</VideoSourceValues>\n"
                                 "\t\t<VideoSourceValues type=\"string\" key=\"3\">x</VideoSourceValues>\n"
                                 "\t</VideoSourceValuesArray>"));
    EXPECT_EQ(xmlOf(OnvifSetupConfigurations()), xmlOf([](Q7Archive&) {}));
    EXPECT_EQ(xmlOf(OnvifSetupProfiles()), xmlOf([](Q7Archive&) {}));
    // Only the token table disappears when empty; the two plain values are written even at their
    // defaults.
    EXPECT_EQ(xmlOf(OnvifSetupGeneral()), xmlOf([](Q7Archive& a) {
                  a.write<bool>(1, false, u"Use");
                  a.write<uint8_t>(2, 255, u"EventType");
              }));
}

TEST(OnvifSetupTest, KeysAreOrderedByTheirUtf16CodeUnits) {
    OnvifSetupConfigurations c;
    // A surrogate pair (0xD83D ...) comes before 0xFFFF; a prefix before the longer key.
    for (const char16_t* key : {u"\uFFFF", u"\U0001F600", u"ab", u"a", u"B", u"\u00e9"}) c.Metadata[key] = key;
    // Comparison is by code unit, without regard to language or case: B is 0x42 and a is 0x61.
    // U+1F600 is stored as 0xD83D 0xDE00 and so precedes 0xFFFF, while an order by code point
    // would swap the two.
    const std::vector<Q7String> order = {u"B", u"a", u"ab", u"\u00e9", u"\U0001F600", u"\uFFFF"};
    const Fill expected = [&](Q7Archive& a) { stringTable(a, 9, u"Metadata", order, order); };
    EXPECT_EQ(binaryOf(c), binaryOf(expected));
    EXPECT_EQ(xmlOf(c), xmlOf(expected));
}

// A table is filled only when both halves are present with equal counts. Otherwise it ends up
// empty, and its earlier entries are gone too, unlike the resolutions of OnvifConfig, which stay
// as they were.
TEST(OnvifSetupTest, TablesReadOnlyFromTwoHalvesOfEqualCount) {
    struct Case {
        const char* what;
        Fill stored;
        std::vector<std::pair<std::u16string, std::u16string>> audioSource;
    };
    const std::vector<Case> cases = {
        {"3 keys and 2 values",
         [](Q7Archive& a) {
             strings(a, 5, u"AudioSourceKeys", {u"a", u"b", u"c"});
             strings(a, 6, u"AudioSourceValues", {u"1", u"2"});
         },
         {}},
        {"keys only", [](Q7Archive& a) { strings(a, 5, u"AudioSourceKeys", {u"a"}); }, {}},
        {"values only", [](Q7Archive& a) { strings(a, 6, u"AudioSourceValues", {u"1"}); }, {}},
        {"a repeated key keeps its later value",
         [](Q7Archive& a) {
             // Entries go in by index: t gets 1, s gets x, then t is overwritten with 2. Two
             // entries remain from three pairs.
             strings(a, 5, u"AudioSourceKeys", {u"t", u"s", u"t"});
             strings(a, 6, u"AudioSourceValues", {u"1", u"x", u"2"});
         },
         {{u"s", u"x"}, {u"t", u"2"}}},
        {"nothing stored", [](Q7Archive&) {}, {}},
    };
    for (const Case& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            OnvifSetupConfigurations read;
            read.AudioSource = {{u"old", u"value"}};
            read.AudioOutput = {{u"old", u"value"}};
            readFrom(xml, c.stored, read);
            std::vector<std::pair<std::u16string, std::u16string>> entries;
            // The map is walked in key order, so the expected pairs of a case must be listed
            // sorted.
            for (const auto& [k, v] : read.AudioSource) entries.emplace_back(k.str(), v.str());
            EXPECT_EQ(entries, c.audioSource);
            // Every table is emptied when read.
            EXPECT_TRUE(read.AudioOutput.empty());
        }
    }
    // Numbers and records follow the same rule.
    const Fill repeated = [](Q7Archive& a) {
        strings(a, 3, u"PresetTokensKeys", {u"t", u"t"});
        numbers<uint32_t>(a, 4, u"PresetTokensValues", {1, 2});
    };
    const Fill unequal = [](Q7Archive& a) {
        // One key against two records, which is an unequal count, so the entry set before the read
        // must vanish.
        strings(a, 17, u"MulticastConfigKeys", {u"m"});
        list(a, 18, u"MulticastConfigValues", {multicastItems(u"a", 1, 2, true), multicastItems(u"b", 1, 2, true)});
    };
    for (bool xml : {false, true}) {
        OnvifSetupGeneral general;
        readFrom(xml, repeated, general);
        ASSERT_EQ(general.PresetTokens.size(), 1u);
        EXPECT_EQ(general.PresetTokens.at(u"t"), 2u);
        OnvifSetupConfigurations read;
        read.MulticastConfig[u"m"] = Multicast();
        readFrom(xml, unequal, read);
        EXPECT_TRUE(read.MulticastConfig.empty());
    }
}

// Entries of a table are built anew, even under a key that was there before. The old profile had
// VideoId 9 and a PTZToken; the stored one holds a name alone, so VideoId returns to -1 and the
// token is empty. Likewise the old TTL of 9 becomes 1.
TEST(OnvifSetupTest, StoredItemsStartFromTheirDefaults) {
    const Fill profiles = [](Q7Archive& a) {
        strings(a, 1, u"Token", {u"p"});
        list(a, 2, u"Profile", {[](Q7Archive& p) { p.writeObject(1, Q7String(u"main"), u"Name"); }});
    };
    const Fill multicast = [](Q7Archive& a) {
        strings(a, 17, u"MulticastConfigKeys", {u"m"});
        list(a, 18, u"MulticastConfigValues", {[](Q7Archive& m) { m.write<int32_t>(2, 80, u"Port"); }});
    };
    for (bool xml : {false, true}) {
        OnvifSetupProfiles read;
        read.Items[u"p"] = profile(u"old", 9);
        readFrom(xml, profiles, read);
        ASSERT_EQ(read.Items.size(), 1u);
        const ProfileItem& p = read.Items.at(u"p");
        EXPECT_EQ(p.Name.str(), u"main");
        EXPECT_EQ(p.VideoId, -1);
        EXPECT_EQ(p.AudioId, -1);
        EXPECT_EQ(p.AudioOutId, -1);
        EXPECT_EQ(p.VideoSourceId, 0);
        EXPECT_TRUE(p.PTZToken.isEmpty());
        OnvifSetupConfigurations c;
        Multicast old;
        old.TTL = 9;
        c.MulticastConfig[u"m"] = old;
        readFrom(xml, multicast, c);
        EXPECT_EQ(c.MulticastConfig.at(u"m").TTL, 1);
        EXPECT_EQ(c.MulticastConfig.at(u"m").Port, 80);
        // A lone item reads by key, keeping what it does not hold.
        Multicast single = old;
        readFrom(xml, [](Q7Archive& m) { m.write<int32_t>(2, 81, u"Port"); }, single);
        EXPECT_EQ(single.TTL, 9);
    }
}

TEST(OnvifSetupTest, DamagedTablesRaiseTheArchiveFailure) {
    // Halves claiming four billion entries in a few bytes.
    const Fill huge = [](Q7Archive& a) {
        // Keys 1 and 2 are the halves of VideoSource. Both claim the same count, so the rule on
        // unequal halves does not apply and the read has to fail on the count itself.
        a.createGroup(1);
        a.pathInto(1);
        a.write<uint32_t>(1, 4000000000u);
        a.pathOut();
        a.createGroup(2);
        a.pathInto(2);
        a.write<uint32_t>(1, 4000000000u);
        a.pathOut();
    };
    OnvifSetupConfigurations c;
    EXPECT_THROW(readBinary(binaryOf(huge), c), Q7Exception);
    EXPECT_TRUE(c.VideoSource.empty());
    // Frame-rate limits stored as another width.
    const Fill wrongWidth = [](Q7Archive& a) {
        strings(a, 19, u"FramerateLimitsKeys", {u"f"});
        // The counts agree, one key and one value, but the array holds 16-bit numbers where the
        // table keeps bytes. That is a failure in both archives, not an empty table.
        numbers<uint16_t>(a, 20, u"FramerateLimitsValues", {25});
    };
    for (bool xml : {false, true}) {
        OnvifSetupConfigurations read;
        EXPECT_THROW(readFrom(xml, wrongWidth, read), Q7Exception);
    }
}

}  // namespace
}  // namespace Morv::testing
