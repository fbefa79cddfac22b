// Network-recorder families 2170000 and 2171000 with their series, and families 2380000 and
// 2381000 with the four series of 2381000. The four share one profile, applyReferenceCaps2170000,
// on top of the common network-recorder settings; 2380000 and 2381000 differ from it in the rows
// its variant names.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

namespace catalogue {
// Which family's version of the shared profile; Vehicle2381000 is series 3 and 4 of 2381000.
enum class Reference2170000 : uint8_t { F2170000, F2171000, F2380000, F2381000, Vehicle2381000 };
void applyReferenceCaps2170000(Q7ProductInfo_NVR& d, Reference2170000 variant, bool networkAlarmIn);
}  // namespace catalogue

class Q7ProductInfo_Family2170000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2170000;
    Q7ProductInfo_Family2170000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                bool networkAlarmIn);
    bool hasVaSupport() const override;
};

class Q7ProductInfo_Family2170000Series1 : public Q7ProductInfo_Family2170000 {
public:
    Q7ProductInfo_Family2170000Series1(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                       uint8_t channelCount, bool networkAlarmIn);
};

class Q7ProductInfo_Family2171000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2171000;
    Q7ProductInfo_Family2171000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                bool networkAlarmIn);
    bool hasVaSupport() const override;
};

class Q7ProductInfo_Family2171000Series1 : public Q7ProductInfo_Family2171000 {
public:
    Q7ProductInfo_Family2171000Series1(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                       uint8_t channelCount, uint8_t localAlarmIn, uint8_t localAlarmOut,
                                       bool networkAlarmIn);
};

class Q7ProductInfo_Family2380000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2380000;
    Q7ProductInfo_Family2380000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                bool networkAlarmIn);
};

class Q7ProductInfo_Family2381000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2381000;
    Q7ProductInfo_Family2381000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                uint8_t channelCount, bool extraEvents, bool vehicle, bool networkAlarmIn);
    bool hasVaSupport() const override;
    // The models with vehicle capabilities: 2381006 to 2381009 and 2381106 to 2381109.
    static bool isSeries3Or4Model(uint32_t modelCode);
};

// The series of 2381000 only group models; they take the family's arguments unchanged.
class Q7ProductInfo_Family2381000Series1 : public Q7ProductInfo_Family2381000 {
public:
    using Q7ProductInfo_Family2381000::Q7ProductInfo_Family2381000;
};
class Q7ProductInfo_Family2381000Series2 : public Q7ProductInfo_Family2381000 {
public:
    using Q7ProductInfo_Family2381000::Q7ProductInfo_Family2381000;
};
class Q7ProductInfo_Family2381000Series3 : public Q7ProductInfo_Family2381000 {
public:
    using Q7ProductInfo_Family2381000::Q7ProductInfo_Family2381000;
};
class Q7ProductInfo_Family2381000Series4 : public Q7ProductInfo_Family2381000 {
public:
    using Q7ProductInfo_Family2381000::Q7ProductInfo_Family2381000;
};

}  // namespace Morv
