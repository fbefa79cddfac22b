// The alarm-device category with its family 830000 and model 830001, and the intrusion panel
// B5512 with its panel record.
#include "Q7ProductInfo/catalogue/devices/AlarmDevices.h"

namespace Morv {

using namespace catalogue;

// ---- Alarm-device category ----

Q7ProductInfo_AlarmDevice::OperationCaps::~OperationCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_AlarmDevice::OperationCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_AlarmDevice::OperationCaps)

Q7ProductInfo_AlarmDevice::Q7ProductInfo_AlarmDevice(uint32_t vendor, uint32_t model, uint32_t oem,
                                                     uint16_t firmwareType, const Q7String& name,
                                                     const CameraDescriptor&)
    : Q7ProductInfo_RemoteAccessable(TYPE_ALARM_DEVICE, vendor, categoryCode, oem, name) {
    // The line grows from the general to the particular, because base constructors run first. For
    // model 830001 this step appends 830000, which the family passes as its model, and the family
    // constructor then appends 830001.
    modelLine.push_back(model);
    this->firmwareType = firmwareType;
}

Q7ProductInfo_AlarmDevice::~Q7ProductInfo_AlarmDevice() = default;

// The base records go first and the five alarm records follow under keys 60 to 64. The four
// functions here share the alarmFields table, so a record added there reaches both the archive and
// the stream form.
void Q7ProductInfo_AlarmDevice::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_RemoteAccessable::archiveCaps(archive);
    record::archiveFields(archive, *this, alarmFields);
}

void Q7ProductInfo_AlarmDevice::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_RemoteAccessable::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, alarmFields);
}

void Q7ProductInfo_AlarmDevice::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_RemoteAccessable::writeCaps(stream);
    record::writeFields(stream, *this, alarmFields);
}

// Must take the base part and the table in the same order in which writeCaps puts them out.
void Q7ProductInfo_AlarmDevice::readCaps(Q7Stream& stream) {
    Q7ProductInfo_RemoteAccessable::readCaps(stream);
    record::readFields(stream, *this, alarmFields);
}

Q7ProductInfo_Family830000::Q7ProductInfo_Family830000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_AlarmDevice(1, familyCode, oem, firmwareType, name, descriptor) {
    // The base class has already appended the family code, so only the model code is added here.
    modelLine.push_back(modelCode);
    // The first descriptor byte is the IP mode; the second goes to the password recovery setup
    // further down.
    ipModeCaps.ipMode = descriptor[0];

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportAdmin = access.supportWatch = true;
    access.supportPelvane = true;
    access.supportRtp = access.supportRtsp = access.supportSearch = access.supportAudio = false;
    access.supportRecord = access.supportNamvo = access.supportDdns = access.supportOnvif = false;
    access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 0;
    access.portType = 1;
    access.saveEncryptionType = 3;
    characterSetCaps.characterSet = 1;

    auto& users = remoteAccessCaps;
    users.adminCount = 4;
    users.watchCount = 6;
    // These zeros agree with the access flags above, where search, record and audio are off;
    // switching one of those on calls for a user count here too.
    users.searchCount = users.recordCount = users.audioInCount = users.audioOutCount = 0;
    users.authorities = 0x8112;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.eventLog = false;
    admin.debugLog = true;
    admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logType = 1;
    admin.logSearchFilter = 0;
    admin.deviceInfo = false;
    admin.beepControl = 0;
    admin.uPnPCheckVersion = 0;
    admin.deviceControlVersion = 0;
    admin.dulvSetupType = 8;
    admin.setupType = 2;
    admin.registerProtocolType = 1;
    // Runs after the plain admin rows, so none of them overwrites what it puts into the admin
    // record.
    Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(admin, static_cast<int32_t>(oem), firmwareType,
                                                                 descriptor[1], false, true);

    add(eventCaps.events, {1, 2, 3, 4, 300000});
    eventCaps.type = 1;
}

// ---- Panel ----

Q7ProductInfo_Bosch::PanelCaps::~PanelCaps() = default;
// The five counts are stored through the fields table in the header, so a new count needs a row
// there with a key of its own.
Q7_TABLE_STREAM(Q7ProductInfo_Bosch::PanelCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_Bosch::PanelCaps)

