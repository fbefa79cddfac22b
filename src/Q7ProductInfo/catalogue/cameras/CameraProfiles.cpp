/*
 * Fills encoder records with values handed in by the camera families and applies two small rules
 * to records that have been read back. The encoder routines change only the record they are given.
 * Each rule derives one field from another stored in the same camera, so running it twice changes
 * nothing more.
 */
#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv::catalogue {

void setEncoderValues(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, std::initializer_list<uint8_t> values) {
    uint8_t* const fields[] = {&caps.encoding, &caps.resolution, &caps.quality,   &caps.bitrate,
                               &caps.ips,      &caps.performance, &caps.qualityType};
    size_t i = 0;
    // Values past the seventh are dropped, and a shorter list leaves the later fields as they
    // were.
    for (uint8_t v : values)
        if (i < std::size(fields)) *fields[i++] = v;
}

void setMultiView(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, uint8_t type, Resolution minimum,
                  Resolution maximum) {
    caps.multiViewInfo.multiViewType = type;
    caps.multiViewInfo.minResolution = minimum;
    caps.multiViewInfo.maxResolution = maximum;
}

void setResolutionsOrList(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, std::initializer_list<Resolution> own,
                          const Q7ResolutionSet& list) {
    // Inserting adds to sizes already present, while a non-empty list replaces them.
    if (list.empty()) caps.resolutionInfo.insert(own);
    else caps.resolutionInfo = list;
}

void replaceResolutions(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, std::initializer_list<Resolution> own) {
    caps.resolutionInfo.clear();
    caps.resolutionInfo.insert(own);
}

void applyInstallerModeRule(Q7ProductInfo_IpCamera& camera) {
    if (camera.ipModeCaps.ipMode == 1) camera.ipModeCaps.installerMode = 1;
}

void applyAnalyticsEngineRule(Q7ProductInfo_IpCamera& camera) {
    auto& va = camera.vaAnalyzeCaps;
    if (va.vaEngineType == 0 && va.deviceCount > 0) va.vaEngineType = 2;
}

}  // namespace Morv::catalogue
