// The watch, search, record, clip-copy, PTZ, audio and archive capability records: their
// three stored forms against layouts built from the item tables, fresh and with every member
// set; the stream count and its map; older short streams; guarded and absent items.
#include <gtest/gtest.h>

#include <climits>

#include "CapsTestSupport.h"
#include "Q7ProductInfo/Q7RemoteVideoCaps.h"

namespace Morv {
namespace {

using namespace testing;
using namespace Q7ProductInfoCaps;
using Type = Q7Archive::Type;
using Values = std::vector<int64_t>;

// These two shorthands keep the item tables below to one line per item: a key, a name and a value
// stored as a bool or as a single byte.
StoredItem b(uint8_t key, const char* name, bool value) { return boolItem(key, name, value); }
StoredItem u8(uint8_t key, const char* name, int64_t value) { return byteItem(key, name, value); }

// Unarchives a record from a hand-built archive that holds just the given items. The record is
// taken by value, so a caller can pass one with members already set and see from the result which
// of them an absent item resets and which it leaves alone.
template <typename T>
T readFrom(const std::vector<StoredItem>& items, T record = T()) {
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { record.unarchive(a); });
    return record;
}

// ---- RemoteWatchCaps ----

const StreamShape watchShape{{}, {{20, 21}}};

// Expected stored items of a RemoteWatchCaps in key order, either fresh or as fullWatch() sets it.
// StreamCountAndItsMap replaces entries by position, so item key k must stay at index k - 1.
// Arrays are listed in ascending order, the order in which the record is expected to write them.
std::vector<StoredItem> watchItems(bool full) {
    // Picks the first number for the full record and the second for the fresh one. The fresh
    // column must follow the constructor's defaults, for example a streamCount of 1 where the
    // neighbouring items have 0.
    const auto v = [full](int64_t set, int64_t fresh) { return full ? set : fresh; };
    const auto list = [full](Values values) { return full ? values : Values{}; };
    return {
        b(1, "motionDrawing", full),
        b(2, "audioSync", full),
        b(3, "interactiveBandwidthControl", full),
        u8(4, "streamCount", v(3, 1)),
        b(5, "xframe", full),
        b(6, "transferMultiStream", full),
        u8(7, "tickType", v(2, 0)),
        u8(8, "interactiveBandwidthControlVersion", v(4, 0)),
        array(9, "commandTypes", Type::UINT16, list({5, 60000})),
        u8(10, "bandwidthTestType", v(5, 0)),
        u8(11, "supportPivotQ7Setup", v(6, 0)),
        u8(12, "multicastVersion", v(7, 0)),
        u8(13, "supportRequestKeyFrame", v(8, 0)),
        array(14, "codecs", Type::UINT8, list({1, 200})),
        u8(15, "imageQualitySettingVersion", v(9, 0)),
        u8(16, "supportUseFrameAck", v(10, 0)),
        u8(17, "remoteAudioCommandVersion", v(11, 0)),
        u8(18, "supportPostEventFrame", v(12, 0)),
        u8(19, "matVersion", v(13, 0)),
        array(20, "streamCountMapKey", Type::INT32, list({-1, 0, 2})),
        array(21, "streamCountMapValue", Type::UINT8, list({7, 3, 5})),
        array(22, "unsupportedFunctions", Type::UINT16, list({3, 4})),
        u8(23, "snapshotExportVersion", v(14, 0)),
        array(24, "snapshotExportTypes", Type::UINT8, list({0, 9})),
    };
}

// Counterpart of watchItems(true): a value changed here must change there too. The numbers differ
// from member to member, so two byte members stored in each other's place would not match the
// table.
RemoteWatchCaps fullWatch() {
    RemoteWatchCaps c;
    c.motionDrawing = c.audioSync = c.interactiveBandwidthControl = c.xframe = c.transferMultiStream = true;
    c.tickType = 2;
    c.interactiveBandwidthControlVersion = 4;
    // Given in descending order on purpose of the comparison: the table expects 5 before 60000, so
    // the stored order must come from the container and not from the order of assignment.
    c.commandTypes = {60000, 5};
    c.bandwidthTestType = 5;
    c.supportPivotQ7Setup = 6;
    c.multicastVersion = 7;
    c.supportRequestKeyFrame = 8;
    c.codecs = {200, 1};
    c.imageQualitySettingVersion = 9;
    c.supportUseFrameAck = 10;
    c.remoteAudioCommandVersion = 11;
    c.supportPostEventFrame = 12;
    c.matVersion = 13;
    // The arguments are the count, then the map key. The keys go in as 0, 2, -1 and are expected
    // back as -1, 0, 2 with counts 7, 3, 5, so each count must follow its key through the sort.
    // The count of key 0 also becomes the expected streamCount item, 3.
    c.setStreamCount(3, 0);
    c.setStreamCount(5, 2);
    c.setStreamCount(7, -1);
    c.unsupportedFunctions = {4, 3};
    c.snapshotExportVersion = 14;
    c.snapshotExportTypes = {9, 0};
    return c;
}

TEST(RemoteWatchCapsTest, StoredFormsMatchTheItemTable) {
    // A fresh record stores no map and reads back with the one count of key 0.
    RemoteWatchCaps freshBack;
    // The expected result of reading differs from the record that was written: the fresh map is
    // empty, and reading fills in key 0 from the stored streamCount of 1. The full record needs no
    // such substitute because its map is stored.
    freshBack.streamCountMap = {{0, 1}};
    const RemoteWatchCaps fresh;
    expectCapsForms(fresh, watchItems(false), watchShape, &freshBack);
    expectCapsForms(fullWatch(), watchItems(true), watchShape);
    // The 38 bytes in stream order: items 1 to 8, the commandTypes count, items 10 to 13, the
    // codecs count, items 15 to 19, the map count, the unsupportedFunctions count, item 23, the
    // snapshotExportTypes count. An empty array still costs its four-byte count.
    EXPECT_EQ(streamBytes(fresh).size(), 8u + 4 + 4 + 4 + 5 + 4 + 4 + 1 + 4);
}

// Covers how streamCount and streamCountMap depend on each other: through the setter, when
// writing, and when reading archives or streams in which the map is missing, repeated or uneven.
TEST(RemoteWatchCapsTest, StreamCountAndItsMap) {
    RemoteWatchCaps c;
    c.setStreamCount(4, 0);
    EXPECT_EQ(c.streamCount, 4);
    EXPECT_EQ(c.streamCountMap, (std::map<int32_t, uint8_t>{{0, 4}}));
    // A count for another key goes into the map alone; streamCount follows key 0 and stays at 4.
    c.setStreamCount(3, 2);
    EXPECT_EQ(c.streamCount, 4);
    EXPECT_EQ(c.streamCountMap, (std::map<int32_t, uint8_t>{{0, 4}, {2, 3}}));

    // The map's count of key 0 is what both forms store as streamCount.
    RemoteWatchCaps m;
    // The map is assigned directly, bypassing setStreamCount, so the member streamCount keeps its
    // default of 1 while the map says 2 for key 0.
    m.streamCountMap = {{0, 2}};
    auto items = watchItems(false);
    // Index 3 is item key 4, and indexes 19 and 20 are keys 20 and 21, because the table starts at
    // key 1.
    items[3] = u8(4, "streamCount", 2);
    items[19] = array(20, "streamCountMapKey", Type::INT32, {0});
    items[20] = array(21, "streamCountMapValue", Type::UINT8, {2});
    // The archive is compared with a table stripped of its empty arrays, whereas the stream below
    // is compared with the whole table, since there an empty array still appears as a zero count.
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { m.archive(a); })), hex(handArchiveOf(withoutEmptyArrays(items))));
    EXPECT_EQ(hex(streamBytes(m)), hex(capsStreamOf(items, watchShape)));
    // Writing takes the count from the map without changing the record: the member is still 1
    // after both forms have stored 2.
    EXPECT_EQ(m.streamCount, 1);

    // Without a stored map: {0: streamCount}; a duplicate key keeps its last count.
    const auto fromEmpty = readFrom<RemoteWatchCaps>({});
    EXPECT_EQ(fromEmpty.streamCount, 1);
    EXPECT_EQ(fromEmpty.streamCountMap, (std::map<int32_t, uint8_t>{{0, 1}}));
    // An absent matVersion reads as 255, although a fresh record stores 0. A missing item
    // therefore does not mean the constructor's default, and the two values must be kept apart.
    EXPECT_EQ(fromEmpty.matVersion, 255);
    const auto fromCount = readFrom<RemoteWatchCaps>({u8(4, "streamCount", 6)});
    EXPECT_EQ(fromCount.streamCountMap, (std::map<int32_t, uint8_t>{{0, 6}}));
    const auto duplicates = readFrom<RemoteWatchCaps>({array(20, "streamCountMapKey", Type::INT32, {1, 1}),
                                                       array(21, "streamCountMapValue", Type::UINT8, {4, 9})});
    EXPECT_EQ(duplicates.streamCountMap, (std::map<int32_t, uint8_t>{{1, 9}}));
    // Value arrays of another length: only the pairs both hold.
    const auto shortValues = readFrom<RemoteWatchCaps>({array(20, "streamCountMapKey", Type::INT32, {1, 2, 3}),
                                                        array(21, "streamCountMapValue", Type::UINT8, {4})});
    EXPECT_EQ(shortValues.streamCountMap, (std::map<int32_t, uint8_t>{{1, 4}}));

    // The map is filled beforehand to show that reading replaces it. The stream of a fresh record
    // carries a zero map count and a streamCount of 1, so key 5 disappears and {0: 1} takes its
    // place.
    RemoteWatchCaps streamed;
    streamed.streamCountMap = {{5, 5}};
    readStream(streamBytes(RemoteWatchCaps()), streamed);
    EXPECT_EQ(streamed.streamCountMap, (std::map<int32_t, uint8_t>{{0, 1}}));
}

