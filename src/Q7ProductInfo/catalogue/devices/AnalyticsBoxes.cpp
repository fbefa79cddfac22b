// Video-analytics box families 580000, 581000, 582000 and 583000 and their models. The four
// families are one table with a column each; every model sets its analytics record and the
// user counts that follow from it.
#include "Q7ProductInfo/catalogue/devices/AnalyticsBoxes.h"

namespace Morv {

using namespace catalogue;

namespace {

using Spec = Q7ProductInfoCaps::VAAnalyzeCaps::VideoSourceSpec;

// The columns of the family table.
enum Box : size_t { B580000, B581000, B582000, B583000 };

// Writes the rows of one family into a freshly built box. A set call with braces picks the value
// at column b, and keep leaves the field as the base class made it: for upgradeType, B581000 gives
// 0 and the other three give 2. The column order must match the Box enumerators. A null ipMode
// leaves the IP mode unchanged.
void applyBoxProfile(Q7ProductInfo_VADevice& d, Box b, const uint8_t* ipMode) {
    // columns: 580000, 581000, 582000, 583000
    if (ipMode) d.ipModeCaps.ipMode = *ipMode;
    set(d.ipModeCaps.dualIpType, b, {keep, 0, 0, 0});
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = 1, access.supportSSL = 1;
    access.supportRtp = 0, access.supportRtsp = 0;
    access.supportPush = 0, access.supportNemlo = 0;
    access.portType = 1;
    access.saveEncryptionType = 3;
    access.supportAdmin = 1, access.supportWatch = 1;
    set(access.supportSearch, b, {keep, keep, 0, 0});
    access.supportAudio = 0;
    access.supportRecord = 1;
    access.supportPelvane = access.supportNamvo = access.supportDdns = access.supportOnvif = access.supportVnc = 0;
    d.characterSetCaps.characterSet = 0;
    addVideoCodecs(d.videoCodecInfo, {4, 7});
    // These counts are not final for a model. setBoxAnalytics runs later and overwrites the
    // record, search and audio counts, so the 0 for recordCount becomes 4 in model 580001. The
    // admin and watch counts survive, except in model 581001, which sets its own.
    auto& users = d.remoteAccessCaps;
    set(users.adminCount, b, {4, keep, 4, 4}), set(users.watchCount, b, {6, keep, 6, 6});
    set(users.searchCount, b, {keep, keep, 0, 0});
    set(users.recordCount, b, {0, keep, 0, 0});
    set(users.audioInCount, b, {keep, keep, 0, 0}), set(users.audioOutCount, b, {keep, keep, 0, 0});
    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = 0;
    set(admin.upgradeType, b, {2, 0, 2, 2});
    set(admin.eventLog, b, {keep, keep, 0, 0});
    admin.debugLog = 1;
    admin.setupWithExclusion = 1;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = 1, admin.partialSetupVersion = 1;
    admin.logType = 1;
    admin.logSearchFilter = 0;
    // Replaces the whole list for three families; family 581000 keeps the one from its base class.
    if (b != B581000) replace(admin.remoteResetTypes, {4});
    admin.deviceInfo = 1;
    admin.beepControl = admin.uPnPCheckVersion = 0, admin.deviceControlVersion = 0;
    admin.dulvSetupType = 1, admin.dulvSetupTypeDefault = 1;
    admin.setupType = 2;
    set(admin.remoteUpgradeProtocolVersion, b, {keep, 0, keep, keep});
    admin.registerProtocolType = 1;
    set(d.portDeviceCaps.portCount, b, {keep, keep, 2, 2});
    set(d.portDeviceCaps.extenderPortCount, b, {keep, keep, 1, 1});
    // The sets differ by family: 582000 lacks 800027 and 800028 of the 581000 set and has 800035
    // and 800036 instead. Family 583000 gets no codes here, because its model adds them.
    auto& events = d.eventCaps.events;
    if (b == B580000) add(events, {800000, 800001, 800002, 800003, 800004, 800005, 800006, 800008, 800009});
    if (b == B581000)
        add(events, {800000, 800001, 800002, 800008, 800009, 800025, 800026, 800027, 800028, 800029, 800030, 800032,
                     800033});
    if (b == B582000)
        add(events, {800000, 800001, 800002, 800008, 800009, 800025, 800026, 800029, 800030, 800032, 800033, 800035,
                     800036});
    d.eventCaps.type = 1;
    if (b == B583000) replace(d.eventCaps.bestShotFrameTypes, {0});
}

// A model's analytics record and the user counts derived from its device count.
void setBoxAnalytics(Q7ProductInfo_VADevice& d, uint8_t deviceCount, std::initializer_list<uint16_t> analyzeTypes,
                     uint8_t engine, uint8_t minimumIps, Spec maximum) {
    // Must run after the family constructor, since it overwrites user counts from the family
    // table. The analysis types are replaced, not added to, so the argument is the complete list.
    auto& va = d.analyzeCaps;
    va.deviceCount = deviceCount;
    replace(va.analyzeTypes, analyzeTypes);
    va.cameraShareVersion = 1;
    va.vaEngineType = engine;
    // The smallest source is 640x360 for every box; only its rate varies, 10 for models 580001 and
    // 581001 and 6 for the other two.
    va.minimumVideoSourceSpec = Spec({640, 360}, minimumIps);
    va.maximumVideoSourceSpec = maximum;
    auto& users = d.remoteAccessCaps;
    // One recording user per analytics device: 32 devices give a recordCount of 32.
    users.recordCount = va.deviceCount;
    users.searchCount = users.audioInCount = users.audioOutCount = 0;
    users.authorities = 0x12;
}

// Each limit is tested on its own, so a valid one that was loaded survives even when the other has
// to be filled in.
void fillInvalidSpecs(Q7ProductInfoCaps::VAAnalyzeCaps& va, const Spec& minimum, const Spec& maximum) {
    if (!va.minimumVideoSourceSpec.isValid()) va.minimumVideoSourceSpec = minimum;
    if (!va.maximumVideoSourceSpec.isValid()) va.maximumVideoSourceSpec = maximum;
}

const Spec uhd30({3840, 2160}, 30);
const Spec fullHd10({1920, 1080}, 10);

}  // namespace

Q7ProductInfo_Family580000::Q7ProductInfo_Family580000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name)
    : Q7ProductInfo_VADevice(1, familyCode, oem, firmwareType, name) {
    modelLine.push_back(modelCode);
    // This family has no IP mode parameter, so the null pointer tells the profile to leave the
    // mode alone.
    applyBoxProfile(*this, B580000, nullptr);
}

