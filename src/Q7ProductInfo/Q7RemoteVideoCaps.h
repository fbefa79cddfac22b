// What a remote client may do with a product's video: live viewing, search and playback,
// remote recording, clip copying, pan-tilt-zoom, audio and archiving. The holder of a record
// enters the record's object item before calling its archive operations.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"

namespace Morv::Q7ProductInfoCaps {

using record::Absent;

// Live viewing capabilities. The number of streams is held twice, as streamCount and as key 0 of
// streamCountMap, and the storing and loading methods keep the two in agreement. Code that changes
// the count should go through setStreamCount, because a direct write to streamCount is overridden
// when the record is stored if the map has key 0.
class RemoteWatchCaps : public Q7Object {
public:
    RemoteWatchCaps();
    // Declaring the copy operations and the destructor means that no move operations are
    // generated, so moving a record copies its sets and maps. This holds for the other records
    // here too.
    RemoteWatchCaps(const RemoteWatchCaps& other) = default;
    RemoteWatchCaps& operator=(const RemoteWatchCaps& other) = default;
    ~RemoteWatchCaps() override;

    // Stores a corrected copy rather than the record itself, which is why it can be const although
    // the stored count may differ from the member.
    void archive(Q7Archive& archive) const override;
    // The archive reports which items it held, so a missing map is recognised by its item and not
    // by its content.
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    // After reading, the map is never empty: a record that arrives without pairs gets the single
    // pair of key 0 and streamCount.
    void read(Q7Stream& stream) override;

    // Sets the stream count of a key; key 0 is the record's own streamCount as well.
    void setStreamCount(uint8_t count, int32_t key);

    bool motionDrawing = false;
    bool audioSync = false;
    bool interactiveBandwidthControl = false;
    // Starts at 1, and its row names the same 1 for an absent item, so an archive that lacks item
    // 4 gives the same count as a new record.
    uint8_t streamCount = 1;
    bool xframe = false;
    bool transferMultiStream = false;
    uint8_t tickType = 0;
    uint8_t interactiveBandwidthControlVersion = 0;
    std::set<uint16_t> commandTypes;
    uint8_t bandwidthTestType = 0;
    uint8_t supportPivotQ7Setup = 0;
    uint8_t multicastVersion = 0;
    uint8_t supportRequestKeyFrame = 0;
    std::set<uint8_t> codecs;
    uint8_t imageQualitySettingVersion = 0;
    uint8_t supportUseFrameAck = 0;
    uint8_t remoteAudioCommandVersion = 0;
    uint8_t supportPostEventFrame = 0;
    // A new record has 0, but the row gives 255 when item 19 is absent. An archive that never held
    // the item can thus be told from one that stored 0.
    uint8_t matVersion = 0;
    // Counts by key, where key 0 mirrors streamCount and the other keys stand alone. A map without
    // key 0 leaves streamCount as the stored value: {5: 2} with streamCount 3 stores 3 and the
    // pair for key 5.
    std::map<int32_t, uint8_t> streamCountMap;
    std::set<uint16_t> unsupportedFunctions;
    uint8_t snapshotExportVersion = 0;
    std::set<uint8_t> snapshotExportTypes;