// ---- RemoteSearchCaps ----

const StreamShape searchShape{{}, {{19, 20}}};

// Expected stored items of a RemoteSearchCaps in key order. Several fresh values are not zero:
// items 14, 22, 24 and 28 hold 1, item 16 holds 4, and the loader map already has the pairs 3: 6
// and 9: 2. The tests for absent items and short streams rely on these to tell a default from a
// zero.
std::vector<StoredItem> searchItems(bool full) {
    const auto v = [full](int64_t set, int64_t fresh) { return full ? set : fresh; };
    const auto list = [full](Values values) { return full ? values : Values{}; };
    return {
        u8(1, "version", v(1, 0)),
        u8(2, "tickType", v(2, 0)),
        u8(3, "recInfoType", v(3, 0)),
        b(4, "archiveFandor", full),
        b(5, "externalFandor", full),
        b(6, "audioPlay", full),
        array(7, "events", Type::INT32, list({INT32_MIN, 7})),
        u8(8, "snapshotSearch", v(4, 0)),
        u8(9, "virtualChannelMap", v(5, 0)),
        u8(10, "q7searchVersion", v(6, 0)),
        u8(11, "streamCount", v(7, 0)),
        u8(12, "baseChannel", v(8, 0)),
        u8(13, "externalFandorVersion", v(9, 0)),
        u8(14, "q7searchRemoteFrameTrackerVersion", v(10, 1)),
        u8(15, "overwriteProtectionVersion", v(11, 0)),
        u8(16, "segmentLessSearchVersion", v(12, 4)),
        u8(17, "privacyZoneInfoVersion", v(13, 0)),
        u8(18, "multiStreamSearchVersion", v(14, 0)),
        array(19, "serverSideLoaderVersionKey", Type::UINT8, full ? Values{1, 255} : Values{3, 9}),
        array(20, "serverSideLoaderVersionValue", Type::UINT16, full ? Values{65535, 1} : Values{6, 2}),
        u8(21, "vaMetadataSearchVersion", v(15, 0)),
        u8(22, "scopeLoaderVersion", v(16, 1)),
        u8(23, "anprSearchVersion", v(17, 0)),
        u8(24, "vaSummaryDataLoaderServerSideVersion", v(18, 1)),
        array(25, "", Type::UINT8, list({4, 7})),
        u8(26, "fandorKeyLoaderVersion", v(19, 0)),
        u8(27, "localAudioRecordVersion", v(20, 0)),
        u8(28, "textIndexSearchVersion", v(21, 1)),
    };
}