Q7ProductInfo_Family581000::Q7ProductInfo_Family581000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const uint8_t& ipMode)
    : Q7ProductInfo_VADevice(1, familyCode, oem, firmwareType, name) {
    modelLine.push_back(modelCode);
    // The profile reads the value through the pointer during the call and does not keep the
    // address, so the caller's byte need not outlive the constructor.
    applyBoxProfile(*this, B581000, &ipMode);
}

Q7ProductInfo_Family582000::Q7ProductInfo_Family582000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const uint8_t& ipMode)
    : Q7ProductInfo_VADevice(1, familyCode, oem, firmwareType, name) {
    modelLine.push_back(modelCode);
    applyBoxProfile(*this, B582000, &ipMode);
}

Q7ProductInfo_Family583000::Q7ProductInfo_Family583000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const uint8_t& ipMode)
    : Q7ProductInfo_VADevice(1, familyCode, oem, firmwareType, name) {
    modelLine.push_back(modelCode);
    applyBoxProfile(*this, B583000, &ipMode);
}

// Brings a loaded box back in line with what construction gives model 580001. The engine type is
// forced to 1 whatever was stored, while the limits are filled only where invalid. Reset type 4 is
// added, so other loaded reset types remain.
void Q7ProductInfo_Family580000::adjustCapsAfterLoad(Q7ProductInfo_Family580000& box) {
    box.analyzeCaps.vaEngineType = 1;
    fillInvalidSpecs(box.analyzeCaps, Spec({640, 360}, 10), uhd30);
    add(box.remoteAdminCaps.remoteResetTypes, {4});
}

