// Video-analytics box families 580000, 581000, 582000 and 583000.
#pragma once

#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family580000 : public Q7ProductInfo_VADevice {
public:
    static constexpr uint32_t familyCode = 580000;
    Q7ProductInfo_Family580000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);

    // Engine 1 always; a source spec stored without a size or rate takes the family's.
    static void adjustCapsAfterLoad(Q7ProductInfo_Family580000& box);
    Q7_CAPS_FIXUP(Q7ProductInfo_VADevice, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family581000 : public Q7ProductInfo_VADevice {
public:
    static constexpr uint32_t familyCode = 581000;
    Q7ProductInfo_Family581000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const uint8_t& ipMode);

    // A source spec stored without a size or rate takes the family's.
    static void adjustCapsAfterLoad(Q7ProductInfo_Family581000& box);
    Q7_CAPS_FIXUP(Q7ProductInfo_VADevice, adjustCapsAfterLoad)
};

namespace catalogue {
// The port counts of the two-port boxes for one stored without ports.
void adjustPortCountsAfterLoad(Q7ProductInfo_VADevice& box);
}  // namespace catalogue

class Q7ProductInfo_Family582000 : public Q7ProductInfo_VADevice {
public:
    static constexpr uint32_t familyCode = 582000;
    Q7ProductInfo_Family582000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const uint8_t& ipMode);
    Q7_CAPS_FIXUP(Q7ProductInfo_VADevice, catalogue::adjustPortCountsAfterLoad)
};

class Q7ProductInfo_Family583000 : public Q7ProductInfo_VADevice {
public:
    static constexpr uint32_t familyCode = 583000;
    Q7ProductInfo_Family583000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const uint8_t& ipMode);
    Q7_CAPS_FIXUP(Q7ProductInfo_VADevice, catalogue::adjustPortCountsAfterLoad)
};

}  // namespace Morv