// Counterpart of searchItems(true). The numeric members count up from 1 to 21 in item order, so a
// skipped or exchanged item shifts a value that the comparison sees.
RemoteSearchCaps fullSearch() {
    RemoteSearchCaps c;
    c.version = 1;
    c.tickType = 2;
    c.recInfoType = 3;
    c.archiveFandor = c.externalFandor = c.audioPlay = true;
    c.events = {7, INT32_MIN};
    c.snapshotSearch = 4;
    c.virtualChannelMap = 5;
    c.q7searchVersion = 6;
    c.streamCount = 7;
    c.baseChannel = 8;
    c.externalFandorVersion = 9;
    c.q7searchRemoteFrameTrackerVersion = 10;
    c.overwriteProtectionVersion = 11;
    c.segmentLessSearchVersion = 12;
    c.privacyZoneInfoVersion = 13;
    c.multiStreamSearchVersion = 14;
    // Stored as two parallel arrays sorted by key: keys 1, 255 and values 65535, 1. The extremes
    // use the full range of the one-byte key and the two-byte value.
    c.serverSideLoaderVersion = {{255, 1}, {1, 65535}};
    c.vaMetadataSearchVersion = 15;
    c.scopeLoaderVersion = 16;
    c.anprSearchVersion = 17;
    c.vaSummaryDataLoaderServerSideVersion = 18;
    c.unnamedSet25 = {7, 4};
    c.fandorKeyLoaderVersion = 19;
    c.localAudioRecordVersion = 20;
    c.textIndexSearchVersion = 21;
    return c;
}

