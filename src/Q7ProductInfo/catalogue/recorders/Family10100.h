// Recorder families 10100, 120000, 140000, 150000, 160000 and 190000: the older recorders, with
// the post-load fix-ups of 120000 and 190000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Declares a family that has a constructor and no post-load fix-up. The closing semicolon is left
// to each use, and the macro is undefined again right after the last one.
#define Q7_FAMILY_10100(Name, Code)                                  \
    class Name : public Q7ProductInfo_DVR {                          \
    public:                                                          \
        static constexpr uint32_t familyCode = Code;                 \
        Name(uint32_t modelCode, uint32_t oem, const Q7String& name); \
    }

Q7_FAMILY_10100(Q7ProductInfo_Family10100, 10100);
Q7_FAMILY_10100(Q7ProductInfo_Family140000, 140000);
Q7_FAMILY_10100(Q7ProductInfo_Family150000, 150000);
Q7_FAMILY_10100(Q7ProductInfo_Family160000, 160000);

#undef Q7_FAMILY_10100

// Written out in full because it adds a fix-up, which the macro has no place for. The repair is
// static and works only on the recorder passed to it.
class Q7ProductInfo_Family120000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 120000;
    Q7ProductInfo_Family120000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad120000)

    static void adjustCapsAfterLoad120000(Q7ProductInfo_DVR& d);
};

// Shares its profile with 140000, 150000 and 160000 through a helper function and not through a
// common base class, so its fix-up does not touch those families.
class Q7ProductInfo_Family190000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 190000;
    Q7ProductInfo_Family190000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad190000)

    static void adjustCapsAfterLoad190000(Q7ProductInfo_DVR& d);
};

}  // namespace Morv
