// What the camera families share: the encoder rows of their tables and the post-load fix-up
// bodies that several families name.
#pragma once

#include <initializer_list>

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

using Resolution = Q7ProductInfoCaps::EncodingPerformanceCaps::ResolutionInfo;

// encoding, resolution, quality, bitrate, ips, performance and qualityType, in that order.
void setEncoderValues(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, std::initializer_list<uint8_t> values);
void setMultiView(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, uint8_t type, Resolution minimum,
                  Resolution maximum);
// A family that takes a resolution list: its own resolutions when the list is empty, else a
// copy of the list.
void setResolutionsOrList(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, std::initializer_list<Resolution> own,
                          const Q7ResolutionSet& list);
void replaceResolutions(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, std::initializer_list<Resolution> own);

// Installer-mode rule: a camera read with IP mode 1 is in installer mode.
void applyInstallerModeRule(Q7ProductInfo_IpCamera& camera);
// Analytics-engine rule: a camera with analytics devices but no engine type stored uses engine 2.
void applyAnalyticsEngineRule(Q7ProductInfo_IpCamera& camera);
// Plain fix-up: nothing beyond the camera's own reading.
inline void applyNoCameraRule(Q7ProductInfo_IpCamera&) {}

}  // namespace Morv::catalogue
