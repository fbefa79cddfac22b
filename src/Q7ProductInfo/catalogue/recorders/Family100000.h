// Recorder family 100000 and its sub-family 101000; hybrid-recorder family 102000 and its
// sub-family 102100. All four repair values after every load.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// The constructor supplies the full profile and the static fix-up repairs a recorder after a load.
// The fix-up works only on its argument, so it does not need an object of this class.
class Q7ProductInfo_Family100000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 100000;
    Q7ProductInfo_Family100000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool vnc);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad100000)

    static void adjustCapsAfterLoad100000(Q7ProductInfo_DVR& d);
};

// No values of its own: the 100000 profile under its own code.
class Q7ProductInfo_Family101000 : public Q7ProductInfo_Family100000 {
public:
    // Each family declares its own familyCode, which hides the parent's. Without this line the
    // constructor would hand 100000 to its parent.
    static constexpr uint32_t familyCode = 101000;
    Q7ProductInfo_Family101000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool vnc);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family100000, adjustCapsAfterLoad101000)

    static void adjustCapsAfterLoad101000(Q7ProductInfo_DVR& d);
};

// Its constructor leaves the hybrid device counts unset; the model lines fill them.
class Q7ProductInfo_Family102000 : public Q7ProductInfo_HybridDVR {
public:
    static constexpr uint32_t familyCode = 102000;
    Q7ProductInfo_Family102000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool vnc);
    Q7_CAPS_FIXUP(Q7ProductInfo_HybridDVR, adjustCapsAfterLoad102000)

    static void adjustCapsAfterLoad102000(Q7ProductInfo_DVR& d);
};

// Takes the 102000 profile unchanged except for oem 140 and oem 440, and repairs the same flag
// after a load for its own two model codes.
class Q7ProductInfo_Family102100 : public Q7ProductInfo_Family102000 {
public:
    static constexpr uint32_t familyCode = 102100;
    Q7ProductInfo_Family102100(uint32_t modelCode, uint32_t oem, const Q7String& name, bool vnc);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family102000, adjustCapsAfterLoad102100)

    static void adjustCapsAfterLoad102100(Q7ProductInfo_DVR& d);
};

}  // namespace Morv