TEST(RemoteSearchCapsTest, StoredFormsMatchTheItemTable) {
    expectCapsForms(RemoteSearchCaps(), searchItems(false), searchShape);
    expectCapsForms(fullSearch(), searchItems(true), searchShape);
    // The 42 bytes in stream order: items 1 to 6, the events count, items 8 to 18, the map count,
    // two one-byte keys, two two-byte values, items 21 to 24, the count of set 25, items 26 to 28.
    // The map is not empty in a fresh record, hence the extra 2 + 4.
    EXPECT_EQ(streamBytes(RemoteSearchCaps()).size(), 6u + 4 + 11 + 4 + 2 + 4 + 4 + 4 + 3);
}

TEST(RemoteSearchCapsTest, AbsentItemsAndTheLoaderMap) {
    // With no items at all, the members whose constructor default is 1 or 4 read as 0 and the two
    // default loader pairs are dropped. Unarchiving thus overwrites the defaults rather than
    // keeping them.
    const auto empty = readFrom<RemoteSearchCaps>({});
    EXPECT_TRUE(empty.serverSideLoaderVersion.empty());
    EXPECT_EQ(empty.q7searchRemoteFrameTrackerVersion, 0);
    EXPECT_EQ(empty.segmentLessSearchVersion, 0);
    EXPECT_EQ(empty.scopeLoaderVersion, 0);
    EXPECT_EQ(empty.vaSummaryDataLoaderServerSideVersion, 0);
    EXPECT_EQ(empty.textIndexSearchVersion, 0);
    // A key array without keys, or without its values: no loader.
    const auto noKeys = readFrom<RemoteSearchCaps>({array(19, "serverSideLoaderVersionKey", Type::UINT8, {}),
                                                    array(20, "serverSideLoaderVersionValue", Type::UINT16, {5})});
    EXPECT_TRUE(noKeys.serverSideLoaderVersion.empty());
    const auto noValues = readFrom<RemoteSearchCaps>({array(19, "serverSideLoaderVersionKey", Type::UINT8, {3})});
    EXPECT_TRUE(noValues.serverSideLoaderVersion.empty());
}

