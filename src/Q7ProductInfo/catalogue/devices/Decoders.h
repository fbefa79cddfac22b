// Video-decoder families 70000, 410000, 730000, 2640000 and 3060000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Its models' line starts with the family code, not the category's.
class Q7ProductInfo_Family70000 : public Q7ProductInfo_VideoDecoder {
public:
    static constexpr uint32_t familyCode = 70000;
    Q7ProductInfo_Family70000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    // What the factory makes of the bare family code: the category part alone, no family values.
    Q7ProductInfo_Family70000(uint32_t oem, const Q7String& name);

    // A model stored with upgrade type 0 or without the debug log takes the family's values;
    // other stored values stay.
    static void adjustCapsAfterLoad(Q7ProductInfo_Family70000& decoder);
    Q7_CAPS_FIXUP(Q7ProductInfo_VideoDecoder, adjustCapsAfterLoad)
};

// The four later families: the category code first in the model line; nothing re-derived.
#define Q7_DECODER_FAMILY(Name, Code)                                               \
    class Name : public Q7ProductInfo_VideoDecoder {                                 \
    public:                                                                          \
        static constexpr uint32_t familyCode = Code;                                 \
        Name(uint32_t modelCode, uint32_t oem, const Q7String& name);                \
    }

Q7_DECODER_FAMILY(Q7ProductInfo_Family410000, 410000);
Q7_DECODER_FAMILY(Q7ProductInfo_Family730000, 730000);
Q7_DECODER_FAMILY(Q7ProductInfo_Family2640000, 2640000);
Q7_DECODER_FAMILY(Q7ProductInfo_Family3060000, 3060000);

#undef Q7_DECODER_FAMILY

}  // namespace Morv