void Q7ProductInfo_Family581000::adjustCapsAfterLoad(Q7ProductInfo_Family581000& box) {
    // The same limits that model 581001 is built with, 640x360 at 10 up to 1920x1080 at 10. The
    // stored engine type is left as loaded.
    fillInvalidSpecs(box.analyzeCaps, Spec({640, 360}, 10), fullHd10);
}

void catalogue::adjustPortCountsAfterLoad(Q7ProductInfo_VADevice& box) {
    auto& ports = box.portDeviceCaps;
    // A port count of 0 is taken as not recorded, and all three counts are then written together:
    // 2, 0 and 1, where the 2 and the 1 match the family table for 582000 and 583000. With any
    // other port count nothing changes, not even an extender count of 0.
    if (ports.portCount != 0) return;
    ports.portCount = 2;
    ports.poePortCount = 0;
    ports.extenderPortCount = 1;
}

}  // namespace Morv

Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model580001, 580001, Q7ProductInfo_Family580000) {
    setBoxAnalytics(*this, 4, {0, 1, 2}, 1, 10, uhd30);
}
Q7_MODEL_FW_IPMODE(Q7ProductInfo_Model581001, 581001, Q7ProductInfo_Family581000) {
    setBoxAnalytics(*this, 32, {1, 8, 9, 10, 11}, 4, 10, fullHd10);
    // Comes after setBoxAnalytics because it reads the device count stored there. The 32 devices
    // give 32 admin and 33 watch users; the sum is an int, hence the cast back to one byte.
    remoteAccessCaps.adminCount = analyzeCaps.deviceCount;
    remoteAccessCaps.watchCount = static_cast<uint8_t>(analyzeCaps.deviceCount + 1);
}
Q7_MODEL_FW_IPMODE(Q7ProductInfo_Model582001, 582001, Q7ProductInfo_Family582000) {
    setBoxAnalytics(*this, 4, {0, 1, 8, 10, 11, 12}, 4, 6, fullHd10);
}
Q7_MODEL_FW_IPMODE(Q7ProductInfo_Model583001, 583001, Q7ProductInfo_Family583000) {
    setBoxAnalytics(*this, 4, {3, 5, 6, 7, 14}, 4, 6, fullHd10);
    // Adds to the set that the family left without analytics codes; the event type 1 and the
    // best-shot frame type 0 already come from the family table.
    add(eventCaps.events, {800008, 800009, 800010, 800011, 800012, 800013, 800014, 800015, 800016, 800017, 800018,
                           102, 103, 124, 400, 401, 402});
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t va = Q7ProductInfo::TYPE_VA_DEVICE;

// The factory passes IP mode 0, the first byte of the default descriptor.
template <typename T>
Q7ProductInfo* buildWithIpMode(const Entry&, const Input& in) {
    // A local is enough, because the family constructors copy the byte into the IP mode record
    // while they run.
    const uint8_t ipMode = 0;
    return new T(in.oem, in.firmwareType, in.name, ipMode);
}

// The code and T must name the same model, since the code is the entry's key and T decides what
// gets built.
template <typename T>
constexpr Entry ipModeModel(uint32_t code) {
    return {va, code, Shape::OemFwNameDescriptor, {}, 0, &buildWithIpMode<T>};
}

// Model 580001 uses the plain form because its family takes no IP mode; the other three go through
// buildWithIpMode.
constexpr std::array boxes = {
    categoryFw<Q7ProductInfo_VADevice>(va, 9000),
    oemFwName<Q7ProductInfo_Model580001>(va, 580001),
    ipModeModel<Q7ProductInfo_Model581001>(581001),
    ipModeModel<Q7ProductInfo_Model582001>(582001),
    ipModeModel<Q7ProductInfo_Model583001>(583001),
};
// New entries go in by ascending code, or the build stops here; a 581002, for example, belongs
// between 581001 and 582001.
static_assert(sortedAndUnique(boxes));

}  // namespace

std::span<const Entry> analyticsBoxEntries() { return boxes; }

}  // namespace Morv::catalogue
