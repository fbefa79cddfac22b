// Every field of the capability records against the tables the records are defined by: key,
// item name, stored type, the value of a fresh record and the value after reading an empty
// group into a fresh record. One row per field, so a field that drifts fails by name.
#include <gtest/gtest.h>

#include "CapsTestSupport.h"
#include "Q7ProductInfo/Q7AnalyticsCaps.h"
#include "Q7ProductInfo/Q7CodecCaps.h"
#include "Q7ProductInfo/Q7DeviceCaps.h"
#include "Q7ProductInfo/Q7RemoteVideoCaps.h"

namespace Morv {
namespace {

using namespace testing;
using namespace Q7ProductInfoCaps;

// record, key, name, type, fresh, after an empty group
const std::vector<FieldRow> expectedRows = {
    {"RemoteWatchCaps", 1, "motionDrawing", "bool", "0", "0"},
    {"RemoteWatchCaps", 2, "audioSync", "bool", "0", "0"},
    {"RemoteWatchCaps", 3, "interactiveBandwidthControl", "bool", "0", "0"},
    {"RemoteWatchCaps", 4, "streamCount", "uint8", "1", "1"},
    {"RemoteWatchCaps", 5, "xframe", "bool", "0", "0"},
    {"RemoteWatchCaps", 6, "transferMultiStream", "bool", "0", "0"},
    {"RemoteWatchCaps", 7, "tickType", "uint8", "0", "0"},
    {"RemoteWatchCaps", 8, "interactiveBandwidthControlVersion", "uint8", "0", "0"},
    {"RemoteWatchCaps", 9, "commandTypes", "uint16[]", "{}", "{}"},
    {"RemoteWatchCaps", 10, "bandwidthTestType", "uint8", "0", "0"},
    {"RemoteWatchCaps", 11, "supportPivotQ7Setup", "uint8", "0", "0"},
    {"RemoteWatchCaps", 12, "multicastVersion", "uint8", "0", "0"},
    {"RemoteWatchCaps", 13, "supportRequestKeyFrame", "uint8", "0", "0"},
    {"RemoteWatchCaps", 14, "codecs", "uint8[]", "{}", "{}"},
    {"RemoteWatchCaps", 15, "imageQualitySettingVersion", "uint8", "0", "0"},
    {"RemoteWatchCaps", 16, "supportUseFrameAck", "uint8", "0", "0"},
    {"RemoteWatchCaps", 17, "remoteAudioCommandVersion", "uint8", "0", "0"},
    {"RemoteWatchCaps", 18, "supportPostEventFrame", "uint8", "0", "0"},
    {"RemoteWatchCaps", 19, "matVersion", "uint8", "0", "255"},
    {"RemoteWatchCaps", 20, "streamCountMapKey", "int32[]:uint8[]", "{}", "{0:1}"},
    {"RemoteWatchCaps", 22, "unsupportedFunctions", "uint16[]", "{}", "{}"},
    {"RemoteWatchCaps", 23, "snapshotExportVersion", "uint8", "0", "0"},
    {"RemoteWatchCaps", 24, "snapshotExportTypes", "uint8[]", "{}", "{}"},

    {"RemoteSearchCaps", 1, "version", "uint8", "0", "0"},
    {"RemoteSearchCaps", 2, "tickType", "uint8", "0", "0"},
    {"RemoteSearchCaps", 3, "recInfoType", "uint8", "0", "0"},
    {"RemoteSearchCaps", 4, "archiveFandor", "bool", "0", "0"},
    {"RemoteSearchCaps", 5, "externalFandor", "bool", "0", "0"},
    {"RemoteSearchCaps", 6, "audioPlay", "bool", "0", "0"},
    {"RemoteSearchCaps", 7, "events", "int32[]", "{}", "{}"},
    {"RemoteSearchCaps", 8, "snapshotSearch", "uint8", "0", "0"},
    {"RemoteSearchCaps", 9, "virtualChannelMap", "uint8", "0", "0"},
    {"RemoteSearchCaps", 10, "q7searchVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 11, "streamCount", "uint8", "0", "0"},
    {"RemoteSearchCaps", 12, "baseChannel", "uint8", "0", "0"},
    {"RemoteSearchCaps", 13, "externalFandorVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 14, "q7searchRemoteFrameTrackerVersion", "uint8", "1", "0"},
    {"RemoteSearchCaps", 15, "overwriteProtectionVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 16, "segmentLessSearchVersion", "uint8", "4", "0"},
    {"RemoteSearchCaps", 17, "privacyZoneInfoVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 18, "multiStreamSearchVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 19, "serverSideLoaderVersionKey", "uint8[]:uint16[]", "{3:6,9:2}", "{}"},
    {"RemoteSearchCaps", 21, "vaMetadataSearchVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 22, "scopeLoaderVersion", "uint8", "1", "0"},
    {"RemoteSearchCaps", 23, "anprSearchVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 24, "vaSummaryDataLoaderServerSideVersion", "uint8", "1", "0"},
    {"RemoteSearchCaps", 25, "", "uint8[]", "{}", "{}"},
    {"RemoteSearchCaps", 26, "fandorKeyLoaderVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 27, "localAudioRecordVersion", "uint8", "0", "0"},
    {"RemoteSearchCaps", 28, "textIndexSearchVersion", "uint8", "1", "0"},

    {"RemoteRecordCaps", 1, "timeSync", "bool", "0", "0"},
    {"RemoteRecordCaps", 2, "retransfer", "bool", "0", "0"},
    {"RemoteRecordCaps", 3, "adaptiveRecording", "bool", "0", "0"},
    {"RemoteRecordCaps", 4, "remoteRecordVersion", "uint8", "0", "0"},
    {"RemoteRecordCaps", 5, "supportTypes", "int32[]", "{}", "{}"},
    {"RemoteRecordCaps", 6, "additionalSupportBankTypes", "uint8[]", "{}", "{}"},
    {"RemoteRecordCaps", 7, "supportNetworkFailRecordingSchedule", "uint8", "0", "0"},
    {"RemoteRecordCaps", 8, "supportDualRecording", "uint8", "0", "0"},
    {"RemoteRecordCaps", 9, "supportAudioRecording", "uint8", "1", "1"},

    {"RemoteClipCopyCaps", 1, "version", "uint8", "0", "0"},
    {"RemoteClipCopyCaps", 2, "savePassword", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 3, "encryptPassword", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 4, "availableChannels", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 5, "includeTextIn", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 6, "excludePlayer", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 7, "existPlayer", "bool", "1", "0"},
    {"RemoteClipCopyCaps", 8, "partialClip", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 9, "assignOffset", "bool", "0", "0"},
    {"RemoteClipCopyCaps", 10, "includeData", "uint32", "0", "0"},
    {"RemoteClipCopyCaps", 11, "supportSliceLargeFile", "uint8", "0", "0"},
    {"RemoteClipCopyCaps", 12, "sizeMeasurerVersion", "uint8", "1", "0"},
    {"RemoteClipCopyCaps", 13, "supportHashLog", "uint8", "0", "0"},
    {"RemoteClipCopyCaps", 14, "supportEncryptAlgorithms", "uint8[]", "{}", "{}"},

    {"RemotePtzCaps", 1, "advancedPtz", "bool", "0", "0"},
    {"RemotePtzCaps", 2, "extraPtzCommands", "int16[]", "{}", "{}"},
    {"RemotePtzCaps", 3, "ptzPresetType", "uint8", "0", "0"},
    {"RemotePtzCaps", 4, "ptzType", "uint8", "0", "0"},

    // Item 1 "fullDuplexAudio" is no field of its own: it is written from the type and read
    // only when item 2 is absent.
    {"RemoteAudioCaps", 2, "type", "uint8", "0", "0"},
    {"RemoteAudioCaps", 3, "audioListType", "uint8", "0", "0"},
    {"RemoteAudioCaps", 4, "extraChannelType", "uint8", "0", "0"},

    {"RemoteArchiveCaps", 1, "version", "uint8", "0", "0"},

    {"ResolutionInfo", 1, "width", "uint32", "0", "0"},
    {"ResolutionInfo", 2, "height", "uint32", "0", "0"},
    {"MultiViewInfo", 1, "multiViewType", "uint8", "0", "0"},
    {"MultiViewInfo", 2, "minResolution", "object", "(0,0)", "(0,0)"},
    {"MultiViewInfo", 3, "maxResolution", "object", "(0,0)", "(0,0)"},
    {"AudioCodecInfo::Codec", 1, "codec", "uint8", "7", "0"},
    {"VideoCodecInfo::Codec", 1, "codec", "uint8", "7", "0"},
    {"VideoCodecInfo::Codec", 3, "volHeader", "bool", "1", "0"},
    {"AudioCodecInfo", 1, "codecs", "object[]", "{}", "{}"},
    {"VideoCodecInfo", 1, "codecs", "object[]", "{}", "{}"},
    {"EncodingPerformanceCaps", 1, "encoding", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 2, "resolution", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 3, "quality", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 4, "bitrate", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 5, "ips", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 6, "performance", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 7, "resolutionInfo", "object[]", "{}", "{}"},
    {"EncodingPerformanceCaps", 8, "multiViewInfo", "object", "(0,(0,0),(0,0))", "(0,(0,0),(0,0))"},
    {"EncodingPerformanceCaps", 9, "qualityType", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 10, "compatibleType", "uint8", "0", "0"},
    {"EncodingPerformanceCaps", 11, "compatibleFrom", "uint8[]", "{}", "{}"},
    {"EncodingPerformanceCaps", 12, "compatibleTo", "uint8[]", "{}", "{}"},
    {"EncodingPerformanceCaps", 13, "resolutionModes", "object[]", "{}", "{}"},
    {"EncodingPerformanceCaps", 14, "supportSensorFrameRate", "uint8", "0", "0"},

    {"EventCaps", 1, "events", "int32[]", "{}", "{}"},
    {"EventCaps", 2, "type", "uint8", "0", "0"},
    {"EventCaps", 3, "networkEventSupportType", "uint8[]", "{}", "{}"},
    {"EventCaps", 4, "externalInfoSupportType", "uint8[]", "{}", "{}"},
    {"EventCaps", 5, "userDefinedEvents", "uint16[]", "{}", "{}"},
    {"EventCaps", 6, "networkAlarmEvents", "int32[]", "{}", "{}"},
    {"EventCaps", 7, "anprEventSnapshotTypes", "uint8[]", "{}", "{}"},
    {"EventCaps", 8, "bestShotFrameTypes", "uint8[]", "{}", "{}"},

    {"AnprSupportCaps", 1, "anprVersion", "uint8", "0", "0"},
    {"AnprSupportCaps", 2, "anprCount", "uint8", "0", "0"},
    {"AnprSupportCaps", 3, "localAnprCount", "uint8", "0", "0"},
    {"AnprSupportCaps", 4, "remoteAnprCount", "uint8", "0", "0"},
    {"CharacterSetCaps", 1, "characterSet", "uint8", "0", "0"},
    {"ClientSupportCaps", 1, "sfoSupportVersion", "uint8", "0", "0"},
    {"ClientSupportCaps", 2, "vaMetadataObjectPackVersion", "uint8", "1", "0"},
    {"LocalBackupSupportCaps", 1, "supportTypes", "uint8[]", "{0}", "{}"},
    {"CloudSupportCaps", 1, "supportTypes", "uint8[]", "{}", "{}"},
    {"CommonServerInfo", 1, "dvrCommonInfo", "uint16[]", "{}", "{}"},
    {"StreamChannelControlCaps", 1, "extraCommands", "uint16[]", "{}", "{}"},
    {"SivraDeviceInfoCaps", 1, "deviceType", "uint16", "0", "0"},
    {"IpModeCaps", 1, "ipMode", "uint8", "0", "0"},
    {"IpModeCaps", 2, "installerMode", "uint8", "0", "0"},
    {"IpModeCaps", 3, "dualIpType", "uint8", "1", "1"},
    {"NetworkDeviceInfoCaps", 1, "alarmInCount", "uint8", "0", "0"},
    {"NetworkDeviceInfoCaps", 2, "alarmOutCount", "uint8", "0", "0"},
    {"PortDeviceCaps", 1, "portCount", "uint8", "0", "0"},
    {"PortDeviceCaps", 2, "poePortCount", "uint8", "0", "0"},
    {"PortDeviceCaps", 3, "extenderPortCount", "uint8", "0", "0"},
    {"RecordDbCaps", 1, "type", "uint8", "2", "2"},
    {"RecordDbCaps", 2, "bankVersion", "uint8", "0", "0"},
    {"SDRecordingCaps", 1, "remoteRecFailoverType", "uint8", "0", "0"},
    {"SDRecordingCaps", 2, "remoteRecFailoverProtocols", "uint8[]", "{}", "{}"},
    {"SDRecordingCaps", 3, "remoteRecMultiChannelFailoverType", "uint8", "0", "0"},
    {"SnmpSupportCaps", 1, "version", "uint8", "0", "0"},
    {"SnmpSupportCaps", 2, "supportMibs", "uint8[]", "{}", "{}"},
    {"TextInSearchCaps", 1, "version", "uint8", "0", "0"},
    {"TextInSearchCaps", 2, "matchWholeWord", "bool", "0", "0"},
    {"TextInSearchCaps", 3, "transactionWise", "bool", "0", "0"},
    {"VehicleSupportCaps", 1, "version", "uint8", "0", "0"},
    {"VehicleSupportCaps", 2, "supportDataTypes", "uint8[]", "{}", "{}"},

    // A source's members keep their values when absent.
    {"VideoSourceSpec", 1, "resolution", "object", "(0,0)", "(0,0)"},
    {"VideoSourceSpec", 2, "ips", "uint8", "0", "0"},
    {"VAAnalyzeCaps", 1, "deviceCount", "uint8", "0", "0"},
    {"VAAnalyzeCaps", 2, "analyzeTypes", "uint16[]", "{}", "{}"},
    {"VAAnalyzeCaps", 3, "cameraShareVersion", "uint8", "0", "0"},
    {"VAAnalyzeCaps", 4, "vaEngineType", "uint8", "0", "0"},
    {"VAAnalyzeCaps", 5, "minimumVideoSourceSpec", "object", "((0,0),0)", "((0,0),0)"},
    {"VAAnalyzeCaps", 6, "maximumVideoSourceSpec", "object", "((0,0),0)", "((0,0),0)"},
    {"VAAnalyzeCaps", 7, "vaRecognitionInfoVersion", "uint8", "0", "0"},
    {"MobileStreamingCaps", 1, "resolutions", "object[]", "{}", "{}"},
};

// Collects the rows that describeFields reports for each record type, one record after another.
// The order of the calls is part of the contract: the test compares by index, so it has to follow
// the order of the records in expectedRows. A new record needs its call and its expected rows at
// the same place in both lists, otherwise each row after it is compared with a row of another
// record.
std::vector<FieldRow> actualRows() {
    std::vector<FieldRow> rows;
    // Appends at the end, so the rows of one record stay together and in the order describeFields
    // returned them. The parameter is taken by value, which lets each call pass its temporary list
    // directly.
    const auto add = [&rows](std::vector<FieldRow> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    // This record shows why the table has two value columns. A fresh matVersion is 0 but an empty
    // group turns it into 255, and streamCountMapKey goes from an empty map to {0:1}, so an absent
    // item is not the same as a default here. streamCount is 1 in both columns. The keys go from
    // 20 to 22, and no row stands for 21.
    add(describeFields<RemoteWatchCaps>("RemoteWatchCaps"));
    // Here the change mostly goes the other way: a fresh record announces versions that an empty
    // group takes back. segmentLessSearchVersion falls from 4 to 0, the versions under keys 14,
    // 22, 24 and 28 fall from 1 to 0, and the map under key 19 goes from {3:6,9:2} to empty.
    // Changing a default in the record therefore touches the fresh column only, and changing the
    // fallback for an absent item touches the last column only.
    add(describeFields<RemoteSearchCaps>("RemoteSearchCaps"));
    // supportAudioRecording is 1 both fresh and after an empty group, so a stored record that
    // lacks the item still reads as 1. The other scalars of this record read as 0 in that case.
    add(describeFields<RemoteRecordCaps>("RemoteRecordCaps"));
    // Two members start at 1 and drop to 0 when their items are absent: existPlayer and
    // sizeMeasurerVersion. A record read from an empty group is therefore not equal to a fresh
    // one.
    add(describeFields<RemoteClipCopyCaps>("RemoteClipCopyCaps"));
    // extraPtzCommands is the one list of signed 16-bit values in the table. The type column is
    // compared as well, so switching the member to uint16 would fail here even though its values
    // stay empty.
    add(describeFields<RemotePtzCaps>("RemotePtzCaps"));
    add(describeFields<RemoteAudioCaps>("RemoteAudioCaps"));
    add(describeFields<RemoteArchiveCaps>("RemoteArchiveCaps"));
    // The nested types get rows of their own before the record that contains them. The name passed
    // in is the text of the first column, so it has to match the table exactly, here without the
    // enclosing class.
    add(describeFields<EncodingPerformanceCaps::ResolutionInfo>("ResolutionInfo"));
    // The two sizes inside this type print as (0,0), and the whole type prints as (0,(0,0),(0,0))
    // when EncodingPerformanceCaps lists it under key 8. A member added to the nested type would
    // change both places.
    add(describeFields<EncodingPerformanceCaps::MultiViewInfo>("MultiViewInfo"));
    // The codecs' fresh values are the constructor's.
    add(describeFields<AudioCodecInfo::Codec>("AudioCodecInfo::Codec", [] { return AudioCodecInfo::Codec(7); }));
    // The factory passes 7 and true because both differ from what an empty group leaves, which is
    // 0 and false. Starting from 0 and false, the two value columns would be equal and the row
    // could not show that absent items reset the members. The keys of this codec are 1 and 3.
    add(describeFields<VideoCodecInfo::Codec>("VideoCodecInfo::Codec", [] { return VideoCodecInfo::Codec(7, true); }));
    add(describeFields<AudioCodecInfo>("AudioCodecInfo"));
    add(describeFields<VideoCodecInfo>("VideoCodecInfo"));
    // Keys 2 and 3 of the multi-view object and the lists under 7 and 13 all hold the size type
    // described above. The fallback that fills resolutionModes from resolutionInfo does not show
    // in these rows, because an empty group offers no frame size to fall back on and the result
    // stays {}.
    add(describeFields<EncodingPerformanceCaps>("EncodingPerformanceCaps"));
    // The reading column starts from a fresh record, so it cannot tell a member that keeps its
    // value from one that is set to 0. The type is such a case: it shows 0 twice here, and the
    // event tests start it at 7 to see that it is kept.
    add(describeFields<EventCaps>("EventCaps"));
    add(describeFields<AnprSupportCaps>("AnprSupportCaps"));
    add(describeFields<CharacterSetCaps>("CharacterSetCaps"));
    // vaMetadataObjectPackVersion is 1 in a fresh record and 0 after an empty group, while its
    // neighbour sfoSupportVersion shows 0 in both columns.
    add(describeFields<ClientSupportCaps>("ClientSupportCaps"));
    // A fresh record holds one entry, the value 0, so its list is not empty. An empty group
    // removes that entry: {0} becomes {}. CloudSupportCaps has an item of the same name and type
    // but starts empty.
    add(describeFields<LocalBackupSupportCaps>("LocalBackupSupportCaps"));
    add(describeFields<CloudSupportCaps>("CloudSupportCaps"));
    add(describeFields<CommonServerInfo>("CommonServerInfo"));
    add(describeFields<StreamChannelControlCaps>("StreamChannelControlCaps"));
    // deviceType is the only single 16-bit value in the table; the other uint16 fields are lists
    // or map values.
    add(describeFields<SivraDeviceInfoCaps>("SivraDeviceInfoCaps"));
    // dualIpType stays 1 when its item is absent, unlike the two modes beside it, which show 0 in
    // both columns.
    add(describeFields<IpModeCaps>("IpModeCaps"));
    add(describeFields<NetworkDeviceInfoCaps>("NetworkDeviceInfoCaps"));
    add(describeFields<PortDeviceCaps>("PortDeviceCaps"));
    // The type is 2 in both columns, so absence of the item has to leave 2 and not the usual 0.
    add(describeFields<RecordDbCaps>("RecordDbCaps"));
    add(describeFields<SDRecordingCaps>("SDRecordingCaps"));
    // The version shows 0 twice in this record and in the two after it, yet they treat absence
    // differently: the device tests see a version of 3 reset to 0 here, while TextInSearchCaps and
    // VehicleSupportCaps keep theirs.
    add(describeFields<SnmpSupportCaps>("SnmpSupportCaps"));
    add(describeFields<TextInSearchCaps>("TextInSearchCaps"));
    add(describeFields<VehicleSupportCaps>("VehicleSupportCaps"));
    // Described on its own first, then twice inside VAAnalyzeCaps, where the same value prints as
    // ((0,0),0): the size, followed by ips.
    add(describeFields<VAAnalyzeCaps::VideoSourceSpec>("VideoSourceSpec"));
    add(describeFields<VAAnalyzeCaps>("VAAnalyzeCaps"));
    add(describeFields<MobileStreamingCaps>("MobileStreamingCaps"));
    return rows;
}

// Walks both lists side by side by index, without looking up keys or names. A field inserted in
// the middle of a record therefore makes its own row and the rows after it differ, and leaves one
// surplus row at the end. The first failure is the one that points at the change.
TEST(CapsFieldTableTest, EveryFieldAsItsTableSays) {
    const auto actual = actualRows();
    // Runs to the end of the longer list so that surplus rows on either side are reported. With 3
    // actual and 5 expected rows, indexes 0 to 2 are compared and 3 and 4 are reported as missing.
    for (size_t i = 0; i < std::max(actual.size(), expectedRows.size()); ++i) {
        if (i >= actual.size()) {
            // The bounds are tested before either list is indexed, because operator[] of a vector
            // does not check. In this branch the index is still inside expectedRows, since the
            // loop ends at the larger of the two sizes. ADD_FAILURE does not leave the test, so
            // the remaining rows are reported too.
            ADD_FAILURE() << "missing field: " << expectedRows[i];
        } else if (i >= expectedRows.size()) {
            ADD_FAILURE() << "unexpected field: " << actual[i];
        } else {
            // Compares whole rows, so a wrong type or key fails just like a wrong value. The check
            // is non-fatal, which lets one run list each row that differs.
            EXPECT_EQ(actual[i], expectedRows[i]);
        }
    }
}

}  // namespace
}  // namespace Morv
