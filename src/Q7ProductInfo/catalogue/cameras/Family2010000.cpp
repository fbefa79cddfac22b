// IP-camera family 2010000 and its models 2010001 to 2010003. OEM 200 gets neither the
// 5-megapixel modes nor the event log, six event codes fewer, and from the models a reduced
// search and no audio or alarm values. Reads back with the installer-mode rule.
#include "Q7ProductInfo/catalogue/cameras/Family2010000.h"

#include "Q7ProductInfo/catalogue/cameras/SearchAudioBlock.h"

namespace Morv {

using namespace catalogue;

Q7ProductInfo_Family2010000::Q7ProductInfo_Family2010000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 2010000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyIpModeAndKind(*this, descriptor);
    const bool oem200 = oem == 200;
    applyFixedCameraRows(*this);
    remoteAccessableCaps.supportAudio = false;
    if (!oem200) remoteAdminCaps.eventLog = true;
    remoteWatchCaps.xframe = false;
    remoteWatchCaps.remoteAudioCommandVersion = 1;
    applySensorResolutions(*this, {2592, 1456}, {2592, 1944}, !oem200);
    applyEncoderRows(*this, {2592, 1944});
    applyCompatibleType38(0);
    add(remoteWatchCaps.codecs, {2, 4});
    add(eventCaps.events, {100, 101, 300000});
    if (!oem200) add(eventCaps.events, {10, 11, 104, 105, 205, 206});
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2010001, 2010001, Q7ProductInfo_Family2010000) {
    applySearchAudioBlock(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2010002, 2010002, Q7ProductInfo_Family2010000) {
    applySearchAudioBlock(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2010003, 2010003, Q7ProductInfo_Family2010000) {
    applySearchAudioBlock(*this);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2010000 = {
    camera<Q7ProductInfo_Model2010001>(2010001, 1),
    camera<Q7ProductInfo_Model2010002>(2010002, 1),
    camera<Q7ProductInfo_Model2010003>(2010003, 1),
};
static_assert(sortedAndUnique(family2010000));

}  // namespace

std::span<const Entry> family2010000Entries() { return family2010000; }

}  // namespace Morv::catalogue
