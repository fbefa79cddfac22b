// Recorder families 450000, 451000, 452000, 453000 and 454000 with their shared builder
// buildCommonCaps450000 and the OEM-200 variants; families 480000 and 510000, which set that
// profile with a few differences; families 2270000 and 2271000 (buildCommonCaps2270000) and
// 2360000 and 2361000 (buildCommonCaps2360000), one model each.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

#define Q7_FAMILY_450000(Name, Code)                                                   \
    class Name : public Q7ProductInfo_DVR {                                            \
    public:                                                                            \
        static constexpr uint32_t familyCode = Code;                                   \
        Name(uint32_t modelCode, uint32_t oem, const Q7String& name);                  \
    }
// The variant flag is the models'; the family's profile does not read it.
#define Q7_FAMILY_450000_FW(Name, Code)                                                                     \
    class Name : public Q7ProductInfo_DVR {                                                                 \
    public:                                                                                                 \
        static constexpr uint32_t familyCode = Code;                                                        \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);                \
    }

Q7_FAMILY_450000(Q7ProductInfo_Family450000, 450000);
Q7_FAMILY_450000(Q7ProductInfo_Family451000, 451000);
Q7_FAMILY_450000(Q7ProductInfo_Family452000, 452000);
Q7_FAMILY_450000_FW(Q7ProductInfo_Family453000, 453000);
Q7_FAMILY_450000_FW(Q7ProductInfo_Family454000, 454000);
Q7_FAMILY_450000(Q7ProductInfo_Family480000, 480000);
Q7_FAMILY_450000(Q7ProductInfo_Family510000, 510000);
Q7_FAMILY_450000_FW(Q7ProductInfo_Family2270000, 2270000);
Q7_FAMILY_450000_FW(Q7ProductInfo_Family2271000, 2271000);
Q7_FAMILY_450000_FW(Q7ProductInfo_Family2360000, 2360000);
Q7_FAMILY_450000_FW(Q7ProductInfo_Family2361000, 2361000);

#undef Q7_FAMILY_450000
#undef Q7_FAMILY_450000_FW

namespace catalogue {

// Where the copies of the common profile in families 480000 and 510000 differ from it.
struct Differences450000 {
    bool uPnPCheck = true;
    // -1: factoryDiagnosisSupportVersion is not set.
    int factoryDiagnosis = 1;
    bool oem410InstantRecording = true;
    // -1: by the OEM code (1 and false for OEM 480); else the stream count for every OEM code.
    int streamCount = -1;
    bool watchCommandTypes = true;
    bool oem410Events = true;
    bool oem410PrivacyZone = true;
};

void buildCommonCaps450000(Q7ProductInfo_DVR& d, uint32_t modelCode, uint32_t oem,
                           const Differences450000& differences = {});
// OEM-200 variant A (families 450000 and 451000) and B (452000, 453000, 454000).
void applyOem200Caps450000(Q7ProductInfo_DVR& d);
void applyOem200Caps452000(Q7ProductInfo_DVR& d);
void buildCommonCaps2270000(Q7ProductInfo_DVR& d, uint32_t modelCode, uint32_t oem, uint16_t firmwareType);
// The OEM-200 variant of the models 2360001 and 2361001.
void applyOem200Caps2360000(Q7ProductInfo_DVR& d);

}  // namespace catalogue
}  // namespace Morv
