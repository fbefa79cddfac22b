// Network-recorder families 2382000, 3100000, 2383000 and 2384000: smaller recorders that take
// the profile of family 2170000 and differ from it in the rows their constructors name.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// Two models without audio or alarm connections.
class Q7ProductInfo_Family2382000 : public Q7ProductInfo_NVR {
public:
    // Handed to the Q7ProductInfo_NVR constructor as the family, while the model's own code is
    // passed separately and pushed onto modelLine.
    static constexpr uint32_t familyCode = 2382000;
    // The networkAlarmIn flag yields alarm inputs for OEM 200 or firmware type 20; for other
    // combinations the family's own network alarm rows stay off.
    Q7ProductInfo_Family2382000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                bool networkAlarmIn);
};

// One channel count sets the cameras, audio and alarms alike, all of them on the network side.
class Q7ProductInfo_Family3100000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 3100000;
    Q7ProductInfo_Family3100000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                uint8_t channelCount);
};

// Adds no rows of its own; it inherits the constructor and gives the models a series class to
// derive from.
class Q7ProductInfo_Family3100000Series1 : public Q7ProductInfo_Family3100000 {
public:
    using Q7ProductInfo_Family3100000::Q7ProductInfo_Family3100000;
};

// Recorders with vehicle capabilities; video analytics for OEM 410 only.
class Q7ProductInfo_Family2383000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2383000;
    Q7ProductInfo_Family2383000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                uint8_t channelCount);
    // Depends on the OEM alone, not on the firmware type or channel count.
    bool hasVaSupport() const override;
};

// Its constructor body sets the connection counts after the family constructor has applied the
// capability rows.
class Q7ProductInfo_Family2383000Series1 : public Q7ProductInfo_Family2383000 {
public:
    Q7ProductInfo_Family2383000Series1(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                       uint8_t channelCount);
};

// Differs from series 1 in alarm connections and in a switch port count that does not follow the
// channels.
class Q7ProductInfo_Family2383000Series2 : public Q7ProductInfo_Family2383000 {
public:
    Q7ProductInfo_Family2383000Series2(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                       uint8_t channelCount);
};

// Shares its rows with family 2383000 but has no vehicle or analytics rows, and treats OEM 620
// like OEM 410 in several settings.
class Q7ProductInfo_Family2384000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 2384000;
    Q7ProductInfo_Family2384000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                uint8_t channelCount);
};

class Q7ProductInfo_Family2384000Series1 : public Q7ProductInfo_Family2384000 {
public:
    // The channelCount goes to the family constructor and is used again here for the counts.
    Q7ProductInfo_Family2384000Series1(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                       uint8_t channelCount);
};

}  // namespace Morv