// Cuts the stream of a full record at the points where older streams end. Each case starts from
// fullSearch() and changes the members beyond the cut to what the reader must leave in them.
TEST(RemoteSearchCapsTest, OlderShortStreams) {
    const Bytes full = streamBytes(fullSearch());
    // Where each older stream ends: after virtualChannelMap (6 + 4 + 8 + 2 bytes of events and
    // the two maps' bytes), after each later member.
    struct Case {
        const char* what;
        size_t length;
        // Turns a copy of the full record into the expected one by replacing the members that the
        // shortened stream no longer holds.
        std::function<void(RemoteSearchCaps&)> expect;
    };
    // 20 bytes: six single-byte items, the events count, two four-byte events, then snapshotSearch
    // and virtualChannelMap. This is the shortest stream that reads without failing.
    const size_t head = 6 + 4 + 8 + 2;
    // 39 bytes: after the head come items 10 to 18 with one byte each, the map count, two one-byte
    // keys and two two-byte values.
    const size_t afterMap = head + 9 + 4 + 2 + 4;
    const Case cases[] = {
        {"ends after virtualChannelMap", head,
         [](RemoteSearchCaps& r) {
             // Members from q7searchVersion to multiStreamSearchVersion fall to 0 when missing,
             // even where a fresh record has another value: q7searchRemoteFrameTrackerVersion
             // would be 1 and segmentLessSearchVersion 4. The loader map is likewise emptied
             // instead of keeping its default pairs.
             r.q7searchVersion = r.streamCount = r.baseChannel = r.externalFandorVersion = 0;
             r.q7searchRemoteFrameTrackerVersion = r.overwriteProtectionVersion = r.segmentLessSearchVersion = 0;
             r.privacyZoneInfoVersion = r.multiStreamSearchVersion = 0;
             r.serverSideLoaderVersion.clear();
             const RemoteSearchCaps fresh;
             // From here on the rule changes: members after the loader map end with their fresh
             // values, so scopeLoaderVersion is 1 here and not 0.
             r.vaMetadataSearchVersion = fresh.vaMetadataSearchVersion;
             r.scopeLoaderVersion = fresh.scopeLoaderVersion;
             r.anprSearchVersion = fresh.anprSearchVersion;
             r.vaSummaryDataLoaderServerSideVersion = fresh.vaSummaryDataLoaderServerSideVersion;
             r.unnamedSet25.clear();
             r.fandorKeyLoaderVersion = fresh.fandorKeyLoaderVersion;
             r.localAudioRecordVersion = fresh.localAudioRecordVersion;
             r.textIndexSearchVersion = fresh.textIndexSearchVersion;
         }},
        {"ends after the loader map", afterMap,
         [](RemoteSearchCaps& r) {
             // The stream stops right after the loader map, so the map and the members before it
             // keep their full values, and the later ones are expected as in a fresh record.
             const RemoteSearchCaps fresh;
             r.vaMetadataSearchVersion = fresh.vaMetadataSearchVersion;
             r.scopeLoaderVersion = fresh.scopeLoaderVersion;
             r.anprSearchVersion = fresh.anprSearchVersion;
             r.vaSummaryDataLoaderServerSideVersion = fresh.vaSummaryDataLoaderServerSideVersion;
             r.unnamedSet25.clear();
             r.fandorKeyLoaderVersion = fresh.fandorKeyLoaderVersion;
             r.localAudioRecordVersion = fresh.localAudioRecordVersion;
             r.textIndexSearchVersion = fresh.textIndexSearchVersion;
         }},
        {"ends before the unnamed set", afterMap + 4,
         [](RemoteSearchCaps& r) {
             // Four more bytes bring in items 21 to 24, from vaMetadataSearchVersion to
             // vaSummaryDataLoaderServerSideVersion; the set and the three bytes behind it are
             // still missing.
             const RemoteSearchCaps fresh;
             r.unnamedSet25.clear();
             r.fandorKeyLoaderVersion = fresh.fandorKeyLoaderVersion;
             r.localAudioRecordVersion = fresh.localAudioRecordVersion;
             r.textIndexSearchVersion = fresh.textIndexSearchVersion;
         }},
        {"ends before textIndexSearchVersion", full.size() - 1,
         [](RemoteSearchCaps& r) { r.textIndexSearchVersion = 1; }},
    };
    for (const auto& c : cases) {
        RemoteSearchCaps expected = fullSearch();
        c.expect(expected);
        // The target starts as a fresh record, so for the members after the loader map these cases
        // do not tell whether the reader resets them or leaves them untouched.
        RemoteSearchCaps r;
        readExactStream(Bytes(full.begin(), full.begin() + static_cast<long>(c.length)), r);
        EXPECT_TRUE(sameCaps(r, expected)) << c.what;
    }
    // Streams that end inside the always-present head fail.
    for (size_t n = 0; n < head; ++n) {
        // Lengths 0 to 19 must throw; length 20 is the first case in the table above and must
        // succeed.
        RemoteSearchCaps r;
        EXPECT_THROW(readExactStream(Bytes(full.begin(), full.begin() + static_cast<long>(n)), r), Q7RangeException)
            << n;
    }
}

// ---- RemoteRecordCaps, RemoteClipCopyCaps, RemoteArchiveCaps ----

std::vector<StoredItem> recordItems(bool full) {
    // The same choice between full and fresh as in the other tables. supportAudioRecording runs
    // the other way round: it is 1 in a fresh record, so the full one uses 0 to differ from the
    // default.
    const auto v = [full](int64_t set, int64_t fresh) { return full ? set : fresh; };
    return {
        b(1, "timeSync", full),
        b(2, "retransfer", full),
        b(3, "adaptiveRecording", full),
        u8(4, "remoteRecordVersion", v(2, 0)),
        array(5, "supportTypes", Type::INT32, full ? Values{-5, 1, INT32_MAX} : Values{}),
        array(6, "additionalSupportBankTypes", Type::UINT8, full ? Values{2, 3} : Values{}),
        u8(7, "supportNetworkFailRecordingSchedule", v(3, 0)),
        u8(8, "supportDualRecording", v(4, 0)),
        u8(9, "supportAudioRecording", v(0, 1)),
    };
}

RemoteRecordCaps fullRecord() {
    RemoteRecordCaps c;
    c.timeSync = c.retransfer = c.adaptiveRecording = true;
    c.remoteRecordVersion = 2;
    // The table expects -5, 1, INT32_MAX, so the sort must treat the values as signed; an unsigned
    // order would put -5 last.
    c.supportTypes = {INT32_MAX, 1, -5};
    c.additionalSupportBankTypes = {3, 2};
    c.supportNetworkFailRecordingSchedule = 3;
    c.supportDualRecording = 4;
    c.supportAudioRecording = 0;
    return c;
}

