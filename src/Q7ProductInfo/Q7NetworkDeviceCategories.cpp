/*
 * Stores and loads several categories of network product by one pattern: the base class handles
 * its records first, then a table of the category's own fields follows. Four templates hold that
 * pattern and a macro turns them into a class's four hooks. The keyboard writes its hooks out by
 * hand because its readers have a further step, and KVX has none of its own. Constructors pass the
 * category code to the base and, in most classes, append the model code afterwards.
 */
#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"

namespace Morv {

namespace {

// The four capability hooks of a category whose own records are one table after its base's.
template <typename Base, typename Object, typename Table>
void archiveAfter(const Object& object, Q7Archive& archive, const Table& table) {
    // The call names Base explicitly. Without that it would reach the object's own archiveCaps,
    // which calls this template again without end.
    object.Base::archiveCaps(archive);
    record::archiveFields(archive, object, table);
}
template <typename Base, typename Object, typename Table>
void unarchiveAfter(Object& object, Q7Archive& archive, const Table& table) {
    // The base loads first, so a field that both the base and this table store ends with the
    // table's value.
    object.Base::unarchiveCaps(archive);
    record::unarchiveFields(archive, object, table);
}
template <typename Base, typename Object, typename Table>
void writeAfter(const Object& object, Q7Stream& stream, const Table& table) {
    // The order of these two steps is the stream's layout, and readAfter must repeat it exactly.
    object.Base::writeCaps(stream);
    record::writeFields(stream, object, table);
}
template <typename Base, typename Object, typename Table>
void readAfter(Object& object, Q7Stream& stream, const Table& table) {
    object.Base::readCaps(stream);
    record::readFields(stream, object, table);
}

}  // namespace

// The hooks of a category that only appends its table to its base's.
#define Q7_TABLE_CAPS_HOOKS(Class, Base, table)                                                           \
    void Class::archiveCaps(Q7Archive& archive) const { archiveAfter<Base>(*this, archive, table); }      \
    void Class::unarchiveCaps(Q7Archive& archive) { unarchiveAfter<Base>(*this, archive, table); }        \
    void Class::writeCaps(Q7Stream& stream) const { writeAfter<Base>(*this, stream, table); }             \
    void Class::readCaps(Q7Stream& stream) { readAfter<Base>(*this, stream, table); }

// ---- Keyboard ----

Q7ProductInfo_Keyboard::FunctionCaps::~FunctionCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_Keyboard::FunctionCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_Keyboard::FunctionCaps)

Q7ProductInfo_Keyboard::Q7ProductInfo_Keyboard(uint32_t vendor, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_KEYBOARD, vendor, categoryCode, oem, name) {}

Q7ProductInfo_Keyboard::~Q7ProductInfo_Keyboard() = default;

void Q7ProductInfo_Keyboard::archiveCaps(Q7Archive& archive) const {
    archiveAfter<Q7ProductInfo_RemoteAccessable>(*this, archive, keyboardFields);
}

void Q7ProductInfo_Keyboard::writeCaps(Q7Stream& stream) const {
    writeAfter<Q7ProductInfo_RemoteAccessable>(*this, stream, keyboardFields);
}

// Same as the macro's version but for the last step, which must follow the read because it tests
// what was loaded.
void Q7ProductInfo_Keyboard::unarchiveCaps(Q7Archive& archive) {
    unarchiveAfter<Q7ProductInfo_RemoteAccessable>(*this, archive, keyboardFields);
    fillAddressConfigurationTypes();
}

void Q7ProductInfo_Keyboard::readCaps(Q7Stream& stream) {
    readAfter<Q7ProductInfo_RemoteAccessable>(*this, stream, keyboardFields);
    fillAddressConfigurationTypes();
}

// Only an empty set is filled. A stored set of {1} stays {1}, even though it lacks 0.
void Q7ProductInfo_Keyboard::fillAddressConfigurationTypes() {
    if (remoteAdminCaps.addressConfigurationTypes.empty()) remoteAdminCaps.addressConfigurationTypes = {0, 1};
}

// ---- Lamp device ----

Q7ProductInfo_LampDevice::Q7ProductInfo_LampDevice(uint32_t vendor, uint32_t code, uint32_t oem,
                                                   uint16_t firmwareType, const Q7String& name,
                                                   const CameraDescriptor&)
    : Q7ProductInfo_RemoteAccessable(TYPE_LAMP_DEVICE, vendor, categoryCode, oem, name) {
    modelLine.push_back(code);
    // The parameter hides the member of the same name, so this-> is needed to reach the member.
    this->firmwareType = firmwareType;
}

Q7ProductInfo_LampDevice::~Q7ProductInfo_LampDevice() = default;

// The table's bare name works here because the macro uses it inside member functions, where the
// class's static members are in scope.
Q7_TABLE_CAPS_HOOKS(Q7ProductInfo_LampDevice, Q7ProductInfo_RemoteAccessable, lampFields)

// ---- KVX ----

Q7ProductInfo_KVX::Q7ProductInfo_KVX(uint32_t vendor, uint32_t code, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_KVX, vendor, categoryCode, oem, name) {
    // This class has no table or hooks and uses those it inherits. A field added to it would not
    // be stored until it gets both.
    modelLine.push_back(code);
}