    using C = RemoteWatchCaps;
    // Each row ties a member to an item number and a name, and the same table drives both the
    // archive and the stream. Item numbers identify stored values, so an existing one must not be
    // reused or changed. The map takes two numbers, 20 for keys and 21 for values, which is why
    // the next row is 22. The table has to stay below the members, because the initializer of a
    // static member sees only the names declared before it.
    static constexpr auto fields = std::tuple{
        record::row(&C::motionDrawing, 1, u"motionDrawing"),
        record::row(&C::audioSync, 2, u"audioSync"),
        record::row(&C::interactiveBandwidthControl, 3, u"interactiveBandwidthControl"),
        record::row(&C::streamCount, 4, u"streamCount").absentAs(1),
        record::row(&C::xframe, 5, u"xframe"),
        record::row(&C::transferMultiStream, 6, u"transferMultiStream"),
        record::row(&C::tickType, 7, u"tickType"),
        record::row(&C::interactiveBandwidthControlVersion, 8, u"interactiveBandwidthControlVersion"),
        record::row(&C::commandTypes, 9, u"commandTypes").whenNotEmpty(),
        record::row(&C::bandwidthTestType, 10, u"bandwidthTestType"),
        record::row(&C::supportPivotQ7Setup, 11, u"supportPivotQ7Setup"),
        record::row(&C::multicastVersion, 12, u"multicastVersion"),
        record::row(&C::supportRequestKeyFrame, 13, u"supportRequestKeyFrame"),
        record::row(&C::codecs, 14, u"codecs").whenNotEmpty(),
        record::row(&C::imageQualitySettingVersion, 15, u"imageQualitySettingVersion"),
        record::row(&C::supportUseFrameAck, 16, u"supportUseFrameAck"),
        record::row(&C::remoteAudioCommandVersion, 17, u"remoteAudioCommandVersion"),
        record::row(&C::supportPostEventFrame, 18, u"supportPostEventFrame"),
        record::row(&C::matVersion, 19, u"matVersion").absentAs(255),
        record::pairs<int32_t, uint8_t>(&C::streamCountMap, 20, u"streamCountMapKey", 21, u"streamCountMapValue"),
        record::row(&C::unsupportedFunctions, 22, u"unsupportedFunctions").whenNotEmpty(),
        record::row(&C::snapshotExportVersion, 23, u"snapshotExportVersion"),
        record::row(&C::snapshotExportTypes, 24, u"snapshotExportTypes").whenNotEmpty(),
    };

private:
    // The map's count for key 0 and streamCount are one value: the stored streamCount is the
    // map's when it has key 0, and a record stored without a map has just that one count.
    RemoteWatchCaps withMapStreamCount() const;
    // Must run after the rows are read, since it copies the streamCount just loaded. With
    // streamCount 2 and no stored map, the map becomes {0: 2}, replacing whatever it held before.
    void streamCountWithoutMap(bool mapStored);
};

// Search and playback capabilities. Several members start at values other than zero, so what a
// short stream leaves behind depends on each row's Absent setting as well as on the initializers
// here. The recording services and their editions fill in part of this record when a model is
// built.
class RemoteSearchCaps : public Q7Object {
public:
    RemoteSearchCaps();
    RemoteSearchCaps(const RemoteSearchCaps& other) = default;
    RemoteSearchCaps& operator=(const RemoteSearchCaps& other) = default;
    ~RemoteSearchCaps() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    uint8_t version = 0;
    uint8_t tickType = 0;
    uint8_t recInfoType = 0;
    bool archiveFandor = false;
    bool externalFandor = false;
    bool audioPlay = false;
    // Being a set, it absorbs repeated codes, so the service code can insert overlapping lists and
    // single extra codes without checking for duplicates first.
    std::set<int32_t> events;
    uint8_t snapshotSearch = 0;
    uint8_t virtualChannelMap = 0;
    uint8_t q7searchVersion = 0;
    uint8_t streamCount = 0;
    uint8_t baseChannel = 0;
    uint8_t externalFandorVersion = 0;
    // The 1 holds for a newly built record only. If a stream ends before this member, its row sets
    // it to 0, so the default does not pass for something the sender declared.
    uint8_t q7searchRemoteFrameTrackerVersion = 1;
    uint8_t overwriteProtectionVersion = 0;
    // Behaves like the frame tracker version above: 4 in a new record, 0 after reading a stream
    // that stops short of it.
    uint8_t segmentLessSearchVersion = 4;
    uint8_t privacyZoneInfoVersion = 0;
    uint8_t multiStreamSearchVersion = 0;
    // Loader number to its version.
    std::map<uint8_t, uint16_t> serverSideLoaderVersion{{3, 6}, {9, 2}};
    // From here on the rows use Absent::Keep, so a short stream leaves the value the object had
    // before the read. That is the initializer for a fresh object, but the earlier content for a
    // reused one.
    uint8_t vaMetadataSearchVersion = 0;
    // Stays 1 when a fresh record is read from a stream that ends earlier, in contrast to the
    // members above whose rows fall back to zero.
    uint8_t scopeLoaderVersion = 1;
    uint8_t anprSearchVersion = 0;
    uint8_t vaSummaryDataLoaderServerSideVersion = 1;
    std::set<uint8_t> unnamedSet25;
    uint8_t fandorKeyLoaderVersion = 0;
    uint8_t localAudioRecordVersion = 0;
    uint8_t textIndexSearchVersion = 1;