// Item 14 is listed apart because its stream count takes one byte, where the arrays of the other
// records take four. It sets the limit tested in ClipAlgorithmsBeyondTheCountByte.
const StreamShape clipShape{{14}, {}};

// Expected stored items of a RemoteClipCopyCaps. existPlayer is true in a fresh record, so it is
// negated to make the full record differ. includeData has its top bit set when full, which a
// signed 32-bit step on the way would turn negative.
std::vector<StoredItem> clipItems(bool full) {
    return {
        u8(1, "version", full ? 0x7F : 0),
        b(2, "savePassword", full),
        b(3, "encryptPassword", full),
        b(4, "availableChannels", full),
        b(5, "includeTextIn", full),
        b(6, "excludePlayer", full),
        b(7, "existPlayer", !full),
        b(8, "partialClip", full),
        b(9, "assignOffset", full),
        scalar(10, "includeData", Type::UINT32, full ? 0xF0000001ll : 0),
        u8(11, "supportSliceLargeFile", full ? 2 : 0),
        u8(12, "sizeMeasurerVersion", full ? 3 : 1),
        u8(13, "supportHashLog", full ? 4 : 0),
        array(14, "supportEncryptAlgorithms", Type::UINT8, full ? Values{1, 2, 250} : Values{}),
    };
}

RemoteClipCopyCaps fullClip() {
    RemoteClipCopyCaps c;
    c.version = 0x7F;
    c.savePassword = c.encryptPassword = c.availableChannels = c.includeTextIn = c.excludePlayer = true;
    c.existPlayer = false;
    c.partialClip = c.assignOffset = true;
    c.includeData = 0xF0000001u;
    c.supportSliceLargeFile = 2;
    c.sizeMeasurerVersion = 3;
    c.supportHashLog = 4;
    c.supportEncryptAlgorithms = {250, 2, 1};
    return c;
}

