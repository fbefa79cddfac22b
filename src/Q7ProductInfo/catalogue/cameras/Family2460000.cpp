// IP-camera family 2460000 and its models 2460001 to 2460004: fixed cameras with a PTZ type and
// key-frame support; 2460003 and 2460004 have no audio. Reads back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2460000.h"

namespace Morv {

using namespace catalogue;

// Fills in the capabilities of four fixed cameras in two stages. The family constructor writes the
// shared values, starting from the descriptor and the row helpers and then overwriting or
// extending what they left; the model bodies run after it, drop audio where needed and finish with
// initCommonModelCaps. The base receives the family code 2460000, while the concrete model code
// goes into modelLine. The table at the end ties model codes to classes and is handed out as a
// span.
Q7ProductInfo_Family2460000::Q7ProductInfo_Family2460000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 2460000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyIpModeAndKind(*this, descriptor);
    copyAutoIris(*this, descriptor);
    applyFixedCameraRows(*this);
    applyAudioAlarmSearchRows(*this);
    remoteAccessableCaps.supportAudio = false;
    remoteAccessCaps.authorities = 0x35D2;
    remotePtzCaps.ptzType = 1;
    remoteWatchCaps.xframe = true;
    applyEncoderRows(*this, {2592, 1944});
    // OEM 200 gets 0 and every other OEM 1, whatever the firmware type. It follows
    // applyEncoderRows, so this value stands even if the helper wrote the field.
    encodingPerformanceCaps.supportSensorFrameRate = oem == 200 ? 0 : 1;

    applySensorResolutions(*this, {2592, 1456}, {2592, 1944}, true);
    addAudioCodecs(audioCodecInfo, {4, 5, 6, 14});
    append(remotePtzCaps.extraPtzCommands, {0});
    add(remoteWatchCaps.codecs, {2});
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    add(eventCaps.events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200000, 200006, 200007, 200014, 300000,
                           500000, 500001, 1250000000, 1250000001, 1280000000, 1280000001});
    // Clears bit 0 alone and keeps the other bits, so 0x7 would become 0x6.
    remoteClipCopyCaps.includeData &= ~0x1u;
    applyCompatibleType54(0);
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2460001, 2460001, Q7ProductInfo_Family2460000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2460002, 2460002, Q7ProductInfo_Family2460000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2460003, 2460003, Q7ProductInfo_Family2460000) {
    // Has to run in the model body, because the family constructor has added audio codecs by then.
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2460004, 2460004, Q7ProductInfo_Family2460000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2460000 = {
    camera<Q7ProductInfo_Model2460001>(2460001, 0),
    camera<Q7ProductInfo_Model2460002>(2460002, 0),
    camera<Q7ProductInfo_Model2460003>(2460003, 0),
    camera<Q7ProductInfo_Model2460004>(2460004, 0),
};
static_assert(sortedAndUnique(family2460000));

}  // namespace

std::span<const Entry> family2460000Entries() { return family2460000; }

}  // namespace Morv::catalogue