    // Streams written before the members from q7searchVersion on existed end early: the
    // versions up to multiStreamSearchVersion then read as 0, the later members keep theirs.
    using C = RemoteSearchCaps;
    // The first nine rows are read unconditionally; the rows from item 10 on are read only while
    // the stream has data. A stream that ends after virtualChannelMap therefore zeroes items 10 to
    // 18 and keeps the members of items 21 to 28. The loader map, items 19 and 20, is marked Zero
    // like the versions before it. The stream carries values by position, so a new member belongs
    // at the end, wrapped in whileData, or older streams would be misread.
    static constexpr auto fields = std::tuple{
        record::row(&C::version, 1, u"version"),
        record::row(&C::tickType, 2, u"tickType"),
        record::row(&C::recInfoType, 3, u"recInfoType"),
        record::row(&C::archiveFandor, 4, u"archiveFandor"),
        record::row(&C::externalFandor, 5, u"externalFandor"),
        record::row(&C::audioPlay, 6, u"audioPlay"),
        record::row(&C::events, 7, u"events").whenNotEmpty(),
        record::row(&C::snapshotSearch, 8, u"snapshotSearch"),
        record::row(&C::virtualChannelMap, 9, u"virtualChannelMap"),
        record::whileData(record::row(&C::q7searchVersion, 10, u"q7searchVersion"), Absent::Zero),
        record::whileData(record::row(&C::streamCount, 11, u"streamCount"), Absent::Zero),
        record::whileData(record::row(&C::baseChannel, 12, u"baseChannel"), Absent::Zero),
        record::whileData(record::row(&C::externalFandorVersion, 13, u"externalFandorVersion"), Absent::Zero),
        record::whileData(record::row(&C::q7searchRemoteFrameTrackerVersion, 14, u"q7searchRemoteFrameTrackerVersion"),
                          Absent::Zero),
        record::whileData(record::row(&C::overwriteProtectionVersion, 15, u"overwriteProtectionVersion"),
                          Absent::Zero),
        record::whileData(record::row(&C::segmentLessSearchVersion, 16, u"segmentLessSearchVersion"), Absent::Zero),
        record::whileData(record::row(&C::privacyZoneInfoVersion, 17, u"privacyZoneInfoVersion"), Absent::Zero),
        record::whileData(record::row(&C::multiStreamSearchVersion, 18, u"multiStreamSearchVersion"), Absent::Zero),
        record::whileData(record::pairs<uint8_t, uint16_t>(&C::serverSideLoaderVersion, 19,
                                                           u"serverSideLoaderVersionKey", 20,
                                                           u"serverSideLoaderVersionValue"),
                          Absent::Zero),
        record::whileData(record::row(&C::vaMetadataSearchVersion, 21, u"vaMetadataSearchVersion"), Absent::Keep),
        record::whileData(record::row(&C::scopeLoaderVersion, 22, u"scopeLoaderVersion"), Absent::Keep),
        record::whileData(record::row(&C::anprSearchVersion, 23, u"anprSearchVersion"), Absent::Keep),
        record::whileData(record::row(&C::vaSummaryDataLoaderServerSideVersion, 24,
                                      u"vaSummaryDataLoaderServerSideVersion"),
                          Absent::Keep),
        record::whileData(record::row(&C::unnamedSet25, 25, u"").whenNotEmpty(), Absent::Keep),
        record::whileData(record::row(&C::fandorKeyLoaderVersion, 26, u"fandorKeyLoaderVersion"), Absent::Keep),
        record::whileData(record::row(&C::localAudioRecordVersion, 27, u"localAudioRecordVersion"), Absent::Keep),
        record::whileData(record::row(&C::textIndexSearchVersion, 28, u"textIndexSearchVersion"), Absent::Keep),
    };
};

// Remote recording capabilities. Unlike the search record, no row here is wrapped in whileData, so
// the stream form is a fixed sequence of nine rows and a row added without that wrapper would
// change what a reader expects.
class RemoteRecordCaps : public Q7Object {
public:
    RemoteRecordCaps();
    RemoteRecordCaps(const RemoteRecordCaps& other) = default;
    RemoteRecordCaps& operator=(const RemoteRecordCaps& other) = default;
    ~RemoteRecordCaps() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    bool timeSync = false;
    bool retransfer = false;
    bool adaptiveRecording = false;
    uint8_t remoteRecordVersion = 0;
    std::set<int32_t> supportTypes;
    std::set<uint8_t> additionalSupportBankTypes;
    uint8_t supportNetworkFailRecordingSchedule = 0;
    uint8_t supportDualRecording = 0;
    // The only member here that starts at something other than zero, false or empty. Its row
    // repeats the 1 for an absent item, and the two should be changed together.
    uint8_t supportAudioRecording = 1;

