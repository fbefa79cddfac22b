// The rows that the three-stream camera families 180000, 500000 and 430000 write alike: codecs 1
// and 4 in three streams, record database and setup type of the older line.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"
#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv::catalogue {

// The encoder values 1, 1, 1, 2, 1, 1, 1; the connection rows without push and the Nemlo
// service; character set 0; one camera; the user counts 2, 10 and 1; the admin rows with setup
// type 5 (and 5 when a stored record lacks it); three watch streams; the record and text-in
// rows; video codecs 1 and 4; control type 1, command type 0 and the seven live event codes.
void applyThreeStreamCameraRows(Q7ProductInfo_IpCamera& c);

// Recording failover by SD card on the network recorder's side: type 2 for an installer
// (descriptor kind 1) of OEM 110, 410 or 411, else 1.
void setFailoverOfInstallerOems(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);

}  // namespace Morv::catalogue
