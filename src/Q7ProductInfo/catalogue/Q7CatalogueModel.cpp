/*
 * Adds codecs given as plain integer ids to a codec set, converting each one; whatever the set
 * already holds stays in it.
 */
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

void addVideoCodecs(Q7ProductInfoCaps::VideoCodecInfo& info, std::initializer_list<int32_t> codecs) {
    for (int32_t codec : codecs) info.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(codec));
}

void addAudioCodecs(Q7ProductInfoCaps::AudioCodecInfo& info, std::initializer_list<int32_t> codecs) {
    for (int32_t codec : codecs) info.codecs.insert(Q7ProductInfoCaps::AudioCodecInfo::Codec(codec));
}

}  // namespace Morv::catalogue
