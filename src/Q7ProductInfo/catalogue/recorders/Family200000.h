// Recorder families 200000, 203000 and 204000 (not stand-alone, one post-load rule), the pair
// 202000 (recorder) and 201000 (hybrid recorder), and the two families with the code 260000:
// the hybrid recorder and its recorder form Q7ProductInfo_Family260000_NoHybrid.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

namespace catalogue {
// After every load of these families: a stored archiveFandor false becomes true.
void adjustCapsAfterLoad200000(Q7ProductInfo_DVR& d);
}  // namespace catalogue

#define Q7_FAMILY_200000(Name, Code)                                   \
    class Name : public Q7ProductInfo_DVR {                            \
    public:                                                            \
        static constexpr uint32_t familyCode = Code;                   \
        Name(uint32_t modelCode, uint32_t oem, const Q7String& name);  \
        Q7_CAPS_FIXUP(Q7ProductInfo_DVR, catalogue::adjustCapsAfterLoad200000) \
    }

Q7_FAMILY_200000(Q7ProductInfo_Family200000, 200000);
Q7_FAMILY_200000(Q7ProductInfo_Family203000, 203000);
Q7_FAMILY_200000(Q7ProductInfo_Family204000, 204000);

#undef Q7_FAMILY_200000

class Q7ProductInfo_Family202000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 202000;
    Q7ProductInfo_Family202000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad202000)

    static void adjustCapsAfterLoad202000(Q7ProductInfo_DVR& d);
};

class Q7ProductInfo_Family201000 : public Q7ProductInfo_HybridDVR {
public:
    static constexpr uint32_t familyCode = 201000;
    Q7ProductInfo_Family201000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_HybridDVR, adjustCapsAfterLoad201000)

    static void adjustCapsAfterLoad201000(Q7ProductInfo_DVR& d);
};

class Q7ProductInfo_Family260000 : public Q7ProductInfo_HybridDVR {
public:
    static constexpr uint32_t familyCode = 260000;
    Q7ProductInfo_Family260000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_HybridDVR, adjustCapsAfterLoad260000)

    // Serves both families of the code 260000.
    static void adjustCapsAfterLoad260000(Q7ProductInfo_DVR& d);
};

class Q7ProductInfo_Family260000_NoHybrid : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 260000;
    Q7ProductInfo_Family260000_NoHybrid(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, Q7ProductInfo_Family260000::adjustCapsAfterLoad260000)
};

}  // namespace Morv
