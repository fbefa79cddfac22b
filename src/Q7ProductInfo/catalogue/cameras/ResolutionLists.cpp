/*
 * Fills the encoder record of a camera with one of three resolution lists and sets the multi-view
 * range to match, from the smallest entry of the list to its maximum. List A adds to the
 * resolutions already present, while the other two discard them, so a caller's own additions
 * belong after a replacing call.
 */
#include "Q7ProductInfo/catalogue/cameras/ResolutionLists.h"

namespace Morv::catalogue {

void addResolutionListA(Q7ProductInfo_IpCamera& c, Resolution maximum) {
    auto& encoder = c.encodingPerformanceCaps;
    encoder.resolutionInfo.insert({{352, 240}, {640, 360}, {704, 480}, {1280, 720}, maximum});
    setMultiView(encoder, 1, {352, 240}, maximum);
}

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

}  // namespace Morv::catalogue
