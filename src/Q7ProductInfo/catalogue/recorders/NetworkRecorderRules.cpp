#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv::catalogue {

void addNetworkAlarmInCaps(Q7ProductInfo_VideoServer& d) {
    addBothEvents(d, {1000000, 1000001});
    add(d.eventCaps.networkEventSupportType, {3});
    add(d.eventCaps.externalInfoSupportType, {1});
}

void setHybridCounts(Q7ProductInfo_HybridDVR& d, const HybridCounts& c) {
    auto& h = d.hybridDeviceCaps;
    h.switchable = false;
    h.localCameraCount = 0;
    h.localAlarmInCount = c.localAlarmIn;
    h.localAlarmOutCount = c.localAlarmOut;
    h.localAudioInCount = c.localAudioIn;
    h.localAudioOutCount = c.localAudioOut;
    h.networkCameraCount = c.networkCamera;
    h.networkAlarmInCount = c.networkAlarmIn;
    h.networkAlarmOutCount = c.networkAlarmOut;
    h.networkAudioInCount = c.networkAudioIn;
    h.networkAudioOutCount = c.networkAudioOut;
    h.switchPortCount = c.switchPorts;
}

void restoreSwitchPorts(Q7ProductInfo_HybridDVR& d, std::initializer_list<SwitchPortDefault> defaults) {
    if (d.hybridDeviceCaps.switchPortCount != 0) return;
    const uint32_t code = lastCode(d);
    for (const auto& entry : defaults)
        if (entry.code == code) d.hybridDeviceCaps.switchPortCount = entry.ports;
}

bool buildAtLeast(const Q7String& build, const char16_t* reference) { return !(build < Q7String(reference)); }

}  // namespace Morv::catalogue
