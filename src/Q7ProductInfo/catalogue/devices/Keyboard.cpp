// Keyboard family 80000 and its models 80001 and 80002.
#include "Q7ProductInfo/catalogue/devices/Keyboard.h"

namespace Morv {

using namespace catalogue;

// Builds family 80000 in layers. The family constructor sets the shared values and appends the
// model code to the model line; each model's body then runs and replaces the device count of 0
// with 999. After loading, adjustCapsAfterLoad reads the last entry of that model line to decide
// whether the stored record needs two admin values filled in. The table at the end ties the codes
// 80001 and 80002 to their classes.
Q7ProductInfo_Family80000::Q7ProductInfo_Family80000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Keyboard(1, oem, name) {
    auto& access = remoteAccessableCaps;
    access.encryptPassword = 0, access.supportSSL = 1, access.supportRtp = 0, access.supportRtsp = 0;
    access.supportAdmin = 1, access.supportWatch = 0, access.supportSearch = 0, access.supportAudio = 0;
    access.supportRecord = 0, access.supportPelvane = 0, access.supportNamvo = 0, access.supportDdns = 0;
    access.supportOnvif = 0, access.supportVnc = 0;
    characterSetCaps.characterSet = 0;
    functionCaps.deviceCount = 0;
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = 0, admin.upgradeType = 2;
    admin.eventLog = 0, admin.debugLog = 1, admin.setupWithExclusion = 0;
    admin.partialSetup = 0, admin.partialSetupVersion = 0, admin.logSearchFilter = 0;
    add(admin.addressConfigurationTypes, {0, 1});
    modelLine.push_back(modelCode);
}

void Q7ProductInfo_Family80000::adjustCapsAfterLoad(Q7ProductInfo_Family80000& keyboard) {
    // The empty test has to come first, because back() on an empty model line is undefined. A
    // record ending in 80002 leaves here unchanged.
    if (keyboard.modelLine.empty() || keyboard.modelLine.back() != 80001) return;
    auto& admin = keyboard.remoteAdminCaps;
    // A stored 0 becomes 2, while a stored 1 stays 1.
    if (admin.upgradeType == 0) admin.upgradeType = 2;
    if (!admin.debugLog) admin.debugLog = 1;
}

}  // namespace Morv

Q7_RECORDER_MODEL(Q7ProductInfo_Model80001, 80001, Q7ProductInfo_Family80000) { functionCaps.deviceCount = 999; }
Q7_RECORDER_MODEL(Q7ProductInfo_Model80002, 80002, Q7ProductInfo_Family80000) {
    functionCaps.deviceCount = 999;
    // The family's values, set again by the model.
    remoteAdminCaps.upgradeType = 2;
    remoteAdminCaps.debugLog = 1;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t keyboard = Q7ProductInfo::TYPE_KEYBOARD;

constexpr std::array keyboards = {
    oemName<Q7ProductInfo_Model80001>(keyboard, 80001),
    oemName<Q7ProductInfo_Model80002>(keyboard, 80002),
};
// A table that fails this check stops the build, so a new model goes in at its place in code
// order.
static_assert(sortedAndUnique(keyboards));

}  // namespace

std::span<const Entry> keyboardEntries() { return keyboards; }

}  // namespace Morv::catalogue
