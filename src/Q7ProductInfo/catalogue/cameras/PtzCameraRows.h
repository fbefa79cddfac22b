// What the PTZ, analytics and fixed camera families 2550000, 2410000, 2690000, 940000, 2200000,
// 2310000, 3040000, 2890000, 2970000, 3120000, 2810000, 2870000, 2950000, 2800000, 2780000,
// 3000000, 2660000 and 2850000 write alike: resolution lists with their multi-view limits, the
// event codes and the analytics engine of type 5.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv::catalogue {

// List A: 352x240, 640x360, 704x480, 1280x720 and maximum added to what is there; multi-view
// from 352x240 up to maximum.
void addResolutionListA(Q7ProductInfo_IpCamera& c, Resolution maximum);
// List E: emptied, then 640x360, 1280x720, 1920x1080 and maximum; multi-view from 640x360 up to
// maximum.
void replaceWithResolutionListE(Q7ProductInfo_IpCamera& c, Resolution maximum);
// The 1080p list: emptied, then 352x240, 640x360, 1280x720 and 1920x1080; multi-view over the
// same range.
void replaceWith1080pList(Q7ProductInfo_IpCamera& c);
// The encoder values 1, 1, 2, 2, 2, 1, 1 of these families.
void setPtzEncoderValues(Q7ProductInfoCaps::EncodingPerformanceCaps& encoder);

// Whether the events 700 and 701 are added: firmware 3 with an OEM of group A, or firmware 1
// with OEM 3 or 410.
bool adds700And701(uint32_t oem, uint16_t firmwareType);

// The search and event codes of the cameras with search, audio and alarms.
void addCameraEvents(Q7ProductInfo_IpCamera& c);
// The analytics event codes of engine 5, in both event sets.
void addAnalyticsEvents(Q7ProductInfo_IpCamera& c);
// The further analytics codes and analysis types of the larger engine; the codes 800039 and
// 800040 and analysis type 16 only withType16.
void addExtendedAnalytics(Q7ProductInfo_IpCamera& c, bool withType16);
// One analytics device of engine 5 with analysis types 3, 5, 6, 7 and 14, and metadata search.
void applyEngine5(Q7ProductInfo_IpCamera& c);

}  // namespace Morv::catalogue
