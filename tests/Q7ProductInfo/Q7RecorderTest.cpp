// The recorder categories: model lines, both stored forms fresh and filled, the vehicle group,
// the hybrid records when absent, the older relay-type form and the check-protocol fix-up.
#include <gtest/gtest.h>

#include <typeinfo>

#include "CapsTestSupport.h"
#include "CategoryTestSupport.h"
#include "Q7ProductInfo/Q7Recorder.h"

namespace Morv {
namespace {

using namespace testing;
using Dvr = Q7ProductInfo_DVR;
using Hybrid = Q7ProductInfo_HybridDVR;
using Nvr = Q7ProductInfo_NVR;

// Starts from the server's entries and adds the vehicle record under key 1 of group 254. The entry
// takes the address of a member, so the recorder passed in must outlive the list.
std::vector<CapsItem> dvrItems(const Dvr& d) {
    auto items = serverItems(d);
    items.push_back({254, 1, u"vehicleSupportCaps", &d.vehicleSupportCaps});
    return items;
}

// Network recorders are passed here too, through the reference to their base class.
std::vector<CapsItem> hybridItems(const Hybrid& h) {
    auto items = dvrItems(h);
    items.insert(items.end(), {{0, 80, u"hybridDeviceCaps", &h.hybridDeviceCaps},
                               {0, 81, u"hybridRelayCaps", &h.hybridRelayCaps},
                               {0, 82, u"clientSupportCaps", &h.clientSupportCaps}});
    return items;
}

// What loading a fresh recorder changes besides the watch caps: for recorders other than
// network recorders, the check protocol.
template <typename T>
T loadedRecorder(const T& fresh, bool checkProtocolFixed) {
    T loaded = loadedFresh(fresh);
    // A stored 0 comes back as 2, so the expected record has to hold 2 before the comparison.
    if (checkProtocolFixed) loaded.remoteAdminCaps.remoteCheckProtocolType = 2;
    return loaded;
}

template <typename T>
void fillRecorder(T& r) {
    fillServer(r);
    // Any value that loading leaves alone will do, but not 0: a 0 would come back as 2 and the
    // filled record would no longer equal its loaded copy.
    r.remoteAdminCaps.remoteCheckProtocolType = 1;
    r.vehicleSupportCaps.version = 2;
    // True for Hybrid itself and for Nvr. For a plain Dvr the branch is discarded at compile time,
    // so the hybrid members need not exist there.
    if constexpr (std::is_base_of_v<Hybrid, T>) {
        r.hybridDeviceCaps.switchable = true;
        r.hybridDeviceCaps.localCameraCount = 8;
        r.hybridDeviceCaps.analogCameraCount = 4;
        r.hybridRelayCaps.relayTypes = {1, 0, 1};
        r.clientSupportCaps.sfoSupportVersion = 3;
    }
}

// Each list has one entry per class level, starting at 1000, and ends with the model number twice:
// 3000 for a network recorder gives 1000, 2000, 3000, 3000.
TEST(RecorderTest, ModelLinesAndHybridFlag) {
    EXPECT_EQ(Dvr(1, 1000, 0, u"").modelLine, (std::vector<uint32_t>{1000, 1000}));
    const Hybrid h(1, 2000, 0, u"");
    EXPECT_EQ(h.modelLine, (std::vector<uint32_t>{1000, 2000, 2000}));
    EXPECT_TRUE(h.basicInfo.hybrid);
    const Nvr n(1, 3000, 0, 4, u"");
    EXPECT_EQ(n.modelLine, (std::vector<uint32_t>{1000, 2000, 3000, 3000}));
    EXPECT_TRUE(n.basicInfo.hybrid);
    EXPECT_EQ(n.firmwareType, 4);
    EXPECT_EQ(n.type, 2u);
    EXPECT_FALSE(n.hasVaSupport());
    EXPECT_FALSE(Dvr(1, 1000, 0, u"").basicInfo.hybrid);
    // A new record starts with 1 here, while loading an archive without item 82 leaves 0;
    // AbsentHybridItemsAndVehicleGroup checks that side.
    EXPECT_EQ(h.clientSupportCaps.vaMetadataObjectPackVersion, 1);
}

TEST(RecorderTest, StoredFormsFollowTheItemKeys) {
    // The objects to load into start with zeros and an empty string, so that values equal to the
    // source's must come from the stored data.
    const auto makeDvr = [] { return Dvr(0, 0, 0, Q7String()); };
    const auto makeHybrid = [] { return Hybrid(0, 0, 0, Q7String()); };
    const auto makeNvr = [] { return Nvr(0, 0, 0, 0, Q7String()); };
    {
        const Dvr fresh(1, 1000, 0, u"");
        const Dvr loaded = loadedRecorder(fresh, true);
        expectProductForms<Dvr>(fresh, dvrItems(fresh), makeDvr, sameProduct<Dvr>, &loaded);
        Dvr full(1, 1000, 0, u"D");
        fillRecorder(full);
        expectProductForms<Dvr>(full, dvrItems(full), makeDvr, sameProduct<Dvr>);
    }
    {
        const Hybrid fresh(1, 2000, 0, u"");
        const Hybrid loaded = loadedRecorder(fresh, true);
        expectProductForms<Hybrid>(fresh, hybridItems(fresh), makeHybrid, sameProduct<Hybrid>, &loaded);
        Hybrid full(1, 2000, 0, u"H");
        fillRecorder(full);
        expectProductForms<Hybrid>(full, hybridItems(full), makeHybrid, sameProduct<Hybrid>);
    }
    {
        const Nvr fresh(1, 3000, 0, 0, u"");
        const Nvr loaded = loadedRecorder(fresh, false);
        expectProductForms<Nvr>(fresh, hybridItems(fresh), makeNvr, sameProduct<Nvr>, &loaded);
        Nvr full(1, 3000, 0, 2, u"N");
        fillRecorder(full);
        // Replaces the 1 from fillRecorder. Network recorders are exempt from the change of 0 to
        // 2, so this filled record must come back with its 0 intact.
        full.remoteAdminCaps.remoteCheckProtocolType = 0;
        expectProductForms<Nvr>(full, hybridItems(full), makeNvr, sameProduct<Nvr>);
    }
}

// The rows hold the objects as Dvr, so the network row that expects 0 to stay 0 passes only if
// loading depends on the real class of the object.
TEST(RecorderTest, CheckProtocolFixUpAfterLoading) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Dvr>()> make;
        uint8_t stored;
        uint8_t loaded;
    };
    const std::vector<Case> cases{
        {"recorder 0", [] { return std::make_unique<Dvr>(1, 1000, 0, u""); }, 0, 2},
        {"recorder 1", [] { return std::make_unique<Dvr>(1, 1000, 0, u""); }, 1, 1},
        {"hybrid 0", [] { return std::make_unique<Hybrid>(1, 2000, 0, u""); }, 0, 2},
        {"network 0", [] { return std::make_unique<Nvr>(1, 3000, 0, 0, u""); }, 0, 0},
        {"network 3", [] { return std::make_unique<Nvr>(1, 3000, 0, 0, u""); }, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = c.make();
        r->remoteAdminCaps.remoteCheckProtocolType = c.stored;
        const Bytes stream = streamBytes(*r);
        const Bytes archive = archiveBytes([&](Q7Archive& a) { r->archive(a); });
        auto fromStream = c.make();
        readExactStream(stream, *fromStream);
        EXPECT_EQ(fromStream->remoteAdminCaps.remoteCheckProtocolType, c.loaded);
        auto fromArchive = c.make();
        readArchive(archive, [&](Q7Archive& a) { fromArchive->unarchive(a); });
        EXPECT_EQ(fromArchive->remoteAdminCaps.remoteCheckProtocolType, c.loaded);
    }
}

TEST(RecorderTest, AbsentHybridItemsAndVehicleGroup) {
    Hybrid full(1, 2000, 0, u"H");
    fillRecorder(full);
    // The vehicle entry has key 1, so a test on the key alone would leave it in the list.
    auto items = hybridItems(full);
    // Without items 80 to 82 and without the group 254.
    std::erase_if(items, [](const CapsItem& i) { return i.key >= 80 || i.group == 254; });
    // The target starts with values of its own, which tells apart what an absent item keeps and
    // what it resets: the camera count 5 and sfoSupportVersion 7 stay, while the relay types, the
    // pack version and the vehicle version are cleared.
    Hybrid back(1, 2000, 0, u"H");
    back.hybridDeviceCaps.localCameraCount = 5;
    back.hybridRelayCaps.relayTypes = {1};
    back.clientSupportCaps.sfoSupportVersion = 7;
    back.vehicleSupportCaps.version = 2;
    readArchive(archiveBytes([&](Q7Archive& a) { archiveLayout(a, full, items); }),
                [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.hybridDeviceCaps.localCameraCount, 5);
    EXPECT_TRUE(back.hybridRelayCaps.relayTypes.empty());
    EXPECT_EQ(back.clientSupportCaps.vaMetadataObjectPackVersion, 0);
    EXPECT_EQ(back.clientSupportCaps.sfoSupportVersion, 7);
    EXPECT_EQ(back.vehicleSupportCaps.version, 0);
}

TEST(RecorderTest, OlderRelayTypeMask) {
    using Relay = Hybrid::HybridRelayCaps;
    // Item 1 may hold a single byte as a bit mask or an array. As a mask, bit n stands for type n
    // and only bits 0 and 1 count: 3 gives {0, 1}, 2 gives {1}, 0xfc gives nothing. An array is
    // taken over in its stored order.
    struct Case {
        std::function<void(Q7Archive&)> store;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases{
        {[](Q7Archive& a) { a.write<uint8_t>(1, 3, u"relayType"); }, {0, 1}},
        {[](Q7Archive& a) { a.write<uint8_t>(1, 2, u"relayType"); }, {1}},
        {[](Q7Archive& a) { a.write<uint8_t>(1, 0, u"relayType"); }, {}},
        {[](Q7Archive& a) { a.write<uint8_t>(1, 0xfc, u"relayType"); }, {}},
        {[](Q7Archive& a) {
             const uint8_t v[] = {1, 0};
             a.writeArray(1, v, 2, u"relayType");
         },
         {1, 0}},
        {[](Q7Archive&) {}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Relay r;
        // A leftover 7 would show that reading did not replace the old list, also when the item is
        // absent.
        r.relayTypes = {7};
        readArchive(archiveBytes(cases[i].store), [&](Q7Archive& a) { r.unarchive(a); });
        EXPECT_EQ(r.relayTypes, cases[i].expected);
    }
    // The stream counts with one byte.
    Relay r;
    // The list is not a set: the repeated 4 and the order survive, after the count 3.
    r.relayTypes = {4, 4, 9};
    EXPECT_EQ(hex(streamBytes(r)), hex(Bytes{3, 4, 4, 9}));
}

TEST(RecorderTest, ClonesKeepTheirClass) {
    Hybrid h(1, 2000, 0, u"H");
    fillRecorder(h);
    const Nvr n(1, 3000, 5, 2, u"N");
    const Dvr d(1, 1000, 0, u"D");
    // The typeid of a dereferenced base pointer names the object's real class, so a clone made by
    // a base class would be caught here. The caller owns the returned object.
    for (const Q7ProductInfo* p : std::initializer_list<const Q7ProductInfo*>{&h, &n, &d}) {
        std::unique_ptr<Q7Object> clone(p->clone());
        EXPECT_EQ(typeid(*clone), typeid(*p));
    }
    std::unique_ptr<Q7Object> clone(h.clone());
    EXPECT_TRUE(sameProduct(static_cast<Hybrid&>(*clone), h));
}

TEST(RecorderTest, DamagedInputFails) {
    Nvr full(1, 3000, 0, 2, u"N");
    fillRecorder(full);
    const Bytes stream = streamBytes(full);
    for (size_t cut : {stream.size() - 1, stream.size() - 5}) {
        Nvr back(0, 0, 0, 0, Q7String());
        EXPECT_THROW(readExactStream(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), back),
                     Q7Exception);
    }
    // Copying into a Q7ProductInfo keeps only the base part, so key 80 is still free. A plain
    // number is then written there, where the recorder expects a nested record.
    const Bytes wrong = archiveBytes([&](Q7Archive& a) {
        Q7ProductInfo(full).archive(a);
        a.write<uint32_t>(80, 7, u"hybridDeviceCaps");
    });
    Nvr back(0, 0, 0, 0, Q7String());
    EXPECT_THROW(readArchive(wrong, [&](Q7Archive& a) { back.unarchive(a); }), Q7Exception);
}

}  // namespace
}  // namespace Morv