TEST(RemoteRecordingCapsTest, StoredFormsMatchTheItemTable) {
    expectCapsForms(RemoteRecordCaps(), recordItems(false));
    expectCapsForms(fullRecord(), recordItems(true));
    expectCapsForms(RemoteClipCopyCaps(), clipItems(false), clipShape);
    expectCapsForms(fullClip(), clipItems(true), clipShape);
    // Spelled out byte by byte, independently of the item table. The 1 at index 6 is existPlayer,
    // indexes 9 to 12 are the four-byte includeData, the 1 at index 14 is sizeMeasurerVersion, and
    // the last byte is the algorithm count.
    EXPECT_EQ(hex(streamBytes(RemoteClipCopyCaps())), hex(Bytes{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    RemoteArchiveCaps archived;
    expectCapsForms(archived, {u8(1, "version", 0)});
    archived.version = 9;
    expectCapsForms(archived, {u8(1, "version", 9)});
    // The 32-bit versions are stored as their low byte.
    RemoteClipCopyCaps wide;
    wide.version = 0x1234;
    EXPECT_EQ(streamBytes(wide)[0], 0x34);
}

TEST(RemoteRecordingCapsTest, AbsentItems) {
    // The defaults for absent items differ by member: supportAudioRecording becomes 1, while
    // existPlayer and sizeMeasurerVersion, which are true and 1 in a fresh record, become false
    // and 0.
    EXPECT_EQ(readFrom<RemoteRecordCaps>({}).supportAudioRecording, 1);
    const auto clip = readFrom<RemoteClipCopyCaps>({});
    EXPECT_FALSE(clip.existPlayer);
    EXPECT_EQ(clip.sizeMeasurerVersion, 0);
    RemoteArchiveCaps a;
    // Set to 3 first, so the 0 read back proves that an absent version is reset and not kept.
    a.version = 3;
    EXPECT_EQ(readFrom({}, a).version, 0);
}

// The one-byte count of the clip algorithms cannot say more than 255: the stream holds the
// first 255 and stays readable.
TEST(RemoteRecordingCapsTest, ClipAlgorithmsBeyondTheCountByte) {
    RemoteClipCopyCaps c;
    // The loop counter is an int because a uint8_t could never reach 256 and the loop would not
    // end. The set then holds each byte value from 0 to 255, one more than the count can express.
    for (int i = 0; i < 256; ++i) c.supportEncryptAlgorithms.insert(static_cast<uint8_t>(i));
    const Bytes bytes = streamBytes(c);
    // 16 bytes of items 1 to 13, the count byte, and 255 algorithms.
    EXPECT_EQ(bytes.size(), 16u + 1 + 255);
    RemoteClipCopyCaps back;
    readExactStream(bytes, back);
    EXPECT_EQ(back.supportEncryptAlgorithms.size(), 255u);
    // The algorithms are written in ascending order, so 0 to 254 survive and the one dropped is
    // 255.
    EXPECT_EQ(*back.supportEncryptAlgorithms.rbegin(), 254);
}

// ---- RemotePtzCaps ----

std::vector<StoredItem> ptzItems(bool full) {
    // Expected stored items of a RemotePtzCaps. Unlike the sets in the other records,
    // extraPtzCommands keeps its order and its duplicates: 9, -1, 9 is stored just so.
    return {
        b(1, "advancedPtz", full),
        array(2, "extraPtzCommands", Type::INT16, full ? Values{9, -1, 9} : Values{}),
        u8(3, "ptzPresetType", full ? 2 : 0),
        u8(4, "ptzType", full ? 3 : 0),
    };
}

RemotePtzCaps fullPtz() {
    RemotePtzCaps c;
    c.advancedPtz = true;
    c.extraPtzCommands = {9, -1, 9};
    c.ptzPresetType = 2;
    c.ptzType = 3;
    return c;
}

TEST(RemotePtzCapsTest, StoredFormsAndShortStreams) {
    expectCapsForms(RemotePtzCaps(), ptzItems(false));
    expectCapsForms(fullPtz(), ptzItems(true));
    // Both type members are set before reading from an archive without items. ptzType keeps its 2,
    // whereas ptzPresetType is reset to 0, so the two must not be handled alike.
    RemotePtzCaps typed;
    typed.ptzType = 2;
    typed.ptzPresetType = 4;
    const auto kept = readFrom<RemotePtzCaps>({}, typed);
    EXPECT_EQ(kept.ptzType, 2);
    EXPECT_EQ(kept.ptzPresetType, 0);

    // A stream that ends after advancedPtz: the list and the type bytes keep their values. A
    // list that the stream cannot hold keeps what it held too.
    for (const Bytes& bytes : {Bytes{1}, Bytes{1, 9, 0, 0, 0, 1, 0}}) {
        // The second stream announces nine commands but has bytes for one. The list must then stay
        // {5} as a whole, without taking over the one command that is present.
        RemotePtzCaps r = typed;
        r.extraPtzCommands = {5};
        readExactStream(bytes, r);
        EXPECT_TRUE(r.advancedPtz);
        EXPECT_EQ(r.extraPtzCommands, (std::vector<int16_t>{5})) << hex(bytes);
        // The type bytes are checked just for the stream that ends after advancedPtz; the other
        // one goes on past it.
        if (bytes.size() == 1) {
            EXPECT_EQ(r.ptzPresetType, 4);
            EXPECT_EQ(r.ptzType, 2);
        }
    }
    // Ending after the list or after the preset type.
    RemotePtzCaps r = typed;
    // The bytes are advancedPtz 0, a count of 1 in little-endian order, the command 7 in two
    // bytes, and the preset type 6. With nothing left for ptzType, it keeps the 2 from typed.
    readExactStream(Bytes{0, 1, 0, 0, 0, 7, 0, 6}, r);
    EXPECT_EQ(r.extraPtzCommands, (std::vector<int16_t>{7}));
    EXPECT_EQ(r.ptzPresetType, 6);
    EXPECT_EQ(r.ptzType, 2);
    RemotePtzCaps none;
    // advancedPtz has no fallback: a stream must hold at least that byte.
    EXPECT_THROW(readExactStream(Bytes{}, none), Q7RangeException);
}

// ---- RemoteAudioCaps ----

TEST(RemoteAudioCapsTest, StoredFormsAndTheFullDuplexFlag) {
    // Builds the four archive items. fullDuplexAudio has no member of its own here: it is expected
    // true for type 4 and false for type 0.
    const auto items = [](bool duplex, int64_t type, int64_t list, int64_t extra) {
        return std::vector<StoredItem>{b(1, "fullDuplexAudio", duplex), u8(2, "type", type),
                                       u8(3, "audioListType", list), u8(4, "extraChannelType", extra)};
    };
    // The stream holds the three numbers and leaves out the full-duplex flag, so it is described
    // by hand and not derived from the item table.
    const auto stream = [](uint8_t a, uint8_t b2, uint8_t c) { return Bytes{a, b2, c}; };
    const RemoteAudioCaps fresh;
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { fresh.archive(a); })), hex(handArchiveOf(items(false, 0, 0, 0))));
    EXPECT_EQ(hex(streamBytes(fresh)), hex(stream(0, 0, 0)));
    RemoteAudioCaps full(4);
    full.audioListType = 5;
    // Wider than a byte, so 6 is what gets stored. The record read back then differs from the one
    // written, which is why the check below compares with fixed numbers and ignores its second
    // argument.
    full.extraChannelType = 0x106;
    expectStoredForms(full, items(true, 4, 5, 6), stream(4, 5, 6), [] { return RemoteAudioCaps(); },
                      [](const RemoteAudioCaps& back, const RemoteAudioCaps&) {
                          return back.type == 4 && back.audioListType == 5 && back.extraChannelType == 6;
                      });

    // Items to read and the type they must give. A stored type wins over the flag, as in flag true
    // with type 2 giving 2. Without one, a true flag means 4, and a false or absent flag means 0.
    struct Case {
        std::vector<StoredItem> items;
        int32_t type;
    };
    const Case cases[] = {
        {{b(1, "fullDuplexAudio", true)}, 4},
        {{b(1, "fullDuplexAudio", false)}, 0},
        {{}, 0},
        {{b(1, "fullDuplexAudio", true), u8(2, "type", 2)}, 2},
        {{u8(2, "type", 3)}, 3},
    };
    for (const auto& c : cases) {
        // Starts with type 7 and extraChannelType 9, values that no case expects, so a member left
        // over from before the read would be noticed.
        RemoteAudioCaps r(7);
        r.extraChannelType = 9;
        r = readFrom(c.items, r);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.extraChannelType, 0);
    }
}

