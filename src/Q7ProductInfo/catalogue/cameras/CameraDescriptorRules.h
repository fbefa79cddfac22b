// The descriptor bytes a camera family copies: the IP mode into both records, and installation
// kind 1 puts the camera into installer mode.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

inline void copyIpModeAndInstallerFlag(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    c.cameraCaps.ipMode = Q7ProductInfo_IpCamera::descriptorIpMode(descriptor);
    c.ipModeCaps.ipMode = Q7ProductInfo_IpCamera::descriptorIpMode(descriptor);
    if (Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1) c.ipModeCaps.installerMode = 1;
}

}  // namespace Morv::catalogue
