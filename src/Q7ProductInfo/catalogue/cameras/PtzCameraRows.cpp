/*
 * Writes shared capability rows straight into a camera that its caller has already constructed.
 * The resolution functions change the encoder record, and the event and analytics functions add to
 * the search and live event sets and the analysis record. Functions with "replace" in their name
 * drop the earlier resolutions, while the adding ones build on what earlier calls left.
 */
#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv::catalogue {

void addResolutionListA(Q7ProductInfo_IpCamera& c, Resolution maximum) {
    auto& encoder = c.encodingPerformanceCaps;
    encoder.resolutionInfo.insert({{352, 240}, {640, 360}, {704, 480}, {1280, 720}, maximum});
    setMultiView(encoder, 1, {352, 240}, maximum);
}

// The multi-view minimum follows the smallest entry of the list, here 640x360 and not the 352x240
// of the other two lists, so change both together.
void replaceWithResolutionListE(Q7ProductInfo_IpCamera& c, Resolution maximum) {
    auto& encoder = c.encodingPerformanceCaps;
    replaceResolutions(encoder, {{640, 360}, {1280, 720}, {1920, 1080}, maximum});
    setMultiView(encoder, 1, {640, 360}, maximum);
}

void replaceWith1080pList(Q7ProductInfo_IpCamera& c) {
    auto& encoder = c.encodingPerformanceCaps;
    replaceResolutions(encoder, {{352, 240}, {640, 360}, {1280, 720}, {1920, 1080}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
}

void setPtzEncoderValues(Q7ProductInfoCaps::EncodingPerformanceCaps& encoder) {
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
}

bool adds700And701(uint32_t oem, uint16_t firmwareType) {
    // Firmware 1 with OEM 410 passes, firmware 1 with OEM 200 does not; with firmware 3 only group
    // A counts.
    return (firmwareType == 3 && Q7ProductInfo::isOemGroupA(oem)) || (firmwareType == 1 && oneOf(oem, {3, 410}));
}

void addCameraEvents(Q7ProductInfo_IpCamera& c) {
    add(c.remoteSearchCaps.events, {1, 2, 100, 205, 206, 500000, 500001});
    add(c.eventCaps.events, {1, 2, 3, 4, 10, 11, 100, 101, 205, 206, 200000, 200006, 200007, 200014, 300000, 500000,
                             500001, 1250000000, 1250000001});
}

void addAnalyticsEvents(Q7ProductInfo_IpCamera& c) {
    // The search set gets the first code of each pair and the live set both, as 400 against 400
    // and 401.
    add(c.remoteSearchCaps.events, {102, 400, 800010, 800013, 800016});
    add(c.eventCaps.events, {102, 103, 400, 401, 800010, 800011, 800013, 800014, 800016, 800017});
}

void addExtendedAnalytics(Q7ProductInfo_IpCamera& c, bool withType16) {
    add(c.remoteSearchCaps.events, {800022, 800037, 800041, 800053});
    add(c.eventCaps.events, {800022, 800023, 800037, 800038, 800041, 800042, 800053, 800054});
    add(c.vaAnalyzeCaps.analyzeTypes, {15, 17, 18, 19});
    // Without type 16 the analysis types added are 15, 17, 18 and 19, and the pair 800039 and
    // 800040 stays out of both sets.
    if (!withType16) return;
    add(c.remoteSearchCaps.events, {800039});
    add(c.eventCaps.events, {800039, 800040});
    add(c.vaAnalyzeCaps.analyzeTypes, {16});
}

void applyEngine5(Q7ProductInfo_IpCamera& c) {
    c.remoteSearchCaps.vaMetadataSearchVersion = 1;
    c.vaAnalyzeCaps.deviceCount = 1;
    c.vaAnalyzeCaps.cameraShareVersion = 0;
    c.vaAnalyzeCaps.vaEngineType = 5;
    add(c.vaAnalyzeCaps.analyzeTypes, {3, 5, 6, 7, 14});
}

}  // namespace Morv::catalogue
