// Video-server family 20000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family20000 : public Q7ProductInfo_VideoServer {
public:
    static constexpr uint32_t familyCode = 20000;
    Q7ProductInfo_Family20000(uint32_t modelCode, uint32_t oem, const Q7String& name);

    // The four older models stored without the family's status event, their alarm events, an
    // upgrade type or the debug log take them back; model 20005 keeps what it stored.
    static void adjustCapsAfterLoad(Q7ProductInfo_Family20000& server);
    Q7_CAPS_FIXUP(Q7ProductInfo_VideoServer, adjustCapsAfterLoad)
};

}  // namespace Morv