// ---- Bad input ----

template <typename T>
void expectShortStreamsFail(const T& full, size_t tolerantFrom) {
    // Tries each prefix shorter than both the full stream and tolerantFrom, the length from which
    // short streams may be accepted. SIZE_MAX means that no shortened stream is acceptable.
    const Bytes bytes = streamBytes(full);
    for (size_t n = 0; n < std::min(bytes.size(), tolerantFrom); ++n) {
        T r;
        EXPECT_THROW(readExactStream(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), r), Q7RangeException)
            << n;
    }
}

// RemoteSearchCaps and RemotePtzCaps are left out because they accept certain short streams; their
// own tests cover where that begins.
TEST(RemoteVideoCapsBadInputTest, StreamsThatEndEarlyFail) {
    expectShortStreamsFail(fullWatch(), SIZE_MAX);
    expectShortStreamsFail(fullRecord(), SIZE_MAX);
    expectShortStreamsFail(fullClip(), SIZE_MAX);
    expectShortStreamsFail(RemoteAudioCaps(4), SIZE_MAX);
    expectShortStreamsFail(RemoteArchiveCaps(), SIZE_MAX);
    // A hostile map count is refused before anything is allocated.
    Bytes watch = streamBytes(RemoteWatchCaps());
    // Keeps the 25 bytes before the map count, which follows matVersion, so the appended number is
    // read as that count with no pairs behind it.
    watch.resize(8 + 4 + 4 + 4 + 5);
    append32(watch, 0x7FFFFFFF);
    RemoteWatchCaps r;
    EXPECT_THROW(readStream(watch, r), Q7RangeException);
}

TEST(RemoteVideoCapsBadInputTest, ItemsOfAnotherTypeRaiseTheArchiveFailure) {
    // Runs the same read on the archive and on the XML form of the items, since both must report a
    // type mismatch as a Q7Exception.
    const auto expectFailure = [](const std::function<void(Q7Archive&)>& read, const std::vector<StoredItem>& items) {
        EXPECT_THROW(readArchive(handArchiveOf(items), read), Q7Exception);
        EXPECT_THROW(readXml(xmlDocumentOf(items), read), Q7Exception);
    };
    // Each case stores a known key with another type: a byte for an INT32 array, a UINT16 for a
    // byte, a byte for an INT16 array, and a byte for a bool. Even a value that would fit, such as
    // 1 for version, must be refused and not converted.
    expectFailure([](Q7Archive& a) { RemoteWatchCaps().unarchive(a); }, {u8(20, "streamCountMapKey", 1)});
    expectFailure([](Q7Archive& a) { RemoteSearchCaps().unarchive(a); }, {scalar(1, "version", Type::UINT16, 1)});
    expectFailure([](Q7Archive& a) { RemotePtzCaps().unarchive(a); }, {u8(2, "extraPtzCommands", 1)});
    expectFailure([](Q7Archive& a) { RemoteAudioCaps().unarchive(a); }, {u8(1, "fullDuplexAudio", 1)});
}

}  // namespace
}  // namespace Morv
