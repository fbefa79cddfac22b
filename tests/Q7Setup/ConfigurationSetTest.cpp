// The configuration set: its archive form and setup-file form laid out item by item, the table
// rebuilt from an archive that has none, the records' versions after reading, and the records
// created, bound and sized from the product information.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigurationSetTestSupport.h"
#include "Q7Setup/SetupReadingContext.h"

namespace Morv::testing {
namespace {

// A set's XML document has this root element. Expected texts laid out by hand need the same key
// and name, or they would differ from the set's output in the outermost element alone.
std::shared_ptr<Q7TreedArchiveElement> documentElement() {
    auto element = std::make_shared<Q7TreedArchiveElement>();
    element->setKey(1);
    element->setName(Q7String(u"ConfigurationSet"));
    return element;
}

std::string xmlOfSet(const Fill& fill) {
    return writeXml([&](Q7XmlArchive& archive) { fill(archive); }, documentElement());
}

// Fills the lists directly instead of calling add, so entries and sub-categories stay exactly as
// given, repeated ids included. The row {202, {202, 202}} used below depends on that, since add
// would merge the second 202 into the first.
ConfigurationCategory tableOf(std::initializer_list<std::pair<uint8_t, std::vector<uint8_t>>> entries) {
    ConfigurationCategory table;
    for (const auto& [id, subs] : entries) {
        ConfigurationCategory::Category entry(id);
        for (uint8_t s : subs) entry.subCategories.push_back(std::make_shared<ConfigurationCategory::Category>(s));
        table.categories.push_back(entry);
    }
    return table;
}

// Whether the root of the binary archive holds an item with the key.
bool storedAt(const Bytes& bytes, uint8_t key) {
    // No path is entered after opening, so the key is looked up among the top-level items; the
    // same key inside a record does not count.
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    return archive.itemInfo(key);
}

// The items of a new set without a product information before its records.
void headerItems(Q7Archive& a, const ConfigurationCategory& table) {
    // The order of these writes is part of the expected form, because the results are compared as
    // whole byte strings and texts. Key 202, the model line, is absent since it is written only
    // when it has entries.
    a.writeObject(255, table, u"ConfigurationCategory");
    a.writeObject(2, SetupVersion(), u"Version");
    a.write<bool>(252, false, u"DefaultSetup");
    a.write<uint32_t>(201, 0, u"Product");
    writeText(a, 199, u"", u"SwVersion");
    writeText(a, 198, u"", u"HwVersion");
    writeText(a, 197, u"", u"SwBuild");
    a.writeObject(253, Q7SetupValidValue(), u"ValidValues");
    // The capability script exists in binary archives alone, so the tree form ends here. An unused
    // script is still stored there, as a length of 0 and an empty block.
    if (a.isTreeArchive()) return;
    object(a, 203, u"CapabilityScript", [](Q7Archive& s) {
        s.write<uint32_t>(1, 0, u"");
        s.writeBinary(2, "", 0, u"");
    });
}

TEST(ConfigurationSetTest, ArchiveFormWritesTheHeaderThenTheRecordsInTableOrder) {
    // The records below keep a pointer to this list, so it must outlive each write of the expected
    // form. It stands in for the {1} that the set's records get from their table entries.
    const auto list = subCategories({1});
    for (const bool eventFirst : {true, false}) {
        SCOPED_TRACE(eventFirst ? "13 then 5" : "5 then 13");
        // Both orders are tried because the records must follow the table and not their ids: with
        // 13 listed first, EventConfig precedes NetworkConfig although its key is higher.
        const ConfigurationCategory table =
            eventFirst ? tableOf({{13, {1}}, {5, {1}}}) : tableOf({{5, {1}}, {13, {1}}});
        ConfigurationSet set;
        set.setCategory(table);
        EventConfig events;
        events.subCategories = &list;
        NetworkConfig network;
        network.subCategories = &list;
        const Fill expected = [&](Q7Archive& a) {
            headerItems(a, table);
            if (eventFirst) a.writeObject(13, events, u"EventConfig");
            a.writeObject(5, network, u"NetworkConfig");
            if (!eventFirst) a.writeObject(13, events, u"EventConfig");
        };
        EXPECT_EQ(binaryOf(set), binaryOf(expected));
        EXPECT_EQ(xmlOf(set), xmlOfSet(expected));
    }
}

// From the model line {1000, 1001} the set takes 1001 as its product. An empty line and a missing
// product information both give 0, but only the latter also leaves the version texts empty.
TEST(ConfigurationSetTest, ProductAndModelLineComeFromTheProductInformation) {
    struct Case {
        const char* what;
        std::vector<uint32_t> modelLine;
        bool withInfo;
        uint32_t product;
    };
    const Case cases[] = {
        {"recorder", {1000, 1001}, true, 1001},
        {"empty model line", {}, true, 0},
        {"no product information", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto info = recorderInfo();
        info->modelLine = c.modelLine;
        // The set must accept a null pointer here and then keep its empty values.
        ConfigurationSet set(c.withInfo ? info.get() : nullptr);
        EXPECT_EQ(set.Product, c.product);
        EXPECT_EQ(set.SwVersion, c.withInfo ? Q7String(u"2.4.1") : Q7String());
        EXPECT_EQ(set.HwVersion, c.withInfo ? Q7String(u"B") : Q7String());
        Q7MemoryStream stream;
        initGrowable(stream);
        Q7Archive archive;
        // Opened for writing and then queried directly, so the items are looked up in the archive
        // that has just been filled.
        archive.open(stream, true);
        set.archive(archive);
        EXPECT_EQ(archive.itemInfo(202), !c.modelLine.empty());
        // Starts at a value that no case expects, so an item that was not found cannot pass for a
        // stored 0.
        uint32_t product = 99;
        archive.read<uint32_t>(201, product);
        EXPECT_EQ(product, c.product);
        if (!c.modelLine.empty()) {
            std::vector<uint32_t> stored(archive.readArrayCount(202));
            archive.readArray<uint32_t>(202, stored.data());
            EXPECT_EQ(stored, c.modelLine);
        }
    }
}

TEST(ConfigurationSetTest, TheSetupFileFormNeverHoldsTheOnvifConfiguration) {
    const auto info = recorderInfo();
    ConfigurationSet set(info.get());
    // Category 15 comes first in the table, so its absence from the setup file is due to the form
    // and not to the table.
    set.setCategory(tableOf({{15, {1}}, {3, {1}}}));
    const auto list = subCategories({1});
    SystemConfig system;
    system.subCategories = &list;
    // The setup-file form has no header apart from the model line: no table, versions or product
    // are expected, just key 202 and the records of the given categories.
    const Fill expected = [&](Q7Archive& a) {
        const uint32_t line[] = {1000, 1000};
        a.writeArray<uint32_t>(202, line, 2, u"ModelLine");
        a.writeObject(3, system, u"SystemConfig");
    };
    EXPECT_EQ(binaryOf([&](Q7Archive& a) { set.saveToSetupFile(a, set.categories); }), binaryOf(expected));
    EXPECT_EQ(xmlOf([&](Q7Archive& a) { set.saveToSetupFile(a, set.categories); }), xmlOfSet(expected));
    // The archive form has it.
    EXPECT_TRUE(storedAt(binaryOf(set), 15));
}

TEST(ConfigurationSetTest, ProbingRebuildsTheTableOfABinaryArchive) {
    const Bytes bytes = binaryOf([](Q7Archive& a) {
        // No table is stored at key 255, so the set has to find its categories by asking for keys.
        // Group 3 is empty and gives an entry without sub-categories; in 5, keys 1 and 2 are taken
        // while 40 lies beyond the keys tried, which gives {3, {}} and {5, {1, 2}}.
        a.createGroup(3);
        object(a, 5, u"NetworkConfig", [](Q7Archive& n) {
            for (uint8_t key : {1, 2, 40}) n.createGroup(key);
        });
        // Beyond the probed keys.
        a.createGroup(25);
    });
    ConfigurationSet set;
    readBinary(bytes, set);
    const ConfigurationCategory expected = tableOf({{3, {}}, {5, {1, 2}}});
    ASSERT_EQ(set.categories.categories.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(set.categories.categories[i].equals(expected.categories[i])) << i;
    // The rebuilt table must also be bound: the network record points at the list inside the set's
    // own second entry, not at a copy.
    EXPECT_EQ(set.networkConfig().subCategories, &set.categories.categories[1].subCategories);
}

TEST(ConfigurationSetTest, ATreeArchiveTableIsTheElementsOfTheDocument) {
    // Every element counts, whatever its key; ids without a record stay in the table.
    const std::string text = xmlOfSet([](Q7Archive& a) {
        const uint32_t line[] = {1000, 1001};
        // The array's elements carry the key of the array itself, so its two numbers turn up in
        // the table as 202 {202, 202}.
        a.writeArray<uint32_t>(202, line, 2, u"ModelLine");
        object(a, 7, u"Seven", [](Q7Archive&) {});
        object(a, 12, u"RecordingConfig", [](Q7Archive& r) {
            object(r, 1, u"General", [](Q7Archive& g) { g.write<bool>(1, true, u"Recycle"); });
            // Even an empty group counts as a sub-category, which makes the entry 12 {1, 3}.
            r.createGroup(3);
        });
    });
    ConfigurationSet set;
    readXml(text, set);
    const ConfigurationCategory expected = tableOf({{202, {202, 202}}, {7, {}}, {12, {1, 3}}});
    ASSERT_EQ(set.categories.categories.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(set.categories.categories[i].equals(expected.categories[i])) << i;
    // The rebuilt table drives the rest of the read, so the contents of the records and the model
    // line must have arrived as well.
    EXPECT_TRUE(set.recordingConfig().General.Recycle);
    EXPECT_EQ(set.modelLine, (std::vector<uint32_t>{1000, 1001}));
}

TEST(ConfigurationSetTest, AnIdWithoutARecordStaysInTheTableAndIsNeverWritten) {
    ConfigurationSet set;
    set.setCategory(tableOf({{7, {1}}, {3, {1}}}));
    ConfigurationSet back;
    // The table is stored as a whole, so 7 comes back through it even though nothing was written
    // at key 7. Writing the set that was read shows that this holds over a second round.
    readBinary(binaryOf(set), back);
    ASSERT_EQ(back.categories.categories.size(), 2u);
    EXPECT_EQ(back.categories.categories[0].type, 7);
    const Bytes again = binaryOf(back);
    EXPECT_FALSE(storedAt(again, 7));
    EXPECT_TRUE(storedAt(again, 3));
}

TEST(ConfigurationSetTest, RecordVersionsAreTheStoredCounters) {
    SetupVersion stored;
    // Raises each counter listed in fields by 5, so that a version left at its initial value is
    // noticed. The next two assignments come afterwards and therefore stay exactly 40 and 41.
    std::apply([&](const auto&... f) { ((stored.*f.member += 5), ...); }, SetupVersion::fields);
    stored.EventConfigVersion = 40;
    stored.OnvifConfigVersion = 41;
    const ConfigurationCategory table = everyCategory();
    // Stores the table and the counters but no record at all, so the records' versions can come
    // from nowhere but the counters.
    const Bytes bytes = binaryOf([&](Q7Archive& a) {
        a.writeObject(255, table, u"ConfigurationCategory");
        a.writeObject(2, stored, u"Version");
    });
    ConfigurationSet set;
    readBinary(bytes, set);
    for (const ConfigurationSet::CategoryRow& row : ConfigurationSet::categoryTable) {
        SCOPED_TRACE(::testing::Message() << "category " << int(row.id));
        // Each row of the category table holds a member pointer to its counter and a function that
        // reaches its record, so the loop checks all rows without naming the records.
        uint32_t expected = stored.*row.version;
        // Never stored, so never read: this program's values.
        if (row.id == 13) expected = 2;
        if (row.id == 15) expected = 1;
        EXPECT_EQ(row.base(set).version, expected);
        EXPECT_EQ(row.base(set).categoryType, row.id);
    }
}

TEST(ConfigurationSetTest, AVideoServerSizesTheLiveStreamsAndTheCameraLists) {
    ConfigurationSet set;
    // The same set is sized for 4 cameras and then for 2, which proves that the lists shrink as
    // well as grow. The recorder's own stream list stays at one entry both times.
    for (const uint8_t cameras : {4, 2}) {
        Q7ProductInfo_VideoServer server(1, 1000, 0, Q7String(u"Server"));
        server.deviceCaps.cameraCount = cameras;
        set.setProductInfo(&server);
        const VideoConfig& video = set.videoConfig();
        EXPECT_EQ(video.Streaming.CameraStream.size(), cameras);
        EXPECT_EQ(video.Camera.CameraInfo.size(), cameras);
        EXPECT_EQ(video.Camera.FishEyeInfo.size(), cameras);
        EXPECT_EQ(video.Camera.OSDInfo.size(), cameras);
        EXPECT_EQ(video.RecorderStreaming.CameraStream.size(), 1u);
        ASSERT_TRUE(set.productInfo());
        EXPECT_EQ(set.productInfo()->name, Q7String(u"Server"));
    }
    // A null product information changes nothing.
    set.setProductInfo(nullptr);
    EXPECT_TRUE(set.productInfo());
}

TEST(ConfigurationSetTest, RecordsAreCreatedOnFirstUseAndBoundBySetCategory) {
    ConfigurationSet set;
    // Asking twice must give the same object, because callers keep references to the records.
    // Until a table lists its category, a record has the type 255 and no sub-category list, though
    // its version may already be set, as the 1 here shows.
    const AudioAlarmConfig& alarm = set.audioAlarmConfig();
    EXPECT_EQ(&alarm, &set.audioAlarmConfig());
    EXPECT_EQ(alarm.categoryType, 255);
    EXPECT_EQ(alarm.version, 1u);
    EXPECT_FALSE(alarm.Use);
    EXPECT_TRUE(alarm.AudioFile.Name.empty());
    const GeneralThirdPartyConfig& third = set.thirdPartyConfig();
    EXPECT_EQ(third.categoryType, 255);
    EXPECT_EQ(third.version, 0u);
    EXPECT_EQ(third.subCategories, nullptr);

    ConfigurationCategory table = tableOf({{12, {2}}, {7, {}}});
    // The table's own settings must travel with its entries, so both are changed from the values a
    // new table has.
    table.DefaultSetup = true;
    table.extraInfo.SupportIPv6 = false;
    set.setCategory(table);
    EXPECT_TRUE(set.categories.DefaultSetup);
    EXPECT_FALSE(set.categories.extraInfo.SupportIPv6);
    EXPECT_EQ(set.recordingConfig().categoryType, 12);
    // The binding goes to the set's copy of the table and not to the local variable, whose list
    // would vanish at the end of the test.
    EXPECT_EQ(set.recordingConfig().subCategories, &set.categories.categories[0].subCategories);
    // The set's own table is bound again without being copied onto itself.
    set.setCategory(set.categories);
    EXPECT_EQ(set.categories.categories.size(), 2u);
}

TEST(ConfigurationSetTest, BoundRecordsFollowTheTableWhenItGrows) {
    ConfigurationSet set;
    set.setCategory(tableOf({{12, {2}}}));
    set.recordingConfig().Schedule.ScheduleOn = true;
    // Entries added afterwards move the table's storage.
    for (uint8_t id = 100; id < 140; ++id) set.categories.add(id);
    const Bytes bytes = binaryOf(set);
    ConfigurationSet back;
    readBinary(bytes, back);
    EXPECT_TRUE(back.recordingConfig().Schedule.ScheduleOn);
    // The entry is still the first one but lies at a new address, and after the write the record
    // must point there.
    EXPECT_EQ(set.recordingConfig().subCategories, &set.categories.categories[0].subCategories);
}

TEST(ConfigurationSetTest, MissingChannelPicturesComeFromTheCamerasWhenTheReadingHostAsks) {
    ConfigurationSet source;
    // The client-independent record is listed without its video settings, so none are stored.
    source.setCategory(tableOf({{14, {8}}, {21, {}}}));
    auto& cameras = source.videoConfig().Camera.CameraInfo;
    // Three cameras are stored but the reading set has two channels, so the result also shows that
    // the channel list keeps its own length. The values 10 to 12 and 20 to 22 tell the cameras
    // apart.
    cameras.resize(3);
    for (uint8_t i = 0; i < 3; ++i) {
        cameras[i].DayVideoMode = static_cast<uint8_t>(10 + i);
        cameras[i].NightGammaCompensation = static_cast<uint8_t>(20 + i);
    }
    const Bytes bytes = binaryOf(source);
    ConfigurationSet withChannels;
    // The reference setup counts by its table alone: category 21 must list sub-category 1. The
    // other reference lists 2 instead and must not start the transfer.
    withChannels.categories.add(21, {1});
    ConfigurationSet withoutChannels;
    withoutChannels.categories.add(21, {2});
    struct Case {
        const char* what;
        const ConfigurationSet* reference;
        bool withContext;
        bool migrated;
    };
    const Case cases[] = {
        {"no reading context", nullptr, false, false},
        {"a context without a reference setup", nullptr, true, false},
        {"a reference setup without channel settings", &withoutChannels, true, false},
        {"a reference setup with channel settings", &withChannels, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupReadingContext context;
        context.markMissingAsUnset = 1;
        context.referenceSet = c.reference;
        ConfigurationSet back;
        // The archive holds no channel settings, so the list has to be sized before the read.
        back.clientIndependentConfig().Video.ChannelConfigs.resize(2);
        // The context is handed over as a shared pointer to a local object. It is cleared straight
        // after the read, since the object ends with this pass of the loop and later reads must
        // not see it.
        setup::setReadingContext(c.withContext ? &context : nullptr);
        readBinary(bytes, back);
        setup::setReadingContext(nullptr);
        const auto& channels = back.clientIndependentConfig().Video.ChannelConfigs;
        ASSERT_EQ(channels.size(), 2u);
        for (uint8_t i = 0; i < 2; ++i) {
            // After a transfer, channel 1 has the values of camera 1, 11 and 21; in the other
            // three cases both channels keep 1 and 0.
            EXPECT_EQ(channels[i].DayVideoMode, c.migrated ? 10 + i : 1);
            EXPECT_EQ(channels[i].NightGammaCompensation, c.migrated ? 20 + i : 0);
        }
    }
}

TEST(ConfigurationSetTest, EveryCategoryComesBackFromBothArchiveKinds) {
    auto set = settledSet();
    set->DefaultSetup = true;
    // Six bytes make the difference between the forms visible: the binary archive returns all of
    // them, the XML one returns none.
    set->capabilityScript.writeBytes("script", 6);
    for (const bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        ConfigurationSet back(recorderInfo().get());
        if (xml) readXml(xmlOf(*set), back);
        else readBinary(binaryOf(*set), back);
        expectSameRecords(*set, back, set->categories);
        EXPECT_TRUE(back.DefaultSetup);
        EXPECT_EQ(back.Product, 1000u);
        EXPECT_EQ(back.SwVersion, Q7String(u"2.4.1"));
        EXPECT_EQ(back.capabilityScript.length(), xml ? 0u : 6u);
        EXPECT_EQ(back.categories.categories.size(), set->categories.categories.size());
        // Writing the set that was read must reproduce the source exactly, which also covers items
        // that the record comparison might pass over. Each form is compared with itself because
        // they do not hold the same items.
        if (xml) {
            EXPECT_EQ(xmlOf(back), xmlOf(*set));
        } else {
            EXPECT_EQ(binaryOf(back), binaryOf(*set));
        }
    }
}

TEST(ConfigurationSetTest, DamagedArchivesFailOnlyWithTheArchiveFailure) {
    auto set = filledSet();
    // Each damaged copy is read into a new, empty set. With 25 and 40 as limits, a form of 1000
    // bytes is cut at every 41st byte, which makes 25 shortened copies, and 40 more get one to
    // three random changes.
    expectDamageSurvived(binaryOf(*set), [] { return std::make_unique<ConfigurationSet>(); }, 25, 40);
}

}  // namespace
}  // namespace Morv::testing
