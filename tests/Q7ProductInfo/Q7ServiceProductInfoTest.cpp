// The suite's services as products: the identity and values of every service class, the
// stored forms of the four record layouts, the rules after loading, the shared constants, and
// the Dolmir and Vesnar edition classes with their copies.
#include <gtest/gtest.h>

#include <thread>
#include <typeinfo>

#include "CapsTestSupport.h"
#include "CategoryTestSupport.h"
#include "Q7ProductInfo/Q7ServiceEditions.h"

namespace Morv {
namespace {

using namespace testing;
using Service = Q7ProductInfo_Zelbo_Service;

// Names the four record layouts as plain values, so a test table can state which layout base a
// service class is expected to have.
enum class Layout { Administration, Monitoring, ClientSupport, Recording };

// The overloads turn a base class into a Layout value at compile time. A service converts to the
// reference of the layout it derives from; one with no layout base, or with two, would not compile
// here.
Layout layoutOf(const Q7ZelboAdministrationLayout&) { return Layout::Administration; }
Layout layoutOf(const Q7ZelboMonitoringLayout&) { return Layout::Monitoring; }
Layout layoutOf(const Q7ZelboClientSupportLayout&) { return Layout::ClientSupport; }
Layout layoutOf(const Q7ZelboRecordingLayout&) { return Layout::Recording; }

// The items after the remote-accessable ones, as the layout tables of the services give them.
std::vector<CapsItem> layoutItems(const Q7ZelboAdministrationLayout& s) {
    // The item is built from the address of a record inside s, so s has to stay alive as long as
    // the list is in use. The same holds for the other overloads.
    return {{0, 80, u"remoteAdminCaps", &s.remoteAdminCaps}};
}
std::vector<CapsItem> layoutItems(const Q7ZelboMonitoringLayout& s) { return {{0, 80, u"eventCaps", &s.eventCaps}}; }
std::vector<CapsItem> layoutItems(const Q7ZelboClientSupportLayout& s) {
    return {{0, 80, u"clientSupportCaps", &s.clientSupportCaps}};
}
// The recording layout stores five records under keys 80 to 84. A key has a meaning only within
// its layout: eventCaps is item 80 in the monitoring layout but 82 here, and clientSupportCaps
// moves from 80 to 84.
std::vector<CapsItem> layoutItems(const Q7ZelboRecordingLayout& s) {
    return {{0, 80, u"remoteSearchCaps", &s.remoteSearchCaps},
            {0, 81, u"remoteClipCopyCaps", &s.remoteClipCopyCaps},
            {0, 82, u"eventCaps", &s.eventCaps},
            {0, 83, u"remoteArchiveCaps", &s.remoteArchiveCaps},
            {0, 84, u"clientSupportCaps", &s.clientSupportCaps}};
}

// Joins the items of the remote-accessable part with those of the layout, in that order. T stays
// the concrete service class, and overload resolution finds the layoutItems that fits its base.
template <typename T>
std::vector<CapsItem> serviceItems(const T& s) {
    auto items = remoteItems(s);
    const auto own = layoutItems(s);
    items.insert(items.end(), own.begin(), own.end());
    return items;
}

// Values that no constructor sets, so a copy that drops a record shows.
void touch(Q7ZelboAdministrationLayout& s) {
    // A fresh administration service has upgradeType 0 and its numbered editions have 2, so 9 can
    // only come from here.
    s.remoteAdminCaps.upgradeType = 9;
    s.remoteAdminCaps.dulvSetupTypeDefault = 4;
}
// 42 is not among the 78 codes of a fresh monitoring service, so the insert really changes the
// set.
void touch(Q7ZelboMonitoringLayout& s) { s.eventCaps.events.insert(42); }
void touch(Q7ZelboClientSupportLayout& s) {
    s.clientSupportCaps.sfoSupportVersion = 3;
    s.clientSupportCaps.vaMetadataObjectPackVersion = 0;
}
// Changes each of the five records, so that losing any single one of them in a copy is noticed.
// MissingRecordItems also relies on these values, such as archive version 7.
void touch(Q7ZelboRecordingLayout& s) {
    s.remoteSearchCaps.events.insert(42);
    s.remoteClipCopyCaps.supportHashLog = 1;
    s.eventCaps.userDefinedEvents.insert(7);
    s.remoteArchiveCaps.version = 7;
    s.clientSupportCaps.sfoSupportVersion = 3;
    s.clientSupportCaps.vaMetadataObjectPackVersion = 0;
}

// The class clones and copies into itself with every record; its stored forms are the
// remote-accessable items and the layout's items, and read back unchanged.
template <typename T>
void expectCopiesAndForms(const T& original) {
    // Works on a copy because the original is still needed: as the counterexample for the clone
    // and as the starting object for the stored forms.
    T touched = original;
    touch(touched);
    // touch() changes only the layout's records, so the remote-accessable part gets a change of
    // its own.
    touched.remoteAccessableCaps.supportPush = 2;
    // clone() returns a raw pointer that the caller owns; the unique_ptr frees it, also when the
    // ASSERT below leaves the function early.
    std::unique_ptr<Q7Object> clone(touched.clone());
    // This has to be an ASSERT: the static_cast below is valid only if the clone really is a T,
    // and not an object sliced to one of its bases.
    ASSERT_EQ(typeid(*clone), typeid(T));
    const T& cloned = static_cast<const T&>(*clone);
    EXPECT_TRUE(sameProduct<T>(cloned, touched));
    EXPECT_EQ(cloned.remoteAccessableCaps.supportPush, 2);
    // The counter-check: if sameProduct overlooked the touched records, the comparisons around it
    // would pass without proving anything.
    EXPECT_FALSE(sameProduct<T>(cloned, original));
    // The copy constructor is checked apart from clone(), as a class could get one right and the
    // other wrong.
    const T copy(touched);
    EXPECT_TRUE(sameProduct<T>(copy, touched));

    // An administration record stored without address configuration reads back with both kinds.
    const auto loadedOf = [](T info) {
        // The branch has to be decided at compile time, since remoteAdminCaps exists only in the
        // administration layout and the access would not compile for other services. The parameter
        // is taken by value, so the caller's object keeps its set: an empty one gives {0, 1} in
        // the result, while {0, 1} passes through unchanged.
        if constexpr (std::is_base_of_v<Q7ZelboAdministrationLayout, T>)
            if (info.remoteAdminCaps.addressConfigurationTypes.empty())
                info.remoteAdminCaps.addressConfigurationTypes = {0, 1};
        return info;
    };
    // Both calls below get objects with the untouched original's values from make, so a touched
    // value in a result has to come from the stored form.
    const auto make = [&] { return original; };
    const T loaded = loadedOf(original);
    // The last argument is the state expected after loading. It differs from what was stored only
    // for an administration record with an empty address set.
    expectProductForms<T>(original, serviceItems(original), make, sameProduct<T>, &loaded);
    const T touchedLoaded = loadedOf(touched);
    expectProductForms<T>(touched, serviceItems(touched), make, sameProduct<T>, &touchedLoaded);
}

// One row of the service table: the code that must end the model line, and the layout the class
// must derive from.
struct ServiceCase {
    uint32_t code;
    Layout layout;
};

// Checks what the service classes have in common: the identity built from the code, the
// remote-accessable defaults and the copies. Values that differ between services have tests of
// their own further down.
template <typename T>
void expectServiceClass(const ServiceCase& c) {
    // The same lines run for many classes, so the code is added to each failure message to tell
    // which class failed.
    SCOPED_TRACE(c.code);
    const T s(7, u"Svc");
    EXPECT_EQ(T::serviceCode, c.code);
    EXPECT_EQ(layoutOf(s), c.layout);
    EXPECT_EQ(s.type, 10000u);
    EXPECT_EQ(s.vendor, 1u);
    // A model line runs from the general to the specific: the root 30000 shared by the services,
    // then the code of the class. Editions append further codes behind these.
    EXPECT_EQ(s.modelLine, (std::vector<uint32_t>{30000, c.code}));
    EXPECT_EQ(s.oem, 7u);
    EXPECT_EQ(s.name, Q7String(u"Svc"));
    const auto& r = s.remoteAccessableCaps;
    // These flags come from the service constructors and not from the base: TheBareBase finds
    // supportAdmin false and character set 0 on an object made without a service code.
    EXPECT_TRUE(r.encryptPassword && r.supportAdmin && r.supportNamvo);
    EXPECT_EQ(r.saveEncryptionType, 1);
    // One flag that is set makes the whole expression true, so a failure says that some feature is
    // on but not which one.
    EXPECT_FALSE(r.supportSSL || r.supportRtp || r.supportRtsp || r.supportWatch || r.supportSearch ||
                 r.supportAudio || r.supportRecord || r.supportPelvane || r.supportDdns || r.supportOnvif ||
                 r.supportVnc);
    EXPECT_EQ(s.characterSetCaps.characterSet, 1);
    expectCopiesAndForms(s);
}

// Each call instantiates the full check for one class. A new service class needs a line here,
// since nothing enumerates the classes.
TEST(ServiceProductInfoTest, EveryServiceClass) {
    using L = Layout;
    expectServiceClass<Q7ProductInfo_Zelbo_FederationService>({30001, L::Administration});
    expectServiceClass<Q7ProductInfo_Zelbo_FederationFailoverService>({30002, L::Administration});
    expectServiceClass<Q7ProductInfo_Zelbo_AdminService>({30011, L::Administration});
    expectServiceClass<Q7ProductInfo_Zelbo_AdminFailoverService>({30012, L::Administration});
    expectServiceClass<Q7ProductInfo_Zelbo_RecordingService>({30021, L::Recording});
    expectServiceClass<Q7ProductInfo_Zelbo_RecordingFailoverService>({30022, L::Recording});
    expectServiceClass<Q7ProductInfo_Zelbo_RecordingRedundantService>({30023, L::Recording});
    expectServiceClass<Q7ProductInfo_Zelbo_RecordingServiceBasic>({30024, L::Recording});
    expectServiceClass<Q7ProductInfo_Zelbo_MonitoringService>({30031, L::Monitoring});
    expectServiceClass<Q7ProductInfo_Zelbo_MonitoringFailoverService>({30032, L::Monitoring});
    // Despite its code next to the two monitoring services, this class has the client-support
    // layout and so holds no event record.
    expectServiceClass<Q7ProductInfo_Zelbo_MonitoringFederationService>({30033, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_StreamingService>({30041, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_StreamingFailoverService>({30042, L::ClientSupport});
    // Backup and media services share the recording layout, which is why RecordingServiceValues
    // has rows for them as well.
    expectServiceClass<Q7ProductInfo_Zelbo_BackupService>({30051, L::Recording});
    expectServiceClass<Q7ProductInfo_Zelbo_VideoWallService>({30061, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_VideoWallFailoverService>({30062, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_AnalyticsService>({30071, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_WebService>({30081, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_MobileCameraService>({30092, L::ClientSupport});
    expectServiceClass<Q7ProductInfo_Zelbo_MediaService>({30101, L::Recording});
    expectServiceClass<Q7ProductInfo_Zelbo_PersonMatchService>({30102, L::ClientSupport});
}

TEST(ServiceProductInfoTest, AdministrationServiceFreshAndItsItems) {
    const Q7ProductInfo_Zelbo_AdminService s(0, Q7String());
    EXPECT_EQ(s.modelLine, (std::vector<uint32_t>{30000, 30011}));
    EXPECT_EQ(s.remoteAdminCaps.dulvSetupType, 1);
    EXPECT_EQ(s.remoteAdminCaps.dulvSetupTypeDefault, 1);
    EXPECT_EQ(s.remoteAdminCaps.addressConfigurationTypes, (std::set<uint8_t>{0, 1}));
    EXPECT_EQ(s.remoteAdminCaps.upgradeType, 0);
    EXPECT_FALSE(s.remoteAdminCaps.partialSetup);
    // The keys in the product's group after the identity: 40 to 45 and 80.
    readArchive(archiveBytes([&](Q7Archive& a) { s.archive(a); }), [&](Q7Archive& a) {
        // The counter is an int so that a failure prints the key as a number; a uint8_t would be
        // streamed as a character. The loop starts behind the identity keys and makes no statement
        // about key 128.
        for (int key = 22; key < 255; ++key) {
            if (key == 128) continue;
            // Absent keys are checked as strictly as present ones: 45 and 80 must be found, while
            // 46 and 81 must not. An item added to the stored form therefore fails here until the
            // range is extended.
            const bool expected = (key >= 40 && key <= 45) || key == 80;
            EXPECT_EQ(a.itemInfo(static_cast<uint8_t>(key)), expected) << key;
        }
    });
    // Inside item 80: the setup type (15) 1 and both address kinds (28).
    readArchive(archiveBytes([&](Q7Archive& a) { s.archive(a); }), [&](Q7Archive& a) {
        // Keys are looked up in the current group, so 15 and 28 refer to the inside of item 80
        // until pathOut() leaves it again.
        a.pathInto(80);
        uint8_t setupType = 0;
        EXPECT_TRUE(a.read<uint8_t>(15, setupType));
        EXPECT_EQ(setupType, 1);
        std::array<uint8_t, 2> kinds{};
        EXPECT_EQ(a.readArrayCount(28), 2u);
        a.readArray<uint8_t>(28, kinds.data(), 0, 2);
        // The order is fixed although the source is a set: std::set iterates in ascending order,
        // so 0 is stored before 1.
        EXPECT_EQ(kinds, (std::array<uint8_t, 2>{0, 1}));
        a.pathOut();
    });
    // A stored record without item 15 takes the service's default of 1.
    Q7ProductInfo_Zelbo_AdminService back(0, Q7String());
    // Starts from a value other than the expected 1, so that the result cannot be a leftover of
    // the constructor.
    back.remoteAdminCaps.dulvSetupType = 5;
    // The archive made by hand holds nothing but an empty item 80. It has no identity items, so
    // only the capability part is read, through unarchiveCaps and not unarchive.
    readArchive(handArchiveOf({object(80, "remoteAdminCaps", {})}), [&](Q7Archive& a) { back.unarchiveCaps(a); });
    EXPECT_EQ(back.remoteAdminCaps.dulvSetupType, 1);
}

TEST(ServiceProductInfoTest, AddressConfigurationAfterLoading) {
    // A set as it is stored, and the set a product must have once it has read it back.
    struct Case {
        std::set<uint8_t> stored;
        std::set<uint8_t> expected;
    };
    // Only the empty set is replaced by both kinds. A set with a single kind is kept as it is: {0}
    // does not grow to {0, 1}, and {2} stays {2}.
    for (const auto& c : std::vector<Case>{{{}, {0, 1}}, {{2}, {2}}, {{0}, {0}}}) {
        Q7ProductInfo_Zelbo_FederationService stored(0, u"F");
        stored.remoteAdminCaps.addressConfigurationTypes = c.stored;
        Q7ProductInfo_Zelbo_FederationService fromArchive(0, u"");
        // The target starts with a kind that no case stores. If loading merged into the set
        // instead of replacing it, {2} would come back as {2, 4}.
        fromArchive.remoteAdminCaps.addressConfigurationTypes = {4};
        readArchive(archiveBytes([&](Q7Archive& a) { stored.archive(a); }), [&](Q7Archive& a) { fromArchive.unarchive(a); });
        EXPECT_EQ(fromArchive.remoteAdminCaps.addressConfigurationTypes, c.expected);
        Q7ProductInfo_Zelbo_FederationService fromStream(0, u"");
        // The stream is a second stored form with its own reading code, so the rule for empty sets
        // has to hold there separately.
        readExactStream(streamBytes(stored), fromStream);
        EXPECT_EQ(fromStream.remoteAdminCaps.addressConfigurationTypes, c.expected);
    }
}

TEST(ServiceProductInfoTest, MissingRecordItems) {
    // Only the remote-accessable items are stored.
    const Q7ProductInfo_RemoteAccessable plain(10000, 1, 30000, 0, u"");
    const Bytes bare = archiveBytes([&](Q7Archive& a) { plain.archive(a); });

    // Client support: the packed-metadata version falls to 0, the other value stays.
    Q7ProductInfo_Zelbo_StreamingService streaming(0, u"");
    // A value other than the usual 0 or 2, to show that the missing item leaves this field alone
    // while the field beside it is reset.
    streaming.clientSupportCaps.sfoSupportVersion = 5;
    readArchive(bare, [&](Q7Archive& a) { streaming.unarchive(a); });
    EXPECT_EQ(streaming.clientSupportCaps.vaMetadataObjectPackVersion, 0);
    EXPECT_EQ(streaming.clientSupportCaps.sfoSupportVersion, 5);

    // The other layouts keep their records as they were.
    Q7ProductInfo_Zelbo_RecordingService recording(0, u"");
    // Touched first, so that a reset to the constructor's values would show as well as a reset to
    // empty records.
    touch(recording);
    // The reference has to be copied before reading, since unarchive changes the object in place.
    const Q7ProductInfo_Zelbo_RecordingService before = recording;
    readArchive(bare, [&](Q7Archive& a) { recording.unarchive(a); });
    EXPECT_TRUE(sameCaps(recording.remoteSearchCaps, before.remoteSearchCaps));
    EXPECT_TRUE(recording.eventCaps == before.eventCaps);
    EXPECT_EQ(recording.remoteArchiveCaps.version, 7);
    EXPECT_EQ(recording.clientSupportCaps.vaMetadataObjectPackVersion, 0);
    Q7ProductInfo_Zelbo_MonitoringService monitoring(0, u"");
    readArchive(bare, [&](Q7Archive& a) { monitoring.unarchive(a); });
    // 78 is the size of the full event set from the constructor, the one MonitoringEvents lists
    // code by code.
    EXPECT_EQ(monitoring.eventCaps.events.size(), 78u);
    Q7ProductInfo_Zelbo_AdminService admin(0, u"");
    admin.remoteAdminCaps.upgradeType = 3;
    readArchive(bare, [&](Q7Archive& a) { admin.unarchive(a); });
    EXPECT_EQ(admin.remoteAdminCaps.upgradeType, 3);
}

TEST(ServiceProductInfoTest, MonitoringEvents) {
    // The list is compared with the failover service here and with a clone of the plain monitoring
    // service below, so both classes are held to the same events.
    const Q7ProductInfo_Zelbo_MonitoringFailoverService s(0, u"");
    const std::set<int32_t> expected{
        1,          2,          3,          4,          100,        101,        102,        103,        104,
        105,        120,        121,        200,        201,        202,        203,        204,        205,
        206,        300,        301,        303,        304,        400,        401,        600,        601,
        700,        701,        100000,     100001,     100002,     100003,     200000,     200001,     200002,
        200003,     200004,     200005,     200006,     200007,     200008,     300000,     300001,     300002,
        300003,     300004,     300005,     300006,     300007,     300008,     300009,     300010,     300011,
        300012,     300013,     300014,     400000,     400001,     1000000,    1000001,    1000010,    1000011,
        1100000000, 1100000001, 1100000002, 1100000003, 1100000004, 1100000100, 1100000101, 1100000200, 1100000201,
        1200000000, 1200000001, 1210000000, 1210000001, 1210000002, 1210000003};
    // Guards the list above: a code typed twice would vanish silently in the set, and the size
    // would drop below 78.
    EXPECT_EQ(expected.size(), 78u);
    EXPECT_EQ(s.eventCaps.events, expected);
    EXPECT_EQ(s.eventCaps.networkEventSupportType, (std::set<uint8_t>{3}));
    // The temporary service is gone at the end of this statement, so the clone must own its event
    // set to pass the comparison that follows.
    std::unique_ptr<Q7Object> clone(Q7ProductInfo_Zelbo_MonitoringService(0, u"").clone());
    EXPECT_EQ(static_cast<const Q7ProductInfo_Zelbo_MonitoringService&>(*clone).eventCaps.events, expected);
}

// ---- Recording services ----

struct RecordingCase {
    // One row of the table below. Rows are filled by position, so the order of these members and
    // the order of the columns have to change together.
    const char* what;
    // Builds the service for a given OEM. Returning the layout base lets six different classes
    // share one table, and taking the OEM lets each row be built twice, for 0 and for 10001.
    std::function<std::unique_ptr<Q7ZelboRecordingLayout>(uint32_t oem)> make;
    // Sizes of the search set and of the event set, first for OEM 0, then for OEM 10001.
    size_t searchEvents, events, searchEventsFor10001, eventsFor10001;
    uint8_t snapshotSearch, multiStream, vaMetadata, anpr, localAudio;
    bool includeTextIn;
    uint32_t includeData;
    int32_t archiveVersion;
    uint8_t sfo;
};

// Wraps the constructor of T in a function of one type; the unique_ptr to T converts to one of the
// layout base on return.
template <typename T>
std::function<std::unique_ptr<Q7ZelboRecordingLayout>(uint32_t)> maker() {
    return [](uint32_t oem) { return std::make_unique<T>(oem, u"R"); };
}

// The table shows where the recording services differ. For OEM 10001 both sets grow by one code,
// as from 16 and 17 to 17 and 18 for the recording service, except for the basic service, which
// stays at 12 and 12. Values checked with a literal instead of a column are the same in all six.
TEST(ServiceProductInfoTest, RecordingServiceValues) {
    // clang-format off
    const std::vector<RecordingCase> cases{
        {"recording", maker<Q7ProductInfo_Zelbo_RecordingService>(),           16, 17, 17, 18, 1, 1, 1, 1, 0, true, 13, 2, 2},
        {"failover", maker<Q7ProductInfo_Zelbo_RecordingFailoverService>(),    16, 17, 17, 18, 1, 1, 1, 0, 0, true, 13, 2, 0},
        {"redundant", maker<Q7ProductInfo_Zelbo_RecordingRedundantService>(),  16, 17, 17, 18, 1, 1, 1, 0, 0, true, 13, 2, 0},
        {"basic", maker<Q7ProductInfo_Zelbo_RecordingServiceBasic>(),          12, 12, 12, 12, 1, 0, 0, 0, 0, false, 12, 2, 0},
        {"backup", maker<Q7ProductInfo_Zelbo_BackupService>(),                 11, 11, 12, 12, 0, 0, 0, 0, 1, true, 5, 0, 0},
        {"media", maker<Q7ProductInfo_Zelbo_MediaService>(),                   11, 11, 12, 12, 0, 0, 0, 0, 0, false, 0, 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = c.make(0);
        const auto& search = s->remoteSearchCaps;
        EXPECT_EQ(search.events.size(), c.searchEvents);
        EXPECT_EQ(s->eventCaps.events.size(), c.events);
        // This code belongs to certain editions for OEM 110; EditionsOfALineTakeTheLinesValues
        // checks when it appears.
        EXPECT_FALSE(search.events.contains(1000000));
        EXPECT_EQ(search.version, 3);
        EXPECT_EQ(search.tickType, 1);
        EXPECT_EQ(search.recInfoType, 2);
        EXPECT_TRUE(search.audioPlay);
        // The empty map has an effect on the stored form, which ARecordingServiceStoresNoLoaderMap
        // checks.
        EXPECT_TRUE(search.serverSideLoaderVersion.empty());
        EXPECT_EQ(search.snapshotSearch, c.snapshotSearch);
        EXPECT_EQ(search.multiStreamSearchVersion, c.multiStream);
        EXPECT_EQ(search.vaMetadataSearchVersion, c.vaMetadata);
        EXPECT_EQ(search.anprSearchVersion, c.anpr);
        EXPECT_EQ(search.localAudioRecordVersion, c.localAudio);
        const auto& clip = s->remoteClipCopyCaps;
        EXPECT_EQ(clip.version, 2);
        EXPECT_TRUE(clip.savePassword && clip.encryptPassword && clip.excludePlayer && clip.existPlayer &&
                    clip.partialClip && clip.assignOffset);
        EXPECT_FALSE(clip.availableChannels);
        EXPECT_EQ(clip.sizeMeasurerVersion, 1);
        EXPECT_EQ(clip.includeTextIn, c.includeTextIn);
        EXPECT_EQ(clip.includeData, c.includeData);
        EXPECT_EQ(s->eventCaps.type, 2);
        EXPECT_EQ(s->remoteArchiveCaps.version, c.archiveVersion);
        EXPECT_EQ(s->clientSupportCaps.sfoSupportVersion, c.sfo);
        EXPECT_EQ(s->clientSupportCaps.vaMetadataObjectPackVersion, 1);
        // Every search event is also an event.
        for (int32_t code : search.events) EXPECT_TRUE(s->eventCaps.events.contains(code)) << code;

        // The OEM is an input of the constructor that selects events, so a second object is
        // needed; the sets of the first one cannot show it.
        const auto oem = c.make(10001);
        EXPECT_EQ(oem->remoteSearchCaps.events.size(), c.searchEventsFor10001);
        EXPECT_EQ(oem->eventCaps.events.size(), c.eventsFor10001);
    }
    const Q7ProductInfo_Zelbo_RecordingService s(0, u"");
    // The counts alone would accept a wrong code, so the 16 search events of the main recording
    // service are spelled out once.
    EXPECT_EQ(s.remoteSearchCaps.events, (std::set<int32_t>{1, 5, 100, 104, 120, 201, 203, 205, 300, 400, 600, 700, 500000,
                                                            1000010, 1000011, 1100000200}));
    // The one event that cannot be searched for: the 17 events hold all 16 search events, and this
    // code is not among those.
    EXPECT_TRUE(s.eventCaps.events.contains(1100000201));
}

TEST(ServiceProductInfoTest, ARecordingServiceStoresNoLoaderMap) {
    const Q7ProductInfo_Zelbo_RecordingService s(0, u"");
    // Item 80 of a recording service is its search record. Keys 19 and 20 must be missing
    // altogether, not present with an empty content.
    readArchive(archiveBytes([&](Q7Archive& a) { s.archive(a); }), [&](Q7Archive& a) {
        a.pathInto(80);
        EXPECT_FALSE(a.itemInfo(19));
        EXPECT_FALSE(a.itemInfo(20));
        a.pathOut();
    });
    // The counter-check: a default search record does store both keys, so their absence above
    // follows from the service's values and not from asking for the wrong keys. This record is
    // archived on its own, without item 80 around it, so no pathInto is needed.
    const Q7ProductInfoCaps::RemoteSearchCaps fresh;
    readArchive(archiveBytes([&](Q7Archive& a) { fresh.archive(a); }), [&](Q7Archive& a) {
        EXPECT_TRUE(a.itemInfo(19));
        EXPECT_TRUE(a.itemInfo(20));
    });
}

// ---- The base, and the shared constants ----

TEST(ServiceProductInfoTest, TheBareBase) {
    // A product without a service code: its model line stops at the root 30000, and the service
    // defaults are not applied.
    const auto bare = Service::bare(3, u"B");
    EXPECT_EQ(bare->type, 10000u);
    EXPECT_EQ(bare->vendor, 1u);
    EXPECT_EQ(bare->modelLine, (std::vector<uint32_t>{30000}));
    EXPECT_EQ(bare->oem, 3u);
    EXPECT_FALSE(bare->remoteAccessableCaps.supportAdmin);
    EXPECT_EQ(bare->characterSetCaps.characterSet, 0);
    std::unique_ptr<Q7Object> clone(bare->clone());
    EXPECT_EQ(typeid(*clone), typeid(Service));
    EXPECT_TRUE(sameProduct<Service>(static_cast<const Service&>(*clone), *bare));
    // There are no layout items to add here, and no separate loaded state: what is read back must
    // equal what was stored.
    expectProductForms<Service>(*bare, remoteItems(*bare), [&] { return *bare; }, sameProduct<Service>);

    // The base of every service with its code clones into the base class.
    const Service base(30011, 0, u"");
    // The qualified name switches off virtual dispatch, so the base's own clone() runs on the
    // admin service. The result is a plain Service that keeps the model line {30000, 30011} but
    // has no administration record.
    clone.reset(Q7ProductInfo_Zelbo_AdminService(0, u"").Service::clone());
    EXPECT_EQ(typeid(*clone), typeid(Service));
    EXPECT_TRUE(sameProduct<Service>(static_cast<const Service&>(*clone), base));
}

TEST(ServiceProductInfoTest, SharedServiceProductsExistOnceForAllThreads) {
    // The slots exist before any thread starts and each thread writes only its own, so no lock is
    // needed. Growing the vector while the threads run would break this.
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            // Odd slots ask for one product and even slots for the other, so four threads compete
            // for each. The casts give both branches of the conditional one common type.
            seen[i] = i % 2 ? static_cast<const void*>(&sharedAdminServiceInfo())
                            : static_cast<const void*>(&sharedFederationFailoverServiceInfo());
        });
    // All threads must be joined before seen is read; the join is what makes their writes visible
    // to this thread.
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 ? static_cast<const void*>(&sharedAdminServiceInfo())
                                 : static_cast<const void*>(&sharedFederationFailoverServiceInfo()));

    struct Case {
        // Points to the shared product and does not own it, so the table must never delete it.
        const Q7ZelboAdministrationLayout* info;
        uint32_t code;
    };
    for (const auto& c : std::vector<Case>{{&sharedAdminServiceInfo(), 30011},
                                           {&sharedAdminFailoverServiceInfo(), 30012},
                                           {&sharedFederationServiceInfo(), 30001},
                                           {&sharedFederationFailoverServiceInfo(), 30002}}) {
        EXPECT_EQ(c.info->modelLine, (std::vector<uint32_t>{30000, c.code}));
        EXPECT_EQ(c.info->oem, 0u);
        EXPECT_TRUE(c.info->name.isEmpty());
        EXPECT_EQ(c.info->remoteAdminCaps.addressConfigurationTypes, (std::set<uint8_t>{0, 1}));
    }
    // The table sees the products only through their layout base. typeid on a reference to a
    // polymorphic object gives the dynamic type, which tells the failover class from one that
    // merely carries the same code.
    EXPECT_EQ(typeid(sharedAdminFailoverServiceInfo()), typeid(Q7ProductInfo_Zelbo_AdminFailoverService));
}

// ---- Editions ----

TEST(ServiceEditionTest, EditionConstructorsKeepTheRecordDefaults) {
    // The constructor with three arguments takes an edition code first and appends it to the model
    // line. It sets the identity and the remote-accessable flags, but leaves the layout's records
    // at their defaults, unlike the constructor with OEM and name.
    const Q7ProductInfo_Zelbo_RecordingService s(32021, 0, u"E");
    EXPECT_EQ(s.modelLine, (std::vector<uint32_t>{30000, 30021, 32021}));
    EXPECT_EQ(s.type, 10000u);
    EXPECT_EQ(s.vendor, 1u);
    EXPECT_TRUE(s.remoteAccessableCaps.supportAdmin);
    EXPECT_TRUE(sameCaps(s.remoteSearchCaps, Q7ProductInfoCaps::RemoteSearchCaps()));
    EXPECT_TRUE(s.eventCaps.events.empty());
    EXPECT_TRUE(sameCaps(s.remoteClipCopyCaps, Q7ProductInfoCaps::RemoteClipCopyCaps()));
    EXPECT_EQ(s.remoteArchiveCaps.version, 0);
    EXPECT_EQ(s.clientSupportCaps.sfoSupportVersion, 0);

    const Q7ProductInfo_Zelbo_AdminService admin(31011, 0, u"");
    EXPECT_EQ(admin.modelLine, (std::vector<uint32_t>{30000, 30011, 31011}));
    EXPECT_TRUE(admin.remoteAdminCaps.addressConfigurationTypes.empty());
    // 5 is the default of the record itself; the service constructor without an edition code sets
    // 1.
    EXPECT_EQ(admin.remoteAdminCaps.dulvSetupType, 5);
    const Q7ProductInfo_Zelbo_MonitoringService monitoring(31031, 0, u"");
    EXPECT_TRUE(monitoring.eventCaps.events.empty());
    const Q7ProductInfo_Zelbo_StreamingService streaming(32041, 0, u"");
    EXPECT_EQ(streaming.modelLine, (std::vector<uint32_t>{30000, 30041, 32041}));
    const Q7ProductInfo_Zelbo_FederationService federation(31051, 0, u"");
    EXPECT_EQ(federation.modelLine, (std::vector<uint32_t>{30000, 30001, 31051}));

    // The line itself as a stored product names it.
    const Q7ProductInfo_Vesnar_RecordingService line(0, u"");
    // The class for the line gives the same model line as the service built with 32021 above, and
    // its records are just as empty. The numbered editions are the ones that fill them.
    EXPECT_EQ(line.modelLine, (std::vector<uint32_t>{30000, 30021, 32021}));
    EXPECT_TRUE(line.eventCaps.events.empty());
    EXPECT_EQ(typeid(*std::unique_ptr<Q7Object>(line.clone())), typeid(Q7ProductInfo_Vesnar_RecordingService));
}

TEST(ServiceEditionTest, EditionsOfALineTakeTheLinesValues) {
    const Q7ProductInfo_Vesnar2_RecordingService v(0, u"");
    // A numbered edition has four codes: root, service, line and edition. The service and the line
    // can thus be read from the front, and the edition from the end.
    EXPECT_EQ(v.modelLine, (std::vector<uint32_t>{30000, 30021, 32021, 32221}));
    const std::set<int32_t> twelve{1, 5, 100, 201, 203, 104, 205, 500000, 300, 120, 1000010, 1000011};
    // Editions use one set for both records, so here, unlike for the main recording service, every
    // event can be searched for.
    EXPECT_EQ(v.remoteSearchCaps.events, twelve);
    EXPECT_EQ(v.eventCaps.events, twelve);
    EXPECT_EQ(v.eventCaps.type, 2);
    EXPECT_EQ(v.remoteSearchCaps.version, 3);
    EXPECT_EQ(v.remoteSearchCaps.tickType, 1);
    EXPECT_EQ(v.remoteSearchCaps.recInfoType, 2);
    EXPECT_TRUE(v.remoteSearchCaps.audioPlay);
    EXPECT_EQ(v.remoteSearchCaps.snapshotSearch, 1);
    EXPECT_EQ(v.remoteSearchCaps.multiStreamSearchVersion, 0);
    // The editions of this line fill the loader map that the recording service itself leaves
    // empty.
    EXPECT_EQ(v.remoteSearchCaps.serverSideLoaderVersion, (std::map<uint8_t, uint16_t>{{3, 6}, {9, 2}}));
    EXPECT_EQ(v.remoteClipCopyCaps.version, 2);
    EXPECT_EQ(v.remoteClipCopyCaps.includeData, 1u);
    EXPECT_TRUE(v.remoteClipCopyCaps.existPlayer);
    EXPECT_TRUE(v.remoteClipCopyCaps.includeTextIn);
    EXPECT_EQ(v.remoteArchiveCaps.version, 0);
    EXPECT_EQ(v.clientSupportCaps.sfoSupportVersion, 0);
    // Dolmir and Vesnar editions differ in this flag, so the value cannot be shared by all
    // editions.
    EXPECT_FALSE(Q7ProductInfo_Dolmir1_RecordingService(0, u"").remoteClipCopyCaps.existPlayer);

    // The code 1000000: Vesnar models of OEM 110 only.
    struct Case {
        const char* what;
        // Owning the product makes Case a type that can be moved but not copied. That is why the
        // rows are added with push_back: an initializer list would have to copy them.
        std::unique_ptr<Q7ZelboRecordingLayout> info;
        bool has;
    };
    std::vector<Case> cases;
    // The four rows combine both edition families with both OEMs, so neither the family nor the
    // OEM alone can be enough to bring the code in.
    cases.push_back({"Vesnar, 110", std::make_unique<Q7ProductInfo_Vesnar1_RecordingService>(110, u""), true});
    cases.push_back({"Vesnar, 10001", std::make_unique<Q7ProductInfo_Vesnar4_RecordingService>(10001, u""), false});
    cases.push_back({"Dolmir, 110", std::make_unique<Q7ProductInfo_Dolmir2_RecordingService>(110, u""), false});
    cases.push_back({"Dolmir, 10001", std::make_unique<Q7ProductInfo_Dolmir1_RecordingService>(10001, u""), false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.info->remoteSearchCaps.events.contains(1000000), c.has);
        EXPECT_EQ(c.info->eventCaps.events.contains(1000000), c.has);
    }

    const Q7ProductInfo_Dolmir1_FederationService f(0, u"");
    EXPECT_EQ(f.modelLine, (std::vector<uint32_t>{30000, 30001, 31051, 31151}));
    // Runs the same checks on a federation and an admin edition. The casts to the layout base are
    // needed because the elements of the braced list must share one type.
    for (const Q7ZelboAdministrationLayout* a :
         {static_cast<const Q7ZelboAdministrationLayout*>(&f),
          static_cast<const Q7ZelboAdministrationLayout*>(new Q7ProductInfo_Vesnar3_AdminService(0, u""))}) {
        // The service classes themselves have 0 here and no partial setup, so these values show
        // that the edition's own settings were applied.
        EXPECT_EQ(a->remoteAdminCaps.upgradeType, 2);
        EXPECT_TRUE(a->remoteAdminCaps.partialSetup);
        EXPECT_EQ(a->remoteAdminCaps.partialSetupVersion, 1);
        EXPECT_EQ(a->remoteAdminCaps.dulvSetupType, 1);
        EXPECT_EQ(a->remoteAdminCaps.dulvSetupTypeDefault, 1);
        EXPECT_EQ(a->remoteAdminCaps.addressConfigurationTypes, (std::set<uint8_t>{0, 1}));
        // Only the second object comes from new; f is a local and must not be deleted. The checks
        // above are EXPECTs and do not leave the loop, so the delete is always reached.
        if (a != &f) delete a;
    }

    const Q7ProductInfo_Dolmir2_MonitoringService m(0, u"");
    // Eight codes fewer than the 78 of the service itself; 400 is one of those left out.
    EXPECT_EQ(m.eventCaps.events.size(), 70u);
    EXPECT_FALSE(m.eventCaps.events.contains(400));
    EXPECT_TRUE(m.eventCaps.events.contains(300010));
    EXPECT_EQ(m.eventCaps.networkEventSupportType, (std::set<uint8_t>{3}));
    const Q7ProductInfo_Vesnar4_StreamingService st(0, u"");
    EXPECT_EQ(st.modelLine, (std::vector<uint32_t>{30000, 30041, 32041, 32441}));
    // A numbered streaming edition, unlike the recording and admin ones, leaves its record at the
    // defaults.
    EXPECT_TRUE(st.clientSupportCaps == Q7ProductInfoCaps::ClientSupportCaps());
}

// Checks the identity of one edition class by the ends of its model line, then runs the same copy
// and storage checks as for the services.
template <typename T>
void expectEditionClass(uint32_t editionCode, uint32_t serviceCode) {
    SCOPED_TRACE(editionCode);
    const T e(4, u"Ed");
    EXPECT_EQ(T::editionCode, editionCode);
    // Stops before the indexing below could run past the end. Three codes is the length for a line
    // class such as {30000, 30021, 32021}; numbered editions have four.
    ASSERT_GE(e.modelLine.size(), 3u);
    EXPECT_EQ(e.modelLine[1], serviceCode);
    // Taking the last code instead of a fixed index works for both lengths: 32021 for the line,
    // 32221 for its second edition.
    EXPECT_EQ(e.modelLine.back(), editionCode);
    expectCopiesAndForms(e);
}

// Expands into one call per class, run from left to right, so the list of types at the call is the
// whole test table.
template <typename... T>
void expectEditionClasses(uint32_t serviceCode) {
    (expectEditionClass<T>(T::editionCode, serviceCode), ...);
}

TEST(ServiceEditionTest, EveryEditionClassCopiesIntoItself) {
    // Each call covers the editions of one service, whose code all classes in the list must have
    // as the second entry of their model line.
    expectEditionClasses<Q7ProductInfo_Dolmir_AdminService, Q7ProductInfo_Dolmir1_AdminService,
                         Q7ProductInfo_Dolmir2_AdminService, Q7ProductInfo_Vesnar_AdminService,
                         Q7ProductInfo_Vesnar1_AdminService, Q7ProductInfo_Vesnar2_AdminService,
                         Q7ProductInfo_Vesnar3_AdminService, Q7ProductInfo_Vesnar4_AdminService>(30011);
    expectEditionClasses<Q7ProductInfo_Dolmir_RecordingService, Q7ProductInfo_Dolmir1_RecordingService,
                         Q7ProductInfo_Dolmir2_RecordingService, Q7ProductInfo_Vesnar_RecordingService,
                         Q7ProductInfo_Vesnar1_RecordingService, Q7ProductInfo_Vesnar2_RecordingService,
                         Q7ProductInfo_Vesnar3_RecordingService, Q7ProductInfo_Vesnar4_RecordingService>(30021);
    expectEditionClasses<Q7ProductInfo_Dolmir_MonitoringService, Q7ProductInfo_Dolmir1_MonitoringService,
                         Q7ProductInfo_Dolmir2_MonitoringService, Q7ProductInfo_Vesnar_MonitoringService,
                         Q7ProductInfo_Vesnar1_MonitoringService, Q7ProductInfo_Vesnar2_MonitoringService,
                         Q7ProductInfo_Vesnar3_MonitoringService, Q7ProductInfo_Vesnar4_MonitoringService>(30031);
    expectEditionClasses<Q7ProductInfo_Dolmir_StreamingService, Q7ProductInfo_Dolmir1_StreamingService,
                         Q7ProductInfo_Dolmir2_StreamingService, Q7ProductInfo_Vesnar_StreamingService,
                         Q7ProductInfo_Vesnar1_StreamingService, Q7ProductInfo_Vesnar2_StreamingService,
                         Q7ProductInfo_Vesnar3_StreamingService, Q7ProductInfo_Vesnar4_StreamingService>(30041);
    // The federation service is listed with Dolmir classes only.
    expectEditionClasses<Q7ProductInfo_Dolmir_FederationService, Q7ProductInfo_Dolmir1_FederationService,
                         Q7ProductInfo_Dolmir2_FederationService>(30001);

    // The streaming copy carries both client-support values.
    Q7ProductInfo_Vesnar3_StreamingService s(0, u"");
    // Neither value matches the defaults of the edition, so a clone built anew with the same code,
    // instead of copied, would be noticed.
    s.clientSupportCaps.sfoSupportVersion = 4;
    s.clientSupportCaps.vaMetadataObjectPackVersion = 0;
    std::unique_ptr<Q7Object> clone(s.clone());
    ASSERT_EQ(typeid(*clone), typeid(Q7ProductInfo_Vesnar3_StreamingService));
    const auto& c = static_cast<const Q7ProductInfo_Vesnar3_StreamingService&>(*clone);
    EXPECT_EQ(c.clientSupportCaps.sfoSupportVersion, 4);
    EXPECT_EQ(c.clientSupportCaps.vaMetadataObjectPackVersion, 0);
}

}  // namespace
}  // namespace Morv
