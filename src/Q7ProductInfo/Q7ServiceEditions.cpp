/*
 * Gives the models of the Dolmir and Vesnar lines their starting values, with one overload for
 * each service layout. The constructor of an edition line that takes a model code calls these
 * after the service's own constructor. Plain members are therefore overwritten, while the sets are
 * added to and keep what they already hold. Only the recording overload looks at the line code.
 */
#include "Q7ProductInfo/Q7ServiceEditions.h"

#include <array>

namespace Morv {

namespace {

// Reads the second digit of a five-digit code: 32021 / 1000 is 32, and 32 % 10 is 2, so it is
// Vesnar; 31021 gives 1.
bool isVesnarLine(uint32_t lineCode) { return lineCode / 1000 % 10 == 2; }

// Vesnar recording models of this OEM also carry the event code 1000000.
constexpr uint32_t vesnarAlarmEventOem = 110;

// clang-format off
constexpr std::array<int32_t, 70> monitoringEditionEvents = {
    1, 2, 3, 4, 100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204, 205, 206, 300, 301, 303, 304,
    400000, 400001, 100000, 100001, 100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005,
    200006, 200007, 200008, 300000, 300001, 300002, 300003, 300004, 300005, 300006, 300007, 300008,
    300009, 300011, 300012, 300013, 300014, 1200000000, 1200000001, 1100000000, 1100000001,
    1100000002, 1100000003, 1100000004, 1100000100, 1100000101, 1210000000, 1210000001, 1210000002,
    1210000003, 1000000, 1000001, 1000010, 1000011, 120, 121, 300010,
};
// clang-format on

constexpr std::array<int32_t, 12> recordingEditionEvents = {1,   5,   100,    201, 203,     104,
                                                            205, 500000, 300, 120, 1000010, 1000011};

}  // namespace

void setEditionValues(Q7ZelboAdministrationLayout& info, uint32_t) {
    auto& admin = info.remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.eventLog = false;
    admin.debugLog = false;
    admin.setupWithExclusion = false;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logSearchFilter = 0;
    admin.dulvSetupType = 1;
    admin.dulvSetupTypeDefault = 1;
    admin.addressConfigurationTypes.insert({0, 1});
}

void setEditionValues(Q7ZelboMonitoringLayout& info, uint32_t) {
    // The list differs from the plain monitoring service's: it lacks 400, 401, 600, 601, 700, 701,
    // 1100000200 and 1100000201.
    info.eventCaps.events.insert(monitoringEditionEvents.begin(), monitoringEditionEvents.end());
    info.eventCaps.networkEventSupportType.insert(3);
}

void setEditionValues(Q7ZelboRecordingLayout& info, uint32_t lineCode) {
    const bool vesnar = isVesnarLine(lineCode);
    const bool alarmEvent = vesnar && info.oem == vesnarAlarmEventOem;

    auto& search = info.remoteSearchCaps;
    search.version = 3;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.externalFandor = false;
    search.audioPlay = true;
    search.events.insert(recordingEditionEvents.begin(), recordingEditionEvents.end());
    if (alarmEvent) search.events.insert(1000000);
    search.snapshotSearch = 1;
    search.virtualChannelMap = 0;

    auto& clip = info.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = true;
    clip.encryptPassword = true;
    clip.availableChannels = false;
    clip.includeTextIn = true;
    clip.excludePlayer = true;
    clip.existPlayer = vesnar;
    clip.partialClip = true;
    clip.assignOffset = true;
    clip.includeData = 1;

    info.eventCaps.events.insert(recordingEditionEvents.begin(), recordingEditionEvents.end());
    // Repeats the addition made to the search events, so that both sets offer the same codes.
    if (alarmEvent) info.eventCaps.events.insert(1000000);
    info.eventCaps.type = 2;
}

}  // namespace Morv
