// How the set's records come into being, are copied and go: a record made where memory held
// anything stores what one made in cleared memory stores, copies are deep except for the
// shared product information of an analytics channel, and either base destroys a record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ConfigurationSetTestSupport.h"

namespace Morv::testing {
namespace {

// Every sub-category number a record may know.
const ConfigurationCategory::SubCategoryList& everySubCategory() {
    // The list is a function-local static because a record keeps only a pointer to it, so it has
    // to stay alive for as long as any record is written through it.
    static const ConfigurationCategory::SubCategoryList list = [] {
        ConfigurationCategory::SubCategoryList all;
        for (uint8_t id = 1; id <= 30; ++id) all.push_back(std::make_shared<ConfigurationCategory::Category>(id));
        return all;
    }();
    return list;
}

// Holds what is left of a record once it is destroyed. Comparing two of these needs neither record
// alive, so each can be made and freed in turn.
struct Made {
    Bytes binary;
    std::string xml;
    uint8_t categoryType;
    uint32_t version;
};

// The record as the set makes it (value-initialised) in memory that held the byte pattern.
template <typename T>
Made makeIn(uint8_t pattern) {
    void* memory = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
    // The pattern has to be laid down before the record is constructed over it. A member that
    // construction leaves alone then still reads 0xA5 in each of its bytes.
    std::memset(memory, pattern, sizeof(T));
    // The empty parentheses matter: for a class whose default constructor is not user-provided
    // they zero the whole object before constructing it. Without them, members lacking an
    // initialiser would keep the pattern.
    T* record = new (memory) T();
    const BaseConfig& base = *record;
    Made made{{}, {}, base.categoryType, base.version};
    // The list has to be bound before the record is written. A record such as RecordingConfig
    // stores nothing without one, and two empty results would compare equal whatever its members
    // held.
    static_cast<BaseConfig&>(*record).subCategories = &everySubCategory();
    made.binary = binaryOf(*record);
    made.xml = xmlOf(*record);
    // A record made by placement new has to be destroyed by hand. Its memory then goes back with
    // the same alignment it was requested with.
    record->~T();
    ::operator delete(memory, std::align_val_t(alignof(T)));
    return made;
}

// The function pointer hides the record type, so one loop can run every instance of makeIn.
struct RecordClass {
    const char* name;
    Made (*make)(uint8_t);
    uint32_t version;
};

// The last column is the version a new record must report. It differs between classes, for example
// 17 for NetworkConfig and 0 for GeneralThirdPartyConfig.
const RecordClass recordClasses[] = {
    {"SystemConfig", &makeIn<SystemConfig>, 1},
    {"CameraConfig", &makeIn<CameraConfig>, 1},
    {"NetworkConfig", &makeIn<NetworkConfig>, 17},
    {"UserConfig", &makeIn<UserConfig>, 1},
    {"AudioConfig", &makeIn<AudioConfig>, 2},
    {"AlarmOutConfig", &makeIn<AlarmOutConfig>, 1},
    {"RemoteControlConfig", &makeIn<RemoteControlConfig>, 1},
    {"RecordingConfig", &makeIn<RecordingConfig>, 1},
    {"EventConfig", &makeIn<EventConfig>, 2},
    {"VideoConfig", &makeIn<VideoConfig>, 3},
    {"OnvifConfig", &makeIn<OnvifConfig>, 1},
    {"AudioAlarmConfig", &makeIn<AudioAlarmConfig>, 1},
    {"OnvifSetup", &makeIn<OnvifSetup>, 1},
    {"GeneralThirdPartyConfig", &makeIn<GeneralThirdPartyConfig>, 0},
    {"VAConfig", &makeIn<VAConfig>, 1},
    {"ExternalDeviceConfig", &makeIn<ExternalDeviceConfig>, 1},
    {"ClientIndependentConfig", &makeIn<ClientIndependentConfig>, 1},
    {"DisplayConfig", &makeIn<DisplayConfig>, 1},
    {"AnprConfig", &makeIn<AnprConfig>, 1},
};

// Each class is made twice, over 0x00 and over 0xA5. A stored 32-bit member that nothing
// initialises would be 0 in the first and 0xA5A5A5A5 in the second, so the stored forms would
// differ.
TEST(RecordConstructionTest, ARecordMadeInUsedMemoryStoresWhatOneMadeInClearedMemoryStores) {
    for (const RecordClass& c : recordClasses) {
        SCOPED_TRACE(c.name);
        const Made cleared = c.make(0x00);
        const Made used = c.make(0xA5);
        EXPECT_EQ(used.binary, cleared.binary);
        EXPECT_EQ(used.xml, cleared.xml);
        EXPECT_EQ(used.categoryType, 255);
        EXPECT_EQ(used.version, c.version);
    }
}

// createRecord also leaves the sub-category list null, so the caller has to bind one before the
// record stores any section.
TEST(RecordConstructionTest, ANewRecordingRecord) {
    const auto recording = setup::createRecord<RecordingConfig>();
    EXPECT_EQ(recording->version, 1u);
    EXPECT_EQ(recording->subCategories, nullptr);
    EXPECT_FALSE(recording->Schedule.ScheduleOn);
    EXPECT_EQ(recording->Schedule.Mode, 0);
    EXPECT_TRUE(recording->Schedule.AdvancedScheduleItem.empty());
    EXPECT_TRUE(recording->Schedule.SimpleScheduleItem.empty());
    EXPECT_TRUE(recording->PreEvent.PreEventItem.empty());
}

// Fills the source, changes only the copy, then looks at the source again. A list shared between
// the two would carry the change back.
TEST(RecordConstructionTest, CopiesAreDeep) {
    RecordingConfig source;
    source.Schedule.AdvancedScheduleItem.resize(1);
    auto& item = source.Schedule.AdvancedScheduleItem[0];
    // These pointers reach into the first schedule item, so AdvancedScheduleItem must not be
    // resized while they are in use.
    std::vector<RecordingConfigSchedule::Setting>* lists[] = {&item.TimelapseRecord,     &item.AlarmInEventRecord,
                                                             &item.MotionEventRecord,   &item.VidieoLossEventRecord,
                                                             &item.VideoBlindEventRecord, &item.TextInEventRecord};
    for (auto* list : lists) list->resize(2);
    source.Schedule.SimpleScheduleItem.resize(1);
    source.Schedule.SimpleScheduleItem[0].ChannelSet.insert(3);
    RecordingConfig copy = source;
    auto& copied = copy.Schedule.AdvancedScheduleItem[0];
    std::vector<RecordingConfigSchedule::Setting>* copiedLists[] = {
        &copied.TimelapseRecord,      &copied.AlarmInEventRecord,    &copied.MotionEventRecord,
        &copied.VidieoLossEventRecord, &copied.VideoBlindEventRecord, &copied.TextInEventRecord};
    // Index 1 exists because each source list was given two elements before the copy was made.
    for (auto* list : copiedLists) (*list)[1].Profile = 9;
    copy.Schedule.SimpleScheduleItem[0].ChannelSet.insert(5);
    for (auto* list : lists) {
        ASSERT_EQ(list->size(), 2u);
        EXPECT_EQ((*list)[1].Profile, 0u);
    }
    // The source still holds channel 3 alone, a mask of 8. Had the copy shared its set, channel 5
    // would have made it 40.
    EXPECT_EQ(source.Schedule.SimpleScheduleItem[0].channelMask(), 1u << 3);

    UserConfigGroup group;
    group.Authority = {1, 2};
    group.AuthoritiesI32 = {4};
    UserConfigGroup groupCopy = group;
    groupCopy.Authority.insert(9);
    groupCopy.AuthoritiesI32.clear();
    EXPECT_EQ(group.Authority, (std::set<uint8_t>{1, 2}));
    EXPECT_EQ(group.AuthoritiesI32, (std::set<int32_t>{4}));
}

// The product information is held by a counted pointer, so a copy raises the count to 2 and the
// information lives until its last holder goes.
TEST(RecordConstructionTest, AnAnalyticsChannelsCopiesShareItsProductInformation) {
    auto source = std::make_unique<VAConfigGeneralItem>();
    source->ProductInfo = recorderInfo();
    source->NonTrackingArea.resize(1);
    const VAConfigGeneralItem copy = *source;
    EXPECT_EQ(copy.ProductInfo, source->ProductInfo);
    EXPECT_EQ(copy.ProductInfo.use_count(), 2);
    // Destroying the source first proves that the copy keeps the information alive by itself; the
    // count falls from 2 to 1.
    source.reset();
    ASSERT_TRUE(copy.ProductInfo);
    EXPECT_EQ(copy.ProductInfo.use_count(), 1);
    EXPECT_EQ(copy.ProductInfo->name, Q7String(u"Recorder"));
    EXPECT_EQ(copy.NonTrackingArea.size(), 1u);
}

TEST(RecordConstructionTest, EitherBaseDestroysARecord) {
    // Filled lists make a destruction through the wrong size or without the members' own
    // destructors show as a fault or a leak.
    ConfigurationSet set;
    // The set is filled before the records are copied out of it, so the copies own heap memory
    // that their destruction has to release.
    fillSet(set);
    std::unique_ptr<BaseConfig> recording = std::make_unique<RecordingConfig>(set.recordingConfig());
    std::unique_ptr<Q7Object> user = std::make_unique<UserConfig>(set.userConfig());
    std::unique_ptr<BaseConfig> video = std::make_unique<VideoConfig>(set.videoConfig());
    std::unique_ptr<Q7Object> external = std::make_unique<ExternalDeviceConfig>();
    std::unique_ptr<BaseConfig> third = std::make_unique<GeneralThirdPartyConfig>(set.thirdPartyConfig());
    std::unique_ptr<Q7Object> thirdObject = std::make_unique<GeneralThirdPartyConfig>(set.thirdPartyConfig());
    // The records are destroyed at the end of the test, each through the base type its pointer
    // names.
    EXPECT_EQ(recording->version, 1u);
    EXPECT_EQ(third->version, 0u);
}

}  // namespace
}  // namespace Morv::testing
