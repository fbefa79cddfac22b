// IP-camera sub-family 392000 and its model 392001.
#include "Q7ProductInfo/catalogue/cameras/Family392000.h"

#include "Q7ProductInfo/catalogue/cameras/Family860000.h"

namespace Morv {

using namespace catalogue;

// Builds a live-only camera on top of sub-family 391000. The base constructor runs first, the
// constructor here appends the model code and sets the installer mode, and the body of 392001 then
// overrides inherited values and extends inherited lists. That order matters, because the body
// withdraws search values the bases have set. adjustCapsAfterLoad finally sets the PTZ type again
// by model code.
Q7ProductInfo_Family392000::Q7ProductInfo_Family392000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family391000(392000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    setInstallerModeOfKind1(*this, descriptor);
}

// Repeats the PTZ type from the model body, so that 392001 has type 1 whatever value was loaded.
void Q7ProductInfo_Family392000::adjustCapsAfterLoad() {
    if (modelCodeOf(*this) == 392001) remotePtzCaps.ptzType = 1;
}

}  // namespace Morv

// Live only: the search, clip-copy and record-database values of the base families withdrawn.
Q7_CAMERA_MODEL(Q7ProductInfo_Model392001, 392001, Q7ProductInfo_Family392000) {
    remoteWatchCaps.matVersion = 2;
    encodingPerformanceCaps.multiViewInfo.maxResolution = Resolution(3840, 2160);
    remoteAccessableCaps.supportSearch = false;
    assign(deviceCaps.audioInCount, deviceCaps.audioOutCount, deviceCaps.alarmInCount, deviceCaps.alarmOutCount)(
        1, 1, 1, 1);
    auto& users = remoteAccessCaps;
    // No search users, hence 0x5D2 without the 0x3000 bits that the search models of 320000 and
    // 490000 carry (0x35D2).
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(0, 10, 1, 0x5D2);
    assign(remoteAdminCaps.eventLog, remoteAdminCaps.uPnPCheckVersion)(0, 1);
    assign(remoteWatchCaps.supportRequestKeyFrame, remoteWatchCaps.audioSync)(1, 1);
    remotePtzCaps.ptzType = 1;
    // Drops bit 0 only; the other inherited bits stay.
    remoteClipCopyCaps.includeData &= ~0x1u;
    remoteAudioCaps.type = 4;
    withdrawSearchAndClipCopy(*this);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    recordDbCaps.type = 0;
    add(remoteAdminCaps.addressConfigurationTypes, {0, 1});
    add(remoteWatchCaps.codecs, {1, 3});
    append(remotePtzCaps.extraPtzCommands, {0});
    addAudioCodecs(audioCodecInfo, {4, 5, 14});
    // Events 1 to 4 belong to the alarm input and 500000 and 500001 to the audio set above.
    add(eventCaps.events, {1, 2, 3, 4, 500000, 500001});
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    initCommonModelCaps(descriptor, false, false, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family392000Cameras = {
    camera<Q7ProductInfo_Model392001>(392001, 1),
};
// Checked at compile time, also for rows added later.
static_assert(sortedAndUnique(family392000Cameras));

}  // namespace

std::span<const Entry> family392000Entries() { return family392000Cameras; }

}  // namespace Morv::catalogue