Q7ProductInfo_Bosch::Q7ProductInfo_Bosch(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                         const PanelCaps& panel)
    : Q7ProductInfo_RemoteAccessable(TYPE_ALARM_DEVICE, vendorCode, familyCode, oem, name), panelCaps(panel) {
    // Only the model code is appended here; the family code goes to the base constructor as an
    // argument.
    modelLine.push_back(modelCode);
}

Q7ProductInfo_Bosch::~Q7ProductInfo_Bosch() = default;

// The panel overrides the outer archive call, not the caps hooks that the alarm-device category
// uses. Its record therefore follows the complete base product, under key 200.
void Q7ProductInfo_Bosch::archive(Q7Archive& archive) const {
    Q7ProductInfo_RemoteAccessable::archive(archive);
    archive.writeObject(panelCapsKey, panelCaps, u"PanelCaps");
}

void Q7ProductInfo_Bosch::unarchive(Q7Archive& archive) {
    Q7ProductInfo_RemoteAccessable::unarchive(archive);
    archive.readObject(panelCapsKey, panelCaps);
}

void Q7ProductInfo_Bosch::write(Q7Stream& stream) const {
    Q7ProductInfo_RemoteAccessable::write(stream);
    panelCaps.write(stream);
}

// The stream form passes no key for the panel record, so position alone identifies it: the base
// product has to be read in full first, as write puts it out.
void Q7ProductInfo_Bosch::read(Q7Stream& stream) {
    Q7ProductInfo_RemoteAccessable::read(stream);
    panelCaps.read(stream);
}

// Turns on only the encrypted password and SSL among the connection flags. Everything concerning
// panel size stays in panelCaps, which the base constructor copies from the argument.
Q7ProductInfo_BOSCH_B5512::Q7ProductInfo_BOSCH_B5512(uint32_t oem, const Q7String& name, const PanelCaps& panel)
    : Q7ProductInfo_Bosch(productCode, oem, name, panel) {
    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = true;
    access.supportRtp = access.supportRtsp = access.supportAdmin = access.supportWatch = false;
    access.supportSearch = access.supportAudio = access.supportRecord = access.supportPelvane = false;
    access.supportNamvo = access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 0;
    access.portType = 1;
    access.saveEncryptionType = 3;
    characterSetCaps.characterSet = 1;
}

// The copy constructor brings over every member, then the panel record is reset. A panel read with
// areaCount 8 thus gives a clone with areaCount 0, and a caller that needs the counts must copy
// panelCaps itself. The clone is allocated with new.
Q7Object* Q7ProductInfo_BOSCH_B5512::clone() const {
    auto* copy = new Q7ProductInfo_BOSCH_B5512(*this);
    copy->panelCaps = PanelCaps();
    return copy;
}

}  // namespace Morv

Q7_CAMERA_MODEL(Q7ProductInfo_Model830001, 830001, Q7ProductInfo_Family830000) {
    // The family constructor leaves deviceCaps alone, so the alarm inputs and outputs are set by
    // the model.
    deviceCaps.alarmInCount = 8;
    deviceCaps.alarmOutCount = 4;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t alarm = Q7ProductInfo::TYPE_ALARM_DEVICE;

Q7ProductInfo* buildPanel(const Entry&, const Input& in) {
    // The factory has no counts to offer, so the panel starts with all five at 0 until a stored
    // record is read into it. The firmware type of the input is not used, as the panel constructor
    // has no parameter for it.
    const Q7ProductInfo_Bosch::PanelCaps panel;
    return new Q7ProductInfo_BOSCH_B5512(in.oem, in.name, panel);
}

constexpr std::array alarmDevices = {
    categoryCamera<Q7ProductInfo_AlarmDevice>(alarm, 9100),
    Entry{alarm, 830001, Shape::Camera, {.autoIris = 0}, 0, &buildCamera<Q7ProductInfo_Model830001>},
    Entry{alarm, 1960001, Shape::OemNamePanel, {}, 0, &buildPanel},
};
// A misplaced or repeated entry stops the build. The order here is 9100, 830001, 1960001; the
// family codes 830000 and 1960000 have no entries.
static_assert(sortedAndUnique(alarmDevices));

}  // namespace

// The span refers to a constant array with static storage, so it stays valid after the call.
std::span<const Entry> alarmDeviceEntries() { return alarmDevices; }

}  // namespace Morv::catalogue