    using C = RemoteRecordCaps;
    // The two sets are left out of the archive while they are empty, so a missing item 5 or 6
    // stands for an empty set.
    static constexpr auto fields = std::tuple{
        record::row(&C::timeSync, 1, u"timeSync"),
        record::row(&C::retransfer, 2, u"retransfer"),
        record::row(&C::adaptiveRecording, 3, u"adaptiveRecording"),
        record::row(&C::remoteRecordVersion, 4, u"remoteRecordVersion"),
        record::row(&C::supportTypes, 5, u"supportTypes").whenNotEmpty(),
        record::row(&C::additionalSupportBankTypes, 6, u"additionalSupportBankTypes").whenNotEmpty(),
        record::row(&C::supportNetworkFailRecordingSchedule, 7, u"supportNetworkFailRecordingSchedule"),
        record::row(&C::supportDualRecording, 8, u"supportDualRecording"),
        record::row(&C::supportAudioRecording, 9, u"supportAudioRecording").absentAs(1),
    };
};

// Clip copying capabilities. The version is a 32-bit member stored through a one-byte row, so only
// 0 to 255 come back unchanged: 257 would return as 1.
class RemoteClipCopyCaps : public Q7Object {
public:
    RemoteClipCopyCaps();
    RemoteClipCopyCaps(const RemoteClipCopyCaps& other) = default;
    RemoteClipCopyCaps& operator=(const RemoteClipCopyCaps& other) = default;
    ~RemoteClipCopyCaps() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // Stored as its low byte.
    int32_t version = 0;
    bool savePassword = false;
    bool encryptPassword = false;
    bool availableChannels = false;
    bool includeTextIn = false;
    bool excludePlayer = false;
    // The one flag of this record that starts true. The edition lines set it by line: true for
    // Vesnar, false for Dolmir.
    bool existPlayer = true;
    bool partialClip = false;
    bool assignOffset = false;
    // The kinds of data a clip may include.
    uint32_t includeData = 0;
    // From here on the members are bytes and are stored at their full width, as is includeData
    // above, which keeps all its 32 bits.
    uint8_t supportSliceLargeFile = 0;
    uint8_t sizeMeasurerVersion = 1;
    uint8_t supportHashLog = 0;
    // The stream counts these with one byte: at most 255 of them are streamed.
    std::set<uint8_t> supportEncryptAlgorithms;

    using C = RemoteClipCopyCaps;
    // The algorithm row needs countByte because its count takes one byte in the stream. A set of
    // bytes can hold 256 different values, one more than such a count can express. Changing the
    // wrapper changes the stream layout, so writer and reader must agree on it.
    static constexpr auto fields = std::tuple{
        record::row<uint8_t>(&C::version, 1, u"version"),
        record::row(&C::savePassword, 2, u"savePassword"),
        record::row(&C::encryptPassword, 3, u"encryptPassword"),
        record::row(&C::availableChannels, 4, u"availableChannels"),
        record::row(&C::includeTextIn, 5, u"includeTextIn"),
        record::row(&C::excludePlayer, 6, u"excludePlayer"),
        record::row(&C::existPlayer, 7, u"existPlayer"),
        record::row(&C::partialClip, 8, u"partialClip"),
        record::row(&C::assignOffset, 9, u"assignOffset"),
        record::row(&C::includeData, 10, u"includeData"),
        record::row(&C::supportSliceLargeFile, 11, u"supportSliceLargeFile"),
        record::row(&C::sizeMeasurerVersion, 12, u"sizeMeasurerVersion"),
        record::row(&C::supportHashLog, 13, u"supportHashLog"),
        record::countByte(record::row(&C::supportEncryptAlgorithms, 14, u"supportEncryptAlgorithms").whenNotEmpty()),
    };
};

// Pan-tilt-zoom capabilities. The commands are kept in a vector rather than a set, since their
// order and repetitions are part of the stored value.
class RemotePtzCaps : public Q7Object {
public:
    RemotePtzCaps();
    RemotePtzCaps(const RemotePtzCaps& other) = default;
    RemotePtzCaps& operator=(const RemotePtzCaps& other) = default;
    ~RemotePtzCaps() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    bool advancedPtz = false;
    // Command codes in stored order; a code may occur more than once.
    std::vector<int16_t> extraPtzCommands;
    uint8_t ptzPresetType = 0;
    // Keeps its value when missing from either form: keepWhenAbsent covers the archive and
    // Absent::Keep the stream. ptzPresetType asks for this in the stream only.
    uint8_t ptzType = 0;

