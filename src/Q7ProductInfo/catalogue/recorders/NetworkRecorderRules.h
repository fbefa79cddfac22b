// Rows that the network-recorder families share: the network alarm-input capabilities, the
// hybrid channel counts, the common network-recorder settings and the video-analytics rule.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

// Events 1000000 and 1000001 in both event sets, network event type 3, external info type 1.
void addNetworkAlarmInCaps(Q7ProductInfo_VideoServer& d);

// hybridDeviceCaps: not switchable, no local cameras, then the given counts.
struct HybridCounts {
    uint8_t localAlarmIn, localAlarmOut, localAudioIn, localAudioOut;
    uint8_t networkCamera, networkAlarmIn, networkAlarmOut, networkAudioIn, networkAudioOut;
    uint8_t switchPorts;
};
void setHybridCounts(Q7ProductInfo_HybridDVR& d, const HybridCounts& c);

// After a load: a stored switch-port count of 0 becomes the model's, for the listed codes.
struct SwitchPortDefault {
    uint32_t code;
    uint8_t ports;
};
void restoreSwitchPorts(Q7ProductInfo_HybridDVR& d, std::initializer_list<SwitchPortDefault> defaults);

// Whether a stored build is at least a reference build: the first characters equal and the
// stored one at least as long, or greater at the first difference.
bool buildAtLeast(const Q7String& build, const char16_t* reference);

}  // namespace Morv::catalogue

namespace Morv::catalogue {

// Video analytics of the network recorders and the gateway: OEM 410 with firmware types 0, 1,
// 2, 17, 22 or 23; OEM 3 but firmware type 31; OEMs 2, 4, 180, 300 and 600.
bool nvrVaSupport(uint32_t oem, uint16_t firmwareType);

// The settings every network recorder of the channel-count families makes, whatever its OEM.
void setCommonNetworkRecorderCaps(Q7ProductInfo_NVR& d);

}  // namespace Morv::catalogue
