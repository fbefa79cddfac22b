// The KVX family 8000 and its models 800001 (master), 800002 (slave) and 800003 (spot unit).
#include "Q7ProductInfo/catalogue/devices/Kvx.h"

namespace Morv {

// Gives the three models of family 8000 one shared profile in which remote administration is the
// single access switch left on. The category constructor runs first with vendor 1 and the family
// code, then the model code is appended and the switches are set. The model bodies are empty, so a
// change made here reaches all three.
Q7ProductInfo_KVX_Base::Q7ProductInfo_KVX_Base(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_KVX(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = 0, access.supportSSL = 0, access.supportRtp = 0, access.supportRtsp = 0;
    access.supportAdmin = 1, access.supportWatch = 0, access.supportSearch = 0, access.supportAudio = 0;
    access.supportRecord = 0, access.supportPelvane = 0, access.supportNamvo = 0, access.supportDdns = 0;
    access.supportOnvif = 0, access.supportVnc = 0, access.supportPush = 0, access.supportNemlo = 0;
    access.portType = 0;
    characterSetCaps.characterSet = 0;
}

}  // namespace Morv

Q7_RECORDER_MODEL(Q7ProductInfo_Model800001, 800001, Q7ProductInfo_KVX_Base) {}
Q7_RECORDER_MODEL(Q7ProductInfo_Model800002, 800002, Q7ProductInfo_KVX_Base) {}
Q7_RECORDER_MODEL(Q7ProductInfo_Model800003, 800003, Q7ProductInfo_KVX_Base) {}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t kvx = Q7ProductInfo::TYPE_KVX;

// Code 8000 names the plain category, which does not pass through Q7ProductInfo_KVX_Base and so
// does not get its access values.
constexpr std::array kvxUnits = {
    category<Q7ProductInfo_KVX>(kvx, 8000),
    oemName<Q7ProductInfo_Model800001>(kvx, 800001),
    oemName<Q7ProductInfo_Model800002>(kvx, 800002),
    oemName<Q7ProductInfo_Model800003>(kvx, 800003),
};
// A new unit has to be inserted in code order, or the build stops.
static_assert(sortedAndUnique(kvxUnits));

}  // namespace

std::span<const Entry> kvxEntries() { return kvxUnits; }

}  // namespace Morv::catalogue