Q7ProductInfo_KVX::~Q7ProductInfo_KVX() = default;

// ---- Mobile device and streamers ----

Q7ProductInfo_MobileDevice::Q7ProductInfo_MobileDevice(uint32_t vendor, uint32_t, uint32_t oem, uint32_t osType,
                                                       const Q7String& name)
    : Q7ProductInfo(TYPE_MOBILE_STREAMER, vendor, categoryCode, oem, name), osType(osType) {}

Q7ProductInfo_MobileDevice::~Q7ProductInfo_MobileDevice() = default;

// The base here is Q7ProductInfo itself, so the networked product's records are neither written
// nor expected on reading.
Q7_TABLE_CAPS_HOOKS(Q7ProductInfo_MobileDevice, Q7ProductInfo, mobileFields)

Q7ProductInfo_MobileStreamer::Q7ProductInfo_MobileStreamer(uint32_t vendor, uint32_t code, uint32_t oem,
                                                           const Q7String& name)
    : Q7ProductInfo_MobileStreamer(vendor, code, oem, 0, name) {}

// The shorter constructor delegates here with osType 0, so the model code is appended once
// whichever is used.
Q7ProductInfo_MobileStreamer::Q7ProductInfo_MobileStreamer(uint32_t vendor, uint32_t code, uint32_t oem,
                                                           uint32_t osType, const Q7String& name)
    : Q7ProductInfo_MobileDevice(vendor, code, oem, osType, name) {
    // The mobile device constructor ignores its code argument, so the code has to be added here.
    modelLine.push_back(code);
}

Q7ProductInfo_MobileStreamer::~Q7ProductInfo_MobileStreamer() = default;

// Three layers are stored in turn: the identity, the mobile items 40 to 42, then item 60.
Q7_TABLE_CAPS_HOOKS(Q7ProductInfo_MobileStreamer, Q7ProductInfo_MobileDevice, streamerFields)

Q7ProductInfo_iOSStreamer::Q7ProductInfo_iOSStreamer(uint32_t oem, const Q7String& name)
    : Q7ClonesAs(1, productCode, oem, platform, name) {}

// productCode and platform are static constants, so they can be passed on before any base is
// built. The result has osType 2000 and the model code 1402000.
Q7ProductInfo_AndroidStreamer::Q7ProductInfo_AndroidStreamer(uint32_t oem, const Q7String& name)
    : Q7ClonesAs(1, productCode, oem, platform, name) {}

// ---- Switch ----

Q7ProductInfo_Switch::FunctionCaps::~FunctionCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_Switch::FunctionCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_Switch::FunctionCaps)

Q7ProductInfo_Switch::Q7ProductInfo_Switch(uint32_t vendor, uint32_t code, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_SWITCH, vendor, categoryCode, oem, name) {
    modelLine.push_back(code);
}

Q7ProductInfo_Switch::~Q7ProductInfo_Switch() = default;

// The SNMP record belongs to the base and is listed again in this table. Since the table is read
// second, item 62 has the last word.
Q7_TABLE_CAPS_HOOKS(Q7ProductInfo_Switch, Q7ProductInfo_RemoteAccessable, switchFields)

// ---- Video-analytics device ----

Q7ProductInfo_VADevice::Q7ProductInfo_VADevice(uint32_t vendor, uint32_t code, uint32_t oem, uint16_t firmwareType,
                                               const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_VA_DEVICE, vendor, categoryCode, oem, name) {
    modelLine.push_back(code);
    this->firmwareType = firmwareType;
    // Run here and again in the copy constructor, but not by this class's hooks. A loaded device
    // keeps what reading its record leaves, until it is cloned.
    remoteAccessCaps.setAllAuthoritiesFromMask();
    portDeviceCaps.portCount = 1;
    portDeviceCaps.poePortCount = 0;
    portDeviceCaps.extenderPortCount = 0;
}

// Members are listed by hand so that the body can follow. A new field must be added to this list,
// or copies and clones would silently get its default. The defaulted assignment operator needs no
// such care, but it doesn't recompute the authorities.
Q7ProductInfo_VADevice::Q7ProductInfo_VADevice(const Q7ProductInfo_VADevice& other)
    : Q7ProductInfo_RemoteAccessable(other),
      eventCaps(other.eventCaps),
      videoCodecInfo(other.videoCodecInfo),
      analyzeCaps(other.analyzeCaps),
      remoteAdminCaps(other.remoteAdminCaps),
      remoteAccessCaps(other.remoteAccessCaps),
      portDeviceCaps(other.portDeviceCaps) {
    // Must come after remoteAccessCaps has been copied, since it works on the copy's own record.
    remoteAccessCaps.setAllAuthoritiesFromMask();
}

Q7ProductInfo_VADevice::~Q7ProductInfo_VADevice() = default;

// Any field added to the class also needs a row in vaFields, with a key not yet used, to be stored
// by these hooks.
Q7_TABLE_CAPS_HOOKS(Q7ProductInfo_VADevice, Q7ProductInfo_RemoteAccessable, vaFields)

}  // namespace Morv
