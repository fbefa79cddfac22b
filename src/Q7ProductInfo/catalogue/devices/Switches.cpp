// Switch families 900000 and 2160000 and their models. No switch re-derives a capability
// after loading.
#include "Q7ProductInfo/catalogue/devices/Switches.h"

namespace Morv {

using namespace catalogue;

// Builds the switches from the category in two ways. Models of family 900000 go through this
// constructor, which appends the model code and sets the access, function, SNMP and admin values,
// and then add a port count. The single model of 2160000 skips any such profile and constructs the
// category directly with its family code. The table at the end maps the stored codes to the
// classes.
Q7ProductInfo_Family900000::Q7ProductInfo_Family900000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Switch(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = 0, access.supportSSL = 0, access.supportRtp = 0, access.supportRtsp = 0;
    access.supportAdmin = 1;
    access.supportWatch = access.supportSearch = access.supportAudio = access.supportRecord = 0;
    access.supportPelvane = access.supportNamvo = access.supportDdns = access.supportOnvif = access.supportVnc = 0;
    access.supportPush = 0, access.supportNemlo = 0, access.portType = 0;
    characterSetCaps.characterSet = 0;
    // Uses replace where other device files use add, so that the list is {1, 2} whatever the
    // category put there.
    replace(functionCaps.supportNegotiations, {1, 2});
    functionCaps.supportPse = true;
    snmpSupportCaps.version = 2;
    replace(snmpSupportCaps.supportMibs, {2, 10});
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = 0, admin.upgradeType = 2;
    admin.eventLog = 0, admin.debugLog = 1, admin.setupWithExclusion = 0, admin.setupWithExcludeVersion = 0;
    admin.partialSetup = 0, admin.partialSetupVersion = 0, admin.logType = 0, admin.logSearchFilter = 0;
    // Emptied explicitly, as are the control types below, so that nothing the category listed
    // stays on offer.
    admin.remoteResetTypes.clear();
    admin.deviceInfo = 0, admin.beepControl = 0, admin.uPnPCheckVersion = 0;
    admin.deviceControlVersion = 0, admin.dulvSetupType = 0, admin.dulvSetupTypeDefault = 0;
    admin.deviceControlTypes.clear();
}

}  // namespace Morv

Q7_RECORDER_MODEL(Q7ProductInfo_Model900001, 900001, Q7ProductInfo_Family900000) { deviceCaps.portCount = 8; }
Q7_RECORDER_MODEL(Q7ProductInfo_Model900002, 900002, Q7ProductInfo_Family900000) { deviceCaps.portCount = 16; }

// The one model of 2160000 builds the category itself.
Q7_MODEL_CLASS_(Q7ProductInfo_Model2160001, 2160001, Q7ProductInfo_Family2160000, (uint32_t oem, const Q7String& name))
Morv::Q7ProductInfo_Model2160001::Q7ProductInfo_Model2160001(uint32_t oem, const Q7String& name)
    : Q7ClonesAs(1, Q7ProductInfo_Family2160000::familyCode, oem, name) {
    // None of the 900000 values apply here: apart from the appended code and the 26 ports, this
    // model keeps what the category constructor set.
    modelLine.push_back(productCode);
    deviceCaps.portCount = 26;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t networkSwitch = Q7ProductInfo::TYPE_SWITCH;

// Code 7000 is the category; neither family code has an entry of its own.
constexpr std::array switches = {
    category<Q7ProductInfo_Switch>(networkSwitch, 7000),
    oemName<Q7ProductInfo_Model900001>(networkSwitch, 900001),
    oemName<Q7ProductInfo_Model900002>(networkSwitch, 900002),
    oemName<Q7ProductInfo_Model2160001>(networkSwitch, 2160001),
};
// New models go in by code, or the build stops.
static_assert(sortedAndUnique(switches));

}  // namespace

std::span<const Entry> switchEntries() { return switches; }

}  // namespace Morv::catalogue
