// Recorder family 250000 with its sub-families 251000 and 340000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Declares the family 250000 recorder class and the two sub-families that derive from it, each
// handing Q7_CAPS_FIXUP its direct base and its own static adjustCapsAfterLoad function.
class Q7ProductInfo_Family250000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 250000;
    Q7ProductInfo_Family250000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool audio);
    static void adjustCapsAfterLoad250000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad250000)
};

class Q7ProductInfo_Family251000 : public Q7ProductInfo_Family250000 {
public:
    // Hides the inherited 250000. The lookup is static, so code in the base class that names
    // familyCode still gets 250000, even for an object of this sub-family.
    static constexpr uint32_t familyCode = 251000;
    Q7ProductInfo_Family251000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad251000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family250000, adjustCapsAfterLoad251000)
};

class Q7ProductInfo_Family340000 : public Q7ProductInfo_Family250000 {
public:
    static constexpr uint32_t familyCode = 340000;
    Q7ProductInfo_Family340000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad340000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family250000, adjustCapsAfterLoad340000)
};

}  // namespace Morv
