// Lamp families 960000, 2490000 and 2630000 and their models. The two later families are the
// first with no audio; 2630000 is 2490000 under its own code.
#include "Q7ProductInfo/catalogue/devices/Lamps.h"

namespace Morv {

using namespace catalogue;

namespace {

// The family-960000 table; a lamp without audio differs in the rows marked by `audio`.
void applyLampProfile(Q7ProductInfo_LampDevice& lamp, const CameraDescriptor& descriptor, bool audio) {
    auto& access = lamp.remoteAccessableCaps;
    lamp.ipModeCaps.ipMode = 0;
    access.supportRtp = 0, access.supportRtsp = 0;
    access.supportRecord = 0, access.supportPelvane = 0;
    access.supportDdns = 0, access.supportOnvif = 0, access.supportVnc = 0, access.supportPush = 0;
    access.supportWatch = 1, access.supportSearch = 0;
    access.encryptPassword = 1, access.supportSSL = 1;
    access.portType = 1, access.saveEncryptionType = 3;
    // The flag goes straight into supportAudio: family 960000 passes true, the other two pass
    // false. The remaining rows of this block are the same for all three families.
    access.supportNamvo = 1, access.supportAdmin = 1, access.supportAudio = audio, access.supportNemlo = 1;
    lamp.characterSetCaps.characterSet = 1;
    auto& users = lamp.item62;
    users.adminCount = 2, users.watchCount = 8, users.searchCount = 0;
    // Audio runs one way: with audio there is one remote output and no input, without it both
    // counts are 0. The device counts in item60 are set to the same pair further down, so keep the
    // two in step.
    users.audioInCount = 0, users.audioOutCount = audio ? 1 : 0;
    users.authorities = 0x12;
    auto& admin = lamp.item61;
    admin.remotePanicRecording = 0, admin.upgradeType = 2;
    admin.debugLog = 1, admin.setupWithExclusion = 1, admin.setupWithExcludeVersion = 2, admin.partialSetup = 1;
    admin.partialSetupVersion = 1, admin.logType = 1, admin.logSearchFilter = 0;
    admin.deviceInfo = 0, admin.beepControl = 0, admin.uPnPCheckVersion = 1;
    admin.deviceControlVersion = 2;
    add(admin.deviceControlTypes, {4});
    admin.dulvSetupType = 8;
    admin.setupType = 2;
    add(admin.addressConfigurationTypes, {0, 1});
    // Reads the lamp's OEM and firmware type, so the category constructor must already have stored
    // them, and takes the second descriptor element. For a lamp built from the table below, whose
    // descriptor is {0, 2, 0, 0, 0}, that element is 2.
    Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(admin, static_cast<int32_t>(lamp.oem),
                                                                 lamp.firmwareType, descriptor[1], false, true);
    lamp.item60.audioInCount = 0, lamp.item60.audioOutCount = audio ? 1 : 0;
    // Written for audio lamps alone; a lamp without audio keeps the list type its category
    // constructor left. The type on the next line is set in both cases, to 2 or 0.
    if (audio) lamp.item63.audioListType = 1;
    lamp.item63.type = audio ? 2 : 0;
}

}  // namespace

// The category constructor runs first with vendor 1, then the model code is appended, and the
// profile comes last so that its rows replace the category's defaults.
Q7ProductInfo_Family960000::Q7ProductInfo_Family960000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_LampDevice(1, familyCode, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyLampProfile(*this, descriptor, true);
}

// Same steps as family 960000 with audio off, which gives audio counts of 0 and an item63 type of
// 0.
Q7ProductInfo_Family2490000::Q7ProductInfo_Family2490000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_LampDevice(1, familyCode, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyLampProfile(*this, descriptor, false);
}

Q7ProductInfo_Family2630000::Q7ProductInfo_Family2630000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_LampDevice(1, familyCode, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyLampProfile(*this, descriptor, false);
}

}  // namespace Morv

Q7_CAMERA_MODEL(Q7ProductInfo_Model960001, 960001, Q7ProductInfo_Family960000) {}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2490001, 2490001, Q7ProductInfo_Family2490000) {}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2630001, 2630001, Q7ProductInfo_Family2630000) {}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t lamp = Q7ProductInfo::TYPE_LAMP_DEVICE;

// The lamp factory passes the descriptor {0, 2, 0, 0, 0}.
template <typename T>
constexpr Entry lampModel(uint32_t code) {
    // Naming the model class as the template argument gives each entry its own builder function,
    // so the table can hold plain function pointers.
    return {lamp, code, Shape::Camera, {.autoIris = 0}, 0, &buildCamera<T>};
}

// Code 9200 stands for the category itself. The family codes, such as 960000, have no entry; their
// models do.
constexpr std::array lamps = {
    categoryCamera<Q7ProductInfo_LampDevice>(lamp, 9200),
    lampModel<Q7ProductInfo_Model960001>(960001),
    lampModel<Q7ProductInfo_Model2490001>(2490001),
    lampModel<Q7ProductInfo_Model2630001>(2630001),
};
// Checked while compiling: a lamp added out of code order, or under a code already listed, stops
// the build.
static_assert(sortedAndUnique(lamps));

}  // namespace

std::span<const Entry> lampEntries() { return lamps; }

}  // namespace Morv::catalogue
