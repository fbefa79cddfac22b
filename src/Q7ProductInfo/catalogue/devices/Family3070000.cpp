// Access-control family 3070000 and its models 3070001 and 3070002.
#include "Q7ProductInfo/catalogue/devices/Family3070000.h"

namespace Morv {

// The base receives the family code and the model code is appended after it, so the line runs from
// general to specific.
Q7ProductInfo_Family3070000::Q7ProductInfo_Family3070000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name)
    : Q7ProductInfo_AccessControl(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    // The parameter hides the member of the same name; without this-> it would be assigned to
    // itself.
    this->firmwareType = firmwareType;
}

}  // namespace Morv

Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model3070001, 3070001, Q7ProductInfo_Family3070000) {
    deviceCaps.accessZoneCount = 4, deviceCaps.readerCount = 4;
}
// Readers outnumber zones here, while 3070001 has four of each, so neither count can be derived
// from the other.
Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model3070002, 3070002, Q7ProductInfo_Family3070000) {
    deviceCaps.accessZoneCount = 1, deviceCaps.readerCount = 2;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t access = Q7ProductInfo::TYPE_ACCESS_CONTROL;

constexpr std::array panels = {
    oemFwName<Q7ProductInfo_Model3070001>(access, 3070001),
    oemFwName<Q7ProductInfo_Model3070002>(access, 3070002),
};
// New panels must go in by ascending code, or the build stops.
static_assert(sortedAndUnique(panels));

}  // namespace

std::span<const Entry> family3070000Entries() { return panels; }

}  // namespace Morv::catalogue