    // Older streams end after advancedPtz or after the command list.
    using C = RemotePtzCaps;
    // A stream that stops after the command list leaves both type members as they were, so reading
    // into a reused record retains its earlier types. The order of the rows is the order in the
    // stream and has to stay.
    static constexpr auto fields = std::tuple{
        record::row(&C::advancedPtz, 1, u"advancedPtz"),
        record::guardedInStream(record::row(&C::extraPtzCommands, 2, u"extraPtzCommands").whenNotEmpty()),
        record::whileData(record::row(&C::ptzPresetType, 3, u"ptzPresetType"), Absent::Keep),
        record::whileData(record::row(&C::ptzType, 4, u"ptzType").keepWhenAbsent(), Absent::Keep),
    };
};

// Audio capabilities. The type is archived twice: in full as item 2 and, as item 1, reduced to
// whether it is 4. Readers that know only item 1 still learn about full duplex, and this class
// falls back to item 1 when item 2 is missing. The stream form has no such fallback, because item
// 1 is not in the table.
class RemoteAudioCaps : public Q7Object {
public:
    // Also serves as the default constructor, giving type 0. It is explicit, so a plain number
    // does not turn into a record unnoticed.
    explicit RemoteAudioCaps(int32_t type = 0);
    RemoteAudioCaps(const RemoteAudioCaps& other) = default;
    RemoteAudioCaps& operator=(const RemoteAudioCaps& other) = default;
    ~RemoteAudioCaps() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // 4 is full-duplex audio.
    int32_t type = 0;
    uint8_t audioListType = 0;
    // Held in 32 bits but stored through a one-byte row, so values outside 0 to 255 do not survive
    // storing.
    int32_t extraChannelType = 0;

    using C = RemoteAudioCaps;
    // The numbering starts at 2 because item 1 is written and read by hand. A new row must not
    // take number 1. keepWhenAbsent leaves type untouched when item 2 is missing, and unarchive
    // then settles it from item 1.
    static constexpr auto fields = std::tuple{
        record::row<uint8_t>(&C::type, 2, u"type").keepWhenAbsent(),
        record::row(&C::audioListType, 3, u"audioListType"),
        record::row<uint8_t>(&C::extraChannelType, 4, u"extraChannelType"),
    };

private:
    // Item 1 is what records stored before item 2 knew of the type: full duplex or none.
    void writeFullDuplex(Q7Archive& archive) const;
    // With typeStored false, item 1 alone decides: true gives type 4 and false gives 0. Other
    // types cannot be recovered this way.
    void typeFromFullDuplex(Q7Archive& archive, bool typeStored);
};

// Archiving capabilities, a single version. The recording services set it from their table of
// values, where it is 2 or 0.
class RemoteArchiveCaps : public Q7Object {
public:
    RemoteArchiveCaps();
    RemoteArchiveCaps(const RemoteArchiveCaps& other) = default;
    RemoteArchiveCaps& operator=(const RemoteArchiveCaps& other) = default;
    ~RemoteArchiveCaps() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // Stored as its low byte.
    int32_t version = 0;

    using C = RemoteArchiveCaps;
    static constexpr auto fields = std::tuple{
        record::row<uint8_t>(&C::version, 1, u"version"),
    };
};

}  // namespace Morv::Q7ProductInfoCaps
