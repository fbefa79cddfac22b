// Hybrid-recorder families 280000 and 470000; 470000 adjusts one value after every load.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Declares two sibling classes: 470000 derives directly from Q7ProductInfo_HybridDVR and not from
// 280000, so a change made in one family's constructor never reaches the other, and values that
// both need must be set in both.
class Q7ProductInfo_Family280000 : public Q7ProductInfo_HybridDVR {
public:
    static constexpr uint32_t familyCode = 280000;
    Q7ProductInfo_Family280000(uint32_t modelCode, uint32_t oem, const Q7String& name);
};

class Q7ProductInfo_Family470000 : public Q7ProductInfo_HybridDVR {
public:
    static constexpr uint32_t familyCode = 470000;
    Q7ProductInfo_Family470000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_HybridDVR, adjustCapsAfterLoad470000)

    static void adjustCapsAfterLoad470000(Q7ProductInfo_DVR& d);
};

}  // namespace Morv
